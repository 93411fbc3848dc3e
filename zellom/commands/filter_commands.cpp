/*
 * Runs the row filter and, when the result reports a changed order, collapses the selection to the
 * current cell.
 */
#include "zellom/commands/filter_commands.h"

#include "grid/rules/row_filter.h"

namespace zellom {

table::CommandResult FilterRows(ZellomState& state, const table::WorkRunner& run) {
  table::CommandResult result =
      table::FilterRowsCommand(state.table, state.sort, table::Variant::Zellom, state.filter, run);
  if (result.changed & table::kChangedOrder) {
    const table::Table& t = state.table;
    // Columns come first in a block: row 4, column 2 gives {2, 4, 2, 4}.
    CollapseToBlock(state.selection, {t.CurrentCol, t.CurrentRow, t.CurrentCol, t.CurrentRow});
  }
  return result;
}

}  // namespace zellom
