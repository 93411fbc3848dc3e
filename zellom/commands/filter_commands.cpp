#include "zellom/commands/filter_commands.h"

#include "grid/rules/row_filter.h"

namespace zellom {

table::CommandResult FilterRows(ZellomState& state, const table::WorkRunner& run) {
  // The box may ask for another filter while this one's work runs (its pause ends meanwhile):
  // that one waits, and this one keeps what it was asked.
  const table::RowFilter filter = state.filter;
  table::CommandResult result =
      table::FilterRowsCommand(state.table, state.sort, table::Variant::Zellom, filter, run);
  if (result.changed & table::kChangedOrder) {
    const table::Table& t = state.table;
    CollapseToBlock(state.selection, {t.CurrentCol, t.CurrentRow, t.CurrentCol, t.CurrentRow});
  }
  return result;
}

}  // namespace zellom
