#include "zellom/rules/print_layout.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zellom {
namespace {

// A table whose cell (r, c) holds "r.c" padded to 1 + (c + r) % 3 extra dots, so that widths
// differ by row and column.
table::Table Numbered(int rows, int cols) {
  table::testing::Rows cells;
  for (int r = 0; r < rows; ++r) {
    cells.emplace_back();
    for (int c = 0; c < cols; ++c)
      cells.back().push_back(std::to_string(r) + "." + std::to_string(c) +
                             std::string(static_cast<size_t>(1 + (c + r) % 3), '.'));
  }
  return table::testing::MakeTable(std::vector<std::string>(static_cast<size_t>(cols), "t"), cells);
}

// Width in proportion to bytes: the 12 bytes of "longest-text" measure 120.
int64_t TenPerByte(std::string_view cell) { return 10 * static_cast<int64_t>(cell.size()); }

Selection Blocks(const std::vector<BlockRect>& blocks) {
  Selection s;
  // Element 0 is a placeholder, so the given blocks start at index 1. Without it the first block
  // of a test would take that slot.
  s.Blocks = {{}};
  s.Blocks.insert(s.Blocks.end(), blocks.begin(), blocks.end());
  return s;
}

// A page of `lines` usable lines of height 100.
PrintPage PageOfLines(int32_t lines) {
  // Both margins are added on top of the lines, so exactly `lines` lines of 100 remain between
  // them.
  return {kPrintTopMargin + kPrintBottomMargin + 100 * lines, 100};
}

TEST(PrintLayout, ColumnsShareWidthsByPositionAndTheLastBlockComesFirst) {
  table::Table t = table::testing::MakeTable(
      {"a", "b", "c", "d"}, {{"x", "wide-one", "y", "z"}, {"longest-text", "q", "r", "s"}});
  // Block 1 covers columns 1..2 (drawn bottom-up), block 2 the single cell (1, 0).
  const Selection s = Blocks({{2, 1, 1, 0}, {0, 1, 0, 1}});
  const PrintLayout layout = LayOutSelectedCells(t, s, PageOfLines(50));
  const PrintColumns columns = ColumnsAcross(t, layout, 0, 100000, TenPerByte);
  ASSERT_EQ(columns.width.size(), 3u);
  // Position 1: "longest-text" of block 2 and "wide-one"/"q" of block 1.
  EXPECT_EQ(columns.width[1], 120);
  EXPECT_EQ(columns.width[2], 10);  // "y", "r"
  EXPECT_EQ(columns.x[1], kPrintLeftMargin);
  EXPECT_EQ(columns.x[2], kPrintLeftMargin + 120 + kPrintColumnGap);
  ASSERT_EQ(columns.bands.size(), 1u);
  EXPECT_EQ(columns.bands[0].lastSlot, 2);
  ASSERT_EQ(layout.runs.size(), 2u);
  EXPECT_EQ(layout.runs[0].block, (BlockRect{0, 1, 0, 1}));
  EXPECT_EQ(layout.runs[0].firstLine, kPrintLinesBeforeFirstBlock);
  EXPECT_EQ(layout.runs[1].block, (BlockRect{1, 0, 2, 1}));
  EXPECT_EQ(layout.runs[1].firstRow, 0);
  EXPECT_EQ(layout.runs[1].rowCount, 2);
  EXPECT_EQ(layout.runs[1].firstLine, kPrintLinesBeforeFirstBlock + 1 + kPrintLinesBetweenBlocks);
  EXPECT_EQ(layout.pageCount, 1);
  EXPECT_EQ(layout.LineY(3), kPrintTopMargin + 300);
}

TEST(PrintLayout, TallBlocksContinueAtTheTopOfTheNextPage) {
  struct Run {
    int32_t page, firstRow, rowCount, firstLine;
  };
  struct Case {
    const char* name;
    int32_t lines;  // per page
    std::vector<BlockRect> blocks;
    std::vector<Run> runs;
  };
  const Case cases[] = {
      {"one block over three pages",
       5,
       {{0, 0, 0, 11}},
       {{0, 0, 3, 2}, {1, 3, 5, 0}, {2, 8, 4, 0}}},
      {"fits exactly", 5, {{0, 0, 0, 2}}, {{0, 0, 3, 2}}},
      // The second block (printed first) ends on line 3; its gap would run past the page.
      {"gap at the page end is dropped",
       5,
       {{0, 10, 0, 11}, {0, 0, 0, 1}},
       {{0, 0, 2, 2}, {1, 10, 2, 0}}},
      {"gap kept inside the page",
       8,
       {{0, 10, 0, 11}, {0, 0, 0, 1}},
       {
           {0, 0, 2, 2},
           {0, 10, 2, 6},
       }},
      {"gap then a split",
       7,
       {{0, 10, 0, 12}, {0, 0, 0, 1}},
       {{0, 0, 2, 2}, {0, 10, 1, 6}, {1, 11, 2, 0}}},
      {"page of one line", 1, {{0, 0, 0, 1}}, {{1, 0, 1, 0}, {2, 1, 1, 0}}},
  };
  const table::Table t = Numbered(20, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PrintLayout layout = LayOutSelectedCells(t, Blocks(c.blocks), PageOfLines(c.lines));
    EXPECT_EQ(layout.linesPerPage, c.lines);
    ASSERT_EQ(layout.runs.size(), c.runs.size());
    for (size_t i = 0; i < c.runs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(layout.runs[i].page, c.runs[i].page);
      EXPECT_EQ(layout.runs[i].firstRow, c.runs[i].firstRow);
      EXPECT_EQ(layout.runs[i].rowCount, c.runs[i].rowCount);
      EXPECT_EQ(layout.runs[i].firstLine, c.runs[i].firstLine);
    }
    EXPECT_EQ(layout.pageCount, c.runs.back().page + 1);
  }
}

// Whatever the page, each block's rows are printed once each, in order, inside the page.
TEST(PrintLayout, EveryRowOnceOnEveryPageHeight) {
  const table::Table t = Numbered(40, 5);
  const std::vector<std::vector<BlockRect>> selections = {
      {{0, 0, 4, 39}},
      {{1, 3, 2, 20}, {4, 39, 0, 0}, {3, 5, 3, 5}},
      {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 2, 0, 2}, {0, 3, 0, 3}},
  };
  for (const auto& blocks : selections) {
    for (int32_t height = 0; height <= 2000; height += 37) {
      SCOPED_TRACE(height);
      const PrintLayout layout = LayOutSelectedCells(t, Blocks(blocks), {height, 60});
      ASSERT_GE(layout.linesPerPage, 1);
      size_t run = 0;
      int32_t lastPage = 0;
      int32_t lastLineEnd = 0;
      for (size_t i = blocks.size(); i >= 1; --i) {
        const BlockRect b = NormalizeBlock(blocks[i - 1]);
        for (int32_t row = b.FromRow; row <= b.ToRow;) {
          ASSERT_LT(run, layout.runs.size());
          const PrintRun& r = layout.runs[run++];
          EXPECT_EQ(r.block, b);
          EXPECT_EQ(r.firstRow, row);
          EXPECT_GE(r.rowCount, 1);
          EXPECT_LE(r.firstLine + r.rowCount, layout.linesPerPage);
          // Nothing overlaps what came before.
          EXPECT_TRUE(r.page > lastPage || (r.page == lastPage && r.firstLine >= lastLineEnd));
          lastPage = r.page;
          lastLineEnd = r.firstLine + r.rowCount;
          row += r.rowCount;
        }
      }
      EXPECT_EQ(run, layout.runs.size());
      EXPECT_EQ(layout.pageCount, lastPage + 1);
    }
  }
}

TEST(PrintLayout, BlocksAreClippedToTheTable) {
  const table::Table t = Numbered(3, 2);
  const Selection s = Blocks({{1, 1, 9, 9}, {5, 5, 7, 7}});
  const PrintLayout layout = LayOutSelectedCells(t, s, PageOfLines(50));
  ASSERT_EQ(layout.runs.size(), 1u);
  EXPECT_EQ(layout.runs[0].block, (BlockRect{1, 1, 1, 2}));
  const PrintColumns columns = ColumnsAcross(t, layout, 0, 100000, TenPerByte);
  ASSERT_EQ(columns.width.size(), 2u);
  EXPECT_EQ(columns.width[1], 60);  // "1.1...", the wider of rows 1 and 2
}

// Columns that do not fit the page's width continue on further pages, and each page is measured
// from its own rows only: a wide cell further down widens nothing on the first page.
TEST(PrintLayout, ColumnsThatDoNotFitGoOnToFurtherBandsPageByPage) {
  table::Table t = table::testing::MakeTable(
      {"a", "b", "c", "d"},
      {{"aaaa", "bbbb", "cccc", "dddd"}, {"a", "b", "c", std::string(200, 'w')}});
  const Selection s = Blocks({{0, 0, 3, 1}});
  // Three lines a page: two empty ones and row 0 on the first, row 1 on the second.
  const PrintLayout layout = LayOutSelectedCells(t, s, PageOfLines(3));
  ASSERT_EQ(layout.pageCount, 2);
  // Room for two columns of 40 with their gaps: 200 + 40 + 200 + 40 + 200 <= 700.
  const int64_t width = kPrintLeftMargin + 2 * (40 + kPrintColumnGap) + kPrintRightMargin;
  const PrintColumns first = ColumnsAcross(t, layout, 0, width, TenPerByte);
  ASSERT_EQ(first.bands.size(), 2u);
  EXPECT_EQ(first.bands[0].firstSlot, 1);
  EXPECT_EQ(first.bands[0].lastSlot, 2);
  EXPECT_EQ(first.bands[1].firstSlot, 3);
  EXPECT_EQ(first.bands[1].lastSlot, 4);
  EXPECT_EQ(first.x[3], kPrintLeftMargin);
  EXPECT_EQ(first.width[4], 40);
  // The second page's last column is wider than a page: a band of its own.
  const PrintColumns second = ColumnsAcross(t, layout, 1, width, TenPerByte);
  ASSERT_EQ(second.bands.size(), 2u);
  EXPECT_EQ(second.bands[0].lastSlot, 3);
  EXPECT_EQ(second.bands[1].firstSlot, 4);
  EXPECT_EQ(second.x[4], kPrintLeftMargin);
}

}  // namespace
}  // namespace zellom
