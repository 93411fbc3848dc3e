/*
 * Checks that a set of possibly overlapping blocks is treated as one set of cells, for counting
 * and for listing cells, whole rows and whole columns. The cases reach 10 million rows.
 */
#include "grid/rules/selection_cover.h"

#include <gtest/gtest.h>

namespace {

using table::CellBlock;
using table::SelectionCover;
using Cells = std::vector<std::pair<int32_t, int32_t>>;

TEST(SelectionCover, OverlappingBlocksCountEachCellOnce) {
  struct Case {
    const char* name;
    std::vector<CellBlock> blocks;
    int64_t cells;
    int64_t wholeRows;  // of 4 columns
  };
  // A block is first row, first column, last row, last column, ends included. The crossing blocks
  // have 4 and 3 cells and share one: 4 + 3 - 1 = 6.
  const Case cases[] = {
      {"none", {}, 0, 0},
      {"one cell", {{2, 1, 2, 1}}, 1, 0},
      {"a block inside another", {{0, 0, 3, 3}, {1, 1, 2, 2}}, 16, 4},
      {"crossing blocks", {{0, 0, 0, 3}, {0, 1, 2, 1}}, 6, 1},
      {"touching runs merge", {{5, 0, 5, 1}, {5, 2, 5, 3}}, 4, 1},
      {"far apart", {{0, 0, 0, 0}, {9'999'999, 3, 9'999'999, 3}}, 2, 0},
      {"all of 10 M rows", {{0, 0, 9'999'999, 3}}, 40'000'000, 10'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SelectionCover cover(c.blocks);
    EXPECT_EQ(cover.CellCount(), c.cells);
    EXPECT_EQ(cover.WholeRowCount(4), c.wholeRows);
  }
}

TEST(SelectionCover, ListsAreInRowOrderAndStopAtTheirLimit) {
  const SelectionCover cover({{1, 2, 2, 3}, {0, 0, 1, 0}, {0, 0, 9'999'999, 0}});
  EXPECT_EQ(cover.Cells(5), (Cells{{0, 0}, {1, 0}, {1, 2}, {1, 3}, {2, 0}}));
  EXPECT_EQ(cover.WholeRows(1, 3), (std::vector<int32_t>{0, 1, 2}));
  // Rows 1 and 2 hold columns 0, 2 and 3 but not 1, so no row is whole across 4 columns.
  EXPECT_EQ(cover.WholeRows(4, 10), std::vector<int32_t>{});
  EXPECT_EQ(cover.WholeColumns(10'000'000), std::vector<int32_t>{0});
  // A gap of one row: no column is selected whole.
  EXPECT_EQ(SelectionCover({{0, 0, 4, 1}, {6, 0, 9, 1}}).WholeColumns(10), std::vector<int32_t>{});
  // Column 1 is covered twice but listed once.
  EXPECT_EQ(SelectionCover({{0, 0, 9, 2}, {0, 1, 9, 1}}).WholeColumns(10),
            (std::vector<int32_t>{0, 1, 2}));
}

}  // namespace
