/*
 * Drives a selection through mouse and key gestures on small tables and checks the blocks that
 * result. A press starts or extends a block, a drag moves its corner, and the release ends the
 * gesture and makes a block added with Ctrl the active one. The current cell is kept in the table,
 * the blocks and their indexes in the selection, so most calls take both. Calls take the row
 * before the column, while a block stores column, row, column, row, with the anchor first and the
 * moving corner second.
 */
#include "zellom/rules/selection.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zellom {
namespace {

table::Table Grid(int rows, int cols) {
  table::testing::Rows cells(static_cast<size_t>(rows),
                             std::vector<std::string>(static_cast<size_t>(cols), "x"));
  return table::testing::MakeTable(std::vector<std::string>(static_cast<size_t>(cols), "t"), cells);
}

// Entry 0 is a placeholder, so real blocks start at index 1 and the list must never be empty here.
std::vector<BlockRect> BlocksOf(const Selection& s) {
  return std::vector<BlockRect>(s.Blocks.begin() + 1, s.Blocks.end());
}

TEST(Selection, ClicksFollowTheGestureTable) {
  table::Table t = Grid(10, 6);
  Selection s;
  ResetSelection(s, t);
  // Row 2, column 3, then Shift+click row 5, column 1: one block, the current cell stays.
  PressCell(s, t, 2, 3, false, false);
  Release(s);
  PressCell(s, t, 5, 1, false, true);
  Release(s);
  ASSERT_EQ(BlocksOf(s).size(), 1u);
  // The stored corners keep the direction of the gesture, here column 3, row 2 to column 1, row 5;
  // normalizing sorts each axis.
  EXPECT_EQ(NormalizeBlock(s.Blocks[1]), (BlockRect{1, 2, 3, 5}));
  EXPECT_EQ(t.CurrentRow, 2);
  EXPECT_EQ(t.CurrentCol, 3);
  // Ctrl+clicks add blocks; the newest is active after its release.
  for (int i = 0; i < 3; ++i) {
    const int32_t before = s.ActiveBlock;
    PressCell(s, t, 7, i, true, false);
    EXPECT_EQ(s.ActiveBlock, before);  // a Ctrl+press leaves the active block alone
    Release(s);
    // Block 1 is left from the clicks above, so the three new ones get indexes 2 to 4.
    EXPECT_EQ(s.ActiveBlock, 2 + i);
  }
  EXPECT_EQ(BlocksOf(s).size(), 4u);
  // Shift moves the corner of the active block, number 4, from column 2 to 3; its neighbours stay
  // as they were.
  MoveCurrentCell(s, t, 0, 1, true);
  EXPECT_EQ(s.Blocks[4], (BlockRect{2, 7, 3, 7}));
  EXPECT_EQ(s.Blocks[3], (BlockRect{1, 7, 1, 7}));
  // A release that followed no press changes nothing.
  const int32_t active = s.ActiveBlock;
  Release(s);
  EXPECT_EQ(s.ActiveBlock, active);
  // A drag moves the pressed block's moving corner.
  PressCell(s, t, 1, 1, false, false);
  EXPECT_TRUE(DragTo(s, 3, 4));
  // The corner is already on that cell, so the result is false: nothing moved.
  EXPECT_FALSE(DragTo(s, 3, 4));
  Release(s);
  EXPECT_EQ(s.Blocks[1], (BlockRect{1, 1, 4, 3}));
  EXPECT_FALSE(DragTo(s, 5, 5));  // no button held
}

TEST(Selection, KeysStayInsideTheTable) {
  struct Case {
    const char* name;
    int rows, cols;
    int64_t dRow, dCol;
    bool shift;
    int32_t row, col;  // current cell, or the active block's moving corner with Shift
  };
  // Each case starts at cell 0, 0 after the reset. The axes are limited separately: in the one row
  // table a step of 1, 1 still moves one column.
  const Case cases[] = {
      {"down at the last row", 3, 3, 5, 0, false, 2, 0},
      {"up at the top", 3, 3, -1, 0, false, 0, 0},
      {"far right", 3, 3, 0, 99, false, 0, 2},
      {"one row table", 1, 4, 1, 1, false, 0, 1},
      {"one column table", 4, 1, 1, 1, false, 1, 0},
      {"shift down past the end", 3, 3, 9, 0, true, 2, 0},
      {"shift left past the start", 3, 3, 0, -9, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::Table t = Grid(c.rows, c.cols);
    Selection s;
    ResetSelection(s, t);
    MoveCurrentCell(s, t, c.dRow, c.dCol, c.shift);
    if (c.shift) {
      EXPECT_EQ(s.Blocks[1].ToRow, c.row);
      EXPECT_EQ(s.Blocks[1].ToCol, c.col);
      // With Shift the current cell stays at the anchor and only the corner travels.
      EXPECT_EQ(t.CurrentRow, 0);
    } else {
      EXPECT_EQ(t.CurrentRow, c.row);
      EXPECT_EQ(t.CurrentCol, c.col);
      EXPECT_EQ(s.Blocks[1], (BlockRect{c.col, c.row, c.col, c.row}));
    }
  }
}

TEST(Selection, SelectAllAndWholeLines) {
  table::Table t = Grid(10, 6);
  Selection s;
  ResetSelection(s, t);
  PressCell(s, t, 7, 2, false, false);
  Release(s);
  PressCell(s, t, 9, 4, false, true);  // rows 7..9, columns 2..4
  Release(s);
  // Work on copies, so that both widenings start from the same block.
  Selection rows = s, cols = s;
  EXPECT_TRUE(SelectWholeLines(cols, t, true, false));
  EXPECT_EQ(cols.Blocks[1], (BlockRect{2, 0, 4, 9}));
  EXPECT_TRUE(SelectWholeLines(rows, t, false, true));
  EXPECT_EQ(rows.Blocks[1], (BlockRect{0, 7, 5, 9}));
  // With neither direction asked for there is nothing to widen.
  EXPECT_FALSE(SelectWholeLines(s, t, false, false));
  SelectAll(s, t);
  ASSERT_EQ(BlocksOf(s).size(), 1u);
  EXPECT_EQ(s.Blocks[1], (BlockRect{0, 0, 5, 9}));
  EXPECT_EQ(t.CurrentRow, 0);
  EXPECT_TRUE(IsCellSelected(s, 9, 5));
}

TEST(Selection, BlocksInClipsToThePaintedArea) {
  table::Table t = Grid(100, 10);
  Selection s;
  ResetSelection(s, t);
  PressCell(s, t, 5, 8, false, false);
  Release(s);
  PressCell(s, t, 50, 2, false, true);
  Release(s);
  PressCell(s, t, 90, 9, true, false);
  Release(s);
  const std::vector<BlockRect> hits = BlocksIn(s, 10, 0, 20, 5);
  ASSERT_EQ(hits.size(), 1u);
  // The block spans rows 5 to 50 and columns 2 to 8; cut to rows 10 to 20 and columns 0 to 5 it
  // leaves columns 2 to 5. It comes back sorted though it was drawn right to left, and the block
  // on row 90 drops out.
  EXPECT_EQ(hits[0], (BlockRect{2, 10, 5, 20}));
  EXPECT_TRUE(IsCellSelected(s, 90, 9));
  EXPECT_FALSE(IsCellSelected(s, 51, 2));
}

// A Ctrl+press drags a new block; a key that cuts the list to one block meanwhile must leave
// no index pointing past it, for the release and for the drag.
TEST(Selection, CuttingTheListDuringADragKeepsTheIndexesInside) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*cut)(Selection&, table::Table&);
  };
  const Case cases[] = {
      {"arrow", [](Selection& s, table::Table& t) { MoveCurrentCell(s, t, 1, 0, false); }},
      {"select all", [](Selection& s, table::Table& t) { SelectAll(s, t); }},
      {"reset", [](Selection& s, table::Table& t) { ResetSelection(s, t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::Table t = Grid(5, 5);
    Selection s;
    ResetSelection(s, t);
    PressCell(s, t, 1, 1, true, false);
    // The pressed block is number 2 while block 1 is still active, so both indexes matter when the
    // list is cut.
    ASSERT_EQ(s.DragBlock, 2);
    c.cut(s, t);
    ASSERT_EQ(s.LastBlock(), 1);
    EXPECT_FALSE(DragTo(s, 3, 3));
    Release(s);
    EXPECT_EQ(s.ActiveBlock, 1);
    // Zero, the placeholder's index, stands for no drag.
    EXPECT_EQ(s.DragBlock, 0);
  }
}

}  // namespace
}  // namespace zellom
