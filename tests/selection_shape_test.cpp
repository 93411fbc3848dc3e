#include "zellom/rules/selection_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace zellom {
namespace {

using Kind = table::ShapeChange::Kind;

// Blocks over a 10 x 6 table (rows x columns) before the change: an anchor below its
// moving corner, a block on the last row and column, a single cell.
TEST(SelectionShape, BlocksFollowTheirRowsAndColumns) {
  struct Case {
    const char* name;
    table::ShapeChange change;
    int32_t rows, cols;  // after the change
    std::vector<BlockRect> blocks;
    int32_t headerColumn;
  };
  // One case a line.
  // clang-format off
  const Case cases[] = {
      // Rows 2 ... 3 (0-based) inserted: the block over rows 1 ... 5 grows, the one on row 9
      // moves.
      {"insert rows inside a block", {Kind::InsertRows, 3, 2}, 12, 6, {{1, 7, 2, 1}, {5, 11, 5, 11}, {0, 0, 0, 0}}, 3},
      {"insert rows below every block", {Kind::InsertRows, 11, 3}, 13, 6, {{1, 5, 2, 1}, {5, 9, 5, 9}, {0, 0, 0, 0}}, 3},
      // Rows 4 ... 5 deleted: the corner on row 5 goes to row 4, which took its place; the
      // last row's block moves up.
      {"delete rows under a corner", {Kind::DeleteRows, 5, 2}, 8, 6, {{1, 4, 2, 1}, {5, 7, 5, 7}, {0, 0, 0, 0}}, 3},
      // The last row deleted: its block goes to the new last row.
      {"delete the last row", {Kind::DeleteRows, 10, 1}, 9, 6, {{1, 5, 2, 1}, {5, 8, 5, 8}, {0, 0, 0, 0}}, 3},
      {"insert a first column", {Kind::InsertColumns, 1, 1}, 10, 7, {{2, 5, 3, 1}, {6, 9, 6, 9}, {1, 0, 1, 0}}, 4},
      // Column 3 (0-based), the header's, deleted: the header column is gone.
      {"delete the header's column", {Kind::DeleteColumns, 4, 1}, 10, 5, {{1, 5, 2, 1}, {4, 9, 4, 9}, {0, 0, 0, 0}}, -1},
      {"delete the last columns", {Kind::DeleteColumns, 5, 2}, 10, 4, {{1, 5, 2, 1}, {3, 9, 3, 9}, {0, 0, 0, 0}}, 3},
      {"a row move keeps every block", {Kind::MoveRow, 1, 1, 9}, 10, 6, {{1, 5, 2, 1}, {5, 9, 5, 9}, {0, 0, 0, 0}}, 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s;
    s.Blocks = {{}, {1, 5, 2, 1}, {5, 9, 5, 9}, {0, 0, 0, 0}};
    s.HeaderColumn = 3;
    AdjustBlocksForShapeChange(s, c.change, c.rows, c.cols);
    ASSERT_EQ(s.LastBlock(), 3);
    EXPECT_EQ(std::vector<BlockRect>(s.Blocks.begin() + 1, s.Blocks.end()), c.blocks);
    EXPECT_EQ(s.HeaderColumn, c.headerColumn);
  }
}

}  // namespace
}  // namespace zellom
