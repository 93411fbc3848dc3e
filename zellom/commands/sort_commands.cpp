/*
 * Hands the state's table and sort together to the shared sort rules, with the header whose arrows
 * show the result.
 */
#include "zellom/commands/sort_commands.h"

#include "grid/rules/header_click.h"

namespace zellom {

table::SortReport SortByHeaderClick(ZellomState& state, int32_t column, bool shift,
                                    table::SortHeader& header) {
  // The column arrives counted from 0 and is passed on counted from 1: display column 0 becomes 1.
  return table::OnColumnHeaderClick(state.table, state.sort, column + 1, shift,
                                    table::Variant::Zellom, header);
}

void UnSortRows(ZellomState& state, table::SortHeader& header) {
  table::UnSort(state.table, state.sort, header);
}

table::CommandResult KeepSortedOrder(ZellomState& state, table::SortHeader& header,
                                     const table::WorkRunner& run) {
  return table::SortOriginalDataCommand(state.table, state.sort, header, run);
}

}  // namespace zellom
