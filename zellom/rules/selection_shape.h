#pragma once

// How Zellom's selection follows a change of the table's shape (core/table_shape.h).

#include <cstdint>

#include "core/table_shape.h"
#include "zellom/rules/selection.h"

namespace zellom {

// Moves every block corner with the row or column it was on: corners after an insert move
// by the inserted count (so a block around the insert position grows over the new rows or
// columns), corners on deleted rows or columns go to the row or column that took their
// place. Every corner then lies inside the table of `rows` x `cols` cells, the counts after
// the change. HeaderColumn follows its column, or becomes -1 (none) when that was deleted.
void AdjustBlocksForShapeChange(Selection& s, const table::ShapeChange& change, int32_t rows,
                                int32_t cols);

}  // namespace zellom
