/*
 * Hands Zellom's table and sort state to the shared sort functions, keeping nothing of its own.
 */
#include "sort_commands.h"

namespace zellom {

table::SortReport SortByHeaderClick(ZellomState& state, int32_t column, bool shift,
                                    table::SortHeader& header) {
  // The shared sort counts columns from 1, so display column 0 goes in as 1.
  return table::OnColumnHeaderClick(state.table, state.sort, column + 1, shift,
                                    table::Variant::Zellom, header);
}

void UnSortRows(ZellomState& state, table::SortHeader& header) {
  table::UnSort(state.table, state.sort, header);
}

void KeepSortedOrder(ZellomState& state, table::SortHeader& header) {
  table::SortOriginalData(state.table, state.sort, header);
}

}  // namespace zellom
