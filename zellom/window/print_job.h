#pragma once

// Printing the selected cells: the print dialog, then the cells painted on the chosen printer
// or PDF file as print_layout.h places them.

#include <QFont>
#include <QString>
#include <functional>
#include <string_view>

#include "core/code_page.h"
#include "platform/ui_services.h"
#include "zellom/commands/zellom_state.h"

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

// Hears how far a long job got, in percent, and -1 when it ends (grid/widgets/sliced_work.h).
using PrintProgress = std::function<void(int percent)>;

enum class PrintOutcome {
  Printed,
  Cancelled,  // in the print dialog
  Failed,     // a print operation failed; a file printed to stays as it was
  Stopped,    // by ESC; a file printed to stays as it was
  // By ESC on a printer, which still gets the pages printed so far: a print system takes a
  // job as it is closed and has no way to abandon it.
  StoppedPartlySent,
};

// Prints the selected cells on `printer`, which is set up but not started, page by page. With
// `progress` the pages are printed in slices between which the window paints, and ESC stops
// the job. A job to a file takes the file's place only once it is complete (print_file.h).
PrintOutcome PrintCells(QPrinter& printer, const ZellomState& state,
                        const PrintProgress& progress = {});

// Asks for a printer or a PDF file, then prints the selected cells there. A cancelled dialog
// prints nothing. Shows nothing.
PrintOutcome PrintSelectedCells(table::UiServices& ui, QWidget* owner, const ZellomState& state,
                                const PrintProgress& progress = {});

}  // namespace zellom
