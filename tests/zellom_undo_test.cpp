// Undo and redo in the real Zellom window: steps name the cells where they are stored, so sorts,
// new selections and shape changes between a command and its undo change nothing of what the
// undo puts back.

#include <QTest>

#include "zellom/commands/commands.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

using table::testing::Rows;

class ZellomUndoTest : public ZellomWindowTest {
 protected:
  void SelectDown(MainWindow& w, int row, int col, int rows) {
    Click(w, row, col);
    for (int i = 1; i < rows; ++i) Key(Qt::Key_Down, Qt::ShiftModifier);
  }
  void SortBy(MainWindow& w, int column) { emit w.Grid()->ColumnClicked(column, {}); }
  // Storage order, whatever is shown.
  Rows Stored(MainWindow& w) {
    const table::Table& t = w.State().table;
    Rows rows;
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      rows.emplace_back();
      for (int32_t c = 1; c <= t.ColCount; ++c) rows.back().emplace_back(t.D.Cell(c, r));
    }
    return rows;
  }
};

// Sort, delete three cells, sort by another column, undo: the three cells go back into their
// own rows, and no other row changes.
TEST_F(ZellomUndoTest, AnUndoAfterASortPutsTheCellsBackInTheirRows) {
  MainWindow& w = StartOn("n,v\r\nc,3\r\na,1\r\nb,2\r\nd,4\r\n");
  const Rows read = Stored(w);
  SortBy(w, 0);
  SelectDown(w, 0, 1, 3);
  Key(Qt::Key_Delete);
  ASSERT_EQ(Stored(w), (Rows{{"c", ""}, {"a", ""}, {"b", ""}, {"d", "4"}}));
  SortBy(w, 1);
  SortBy(w, 1);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Stored(w), read);
}

// Format three amounts as currency, insert a column before them, undo twice: the column goes,
// then the amounts come back in their own column; the new column never takes them.
TEST_F(ZellomUndoTest, AnUndoAfterAColumnInsertPutsTheAmountsBackInTheirColumn) {
  MainWindow& w = StartOn("a,b\r\n1,x\r\n2,y\r\n3,z\r\n");
  const Rows read = Stored(w);
  SelectDown(w, 0, 0, 3);
  w.Dispatch(kCmdFormatCurrency);
  ASSERT_EQ(Stored(w)[0][0], "$1.00");
  w.Dispatch(kCmdInsertColumns);
  ASSERT_EQ(w.State().table.ColCount, 3);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.State().table.ColCount, 2);
  EXPECT_EQ(Stored(w), (Rows{{"$1.00", "x"}, {"$2.00", "y"}, {"$3.00", "z"}}));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Stored(w), read);
}

// Redo comes back with Ctrl+Y and Ctrl+Shift+Z, from the grid and from an editor; the buttons
// follow their stacks; a new command drops what could be redone; a save keeps the steps, and
// the table is unchanged exactly where the save left it.
// After an undo or a redo the selection covers the cells it put back where they are shown now,
// also when a sort moved their rows apart since.
TEST_F(ZellomUndoTest, TheSelectionCoversTheRestoredCellsWhereTheyAreShown) {
  MainWindow& w = StartOn("n,v\r\nc,3\r\na,1\r\nb,2\r\nd,4\r\n");
  SelectDown(w, 0, 1, 2);
  Key(Qt::Key_Delete);
  SortBy(w, 0);
  const std::vector<int32_t>& dx = w.State().table.DX;
  ASSERT_EQ(std::vector<int32_t>(dx.begin() + 1, dx.begin() + 5),
            (std::vector<int32_t>{2, 3, 1, 4}));
  Click(w, 3, 0);
  for (const int key : {Qt::Key_Z, Qt::Key_Y}) {
    Key(key, Qt::ControlModifier);
    EXPECT_EQ(w.State().selection.Blocks, (std::vector<BlockRect>{{}, {1, 0, 1, 0}, {1, 2, 1, 2}}));
    EXPECT_EQ(w.State().table.CurrentRow, 0);
    EXPECT_EQ(w.State().table.CurrentCol, 1);
  }
  // A block of neighbouring cells is one block again.
  Key(Qt::Key_Z, Qt::ControlModifier);
  SelectDown(w, 1, 0, 3);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Delete);
  Click(w, 0, 0);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.State().selection.Blocks, (std::vector<BlockRect>{{}, {0, 1, 1, 3}}));
}

TEST_F(ZellomUndoTest, RedoKeysButtonsAndTheSavedState) {
  MainWindow& w = StartOn("a,b\r\n1,x\r\n2,y\r\n");
  QAction* undo = w.Action(kCmdUndo);
  QAction* redo = w.Action(kCmdRedo);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  SelectDown(w, 0, 0, 2);
  Key(Qt::Key_Delete);
  ui_.fileAnswers.push_back(QString::fromStdString(folder_.File("saved.csv")));
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(w.State().table.Dirty, 0);
  EXPECT_TRUE(undo->isEnabled());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Stored(w)[0][0], "1");
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_TRUE(redo->isEnabled());
  EXPECT_FALSE(undo->isEnabled());
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Stored(w)[0][0], "");
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(w.StatusText(3), "Redone: Delete (2 x 1 cells)");
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_F2);
  ASSERT_EQ(QApplication::focusWidget(), w.InPlaceEditor()->Shown());
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Stored(w)[0][0], "");
  // A new command: nothing to redo any more.
  Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(redo->isEnabled());
  Click(w, 1, 1);
  Key(Qt::Key_Delete);
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(Stored(w), (Rows{{"1", "x"}, {"2", ""}}));
}

}  // namespace
}  // namespace zellom
