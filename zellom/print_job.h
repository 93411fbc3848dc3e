#pragma once

// Printing the selected cells: the print dialog, then the cells painted on the chosen printer
// or PDF file as print_layout.h places them.

#include <QFont>
#include <QString>
#include <string_view>

#include "core/code_page.h"
#include "platform/ui_services.h"
#include "zellom_state.h"

class QPrinter;
class QWidget;

namespace zellom {

// The print job's name, as the printer queue shows it.
inline constexpr const char* kPrintJobName = "Print Job";

// The font a job prints in: the application's default font at its natural size on a 600 dpi
// page, sized in page units.
QFont PrintFont();

// A cell's text as printed: converted from the table's code page, each line break shown as
// one blank so that the cell stays on its line.
QString PrintedText(std::string_view cell, table::AnsiCodePage page);

// Prints the selected cells on `printer`, which is set up but not started. False when a print
// operation failed; what was printed up to then stays printed.
bool PrintCells(QPrinter& printer, const ZellomState& state);

// Asks for a printer or a PDF file, then prints the selected cells there. A cancelled dialog
// prints nothing. False when cancelled or when printing failed; nothing is shown either way.
bool PrintSelectedCells(table::UiServices& ui, QWidget* owner, const ZellomState& state);

}  // namespace zellom
