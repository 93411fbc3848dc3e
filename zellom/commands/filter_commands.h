#pragma once

// The row filter over Zellom's state: the filter box asks for a filter, and the rows that match
// are shown (grid/rules/row_filter.h). Every command then acts on the rows shown.

#include "core/work_watch.h"
#include "grid/rules/command_result.h"
#include "zellom/commands/zellom_state.h"

namespace zellom {

// Shows the rows state.filter asks for (every row for an empty text), found through `run`,
// sorted by the sort in force. Once the rows shown changed, the selection is the current cell,
// at the first row shown. A filter that is refused (no row matches, a pattern that does not
// compile, ESC) leaves rows and selection as they were.
table::CommandResult FilterRows(ZellomState& state, const table::WorkRunner& run = nullptr);

}  // namespace zellom
