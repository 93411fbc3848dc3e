/*
 * Makes display order equal storage order; RowCount must already be set.
 */
#include "table.h"

namespace table {

void ResetRowOrder(Table& t) {
  t.DX.resize(static_cast<size_t>(t.RowCount) + 1);
  t.DX[0] = 0;
  for (int32_t i = 1; i <= t.RowCount; ++i) t.DX[static_cast<size_t>(i)] = i;
}

}  // namespace table
