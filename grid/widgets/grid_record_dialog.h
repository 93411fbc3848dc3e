#pragma once

// The Edit Record dialog opened from a program's grid on its current row.

#include <string>

#include "grid/widgets/grid_view.h"
#include "grid/widgets/record_dialog.h"

namespace table {

// Opens the dialog over `window` with the grid's font and row height, and gives the keyboard
// back to the grid (also where the platform does not activate the owner of a closed dialog
// again by itself) with the edited row repainted. Nothing opens, after a beep, without a
// current row. `showStatus` puts a text in the window's status line.
RecordEditOutcome EditRecordFromGrid(QWidget* window, GridView& grid, Table& t,
                                     ProgramSettings& settings, UiServices& ui, Variant variant,
                                     const std::string& programFolder,
                                     std::function<void(const std::string&)> showStatus);

}  // namespace table
