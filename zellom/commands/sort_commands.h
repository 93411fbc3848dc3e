#pragma once

// The sort commands over Zellom's state: a header click, UnSort and Sort Original Data. The
// header shows the arrows; the window repaints the grid afterwards.

#include <cstdint>

#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"
#include "zellom/commands/zellom_state.h"

namespace zellom {

// A click on the header of display column `column` (from 0), with or without Shift.
table::SortReport SortByHeaderClick(ZellomState& state, int32_t column, bool shift,
                                    table::SortHeader& header);

// Storage order again, no sort columns.
void UnSortRows(ZellomState& state, table::SortHeader& header);

// The shown order becomes the storage order (table::SortOriginalDataCommand, its rows put in
// order through `run`); marks the table changed.
table::CommandResult KeepSortedOrder(ZellomState& state, table::SortHeader& header,
                                     const table::WorkRunner& run = nullptr);

}  // namespace zellom
