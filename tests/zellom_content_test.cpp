// The cell content commands in the real Zellom window, chosen from the cell menu with the mouse.

#include <QContextMenuEvent>
#include <ctime>

#include "core/byte_buffer.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

class ZellomContentTest : public ZellomWindowTest {
 protected:
  std::string Cell(MainWindow& w, int row, int col) {
    return std::string(table::DisplayCell(w.State().table, row, col));
  }
  QPoint CellCenter(MainWindow& w, int row, int col) {
    return w.Grid()->CellRect(row, col).center();
  }
  void Click(MainWindow& w, int row, int col, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, m, CellCenter(w, row, col));
  }
  // Right-clicks the cell, then clicks `item` of the cell menu, opening `submenu` first when
  // one is named.
  void ChooseFromCellMenu(MainWindow& w, int row, int col, const QString& submenu,
                          const QString& item) {
    QWidget* viewport = w.Grid()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, CellCenter(w, row, col),
                            viewport->mapToGlobal(CellCenter(w, row, col)));
    QApplication::sendEvent(viewport, &event);
    QMenu* menu = w.LastContextMenu();
    ASSERT_EQ(menu, w.CellMenu());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    if (!submenu.isEmpty()) {
      QAction* opener = Item(menu, submenu);
      ASSERT_NE(opener, nullptr) << submenu.toStdString();
      // Resting the pointer on the entry opens its submenu, as it does for a user.
      QTest::mouseMove(menu, menu->actionGeometry(opener).center());
      menu = opener->menu();
      ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    }
    QAction* chosen = Item(menu, item);
    ASSERT_NE(chosen, nullptr) << item.toStdString();
    const int before = w.DispatchCount();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    ASSERT_EQ(w.DispatchCount(), before + 1) << item.toStdString();
    ASSERT_EQ(w.LastCommand(), chosen->data().toInt());
    // The window's events run before the next key, as they do for a user: the window is active
    // again once the menu has gone.
    QApplication::processEvents();
  }
  // The item whose words are `text`, whatever its mnemonic and the keys shown beside it.
  static QAction* Item(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
      if (a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == text) return a;
    }
    return nullptr;
  }
};

TEST_F(ZellomContentTest, FormatsAndFillsFromTheCellMenu) {
  MainWindow& w = StartOn("a,b,c\r\n\"$1,234.56\",12abc,abc\r\n1,2,3\r\n4,5,6\r\n");
  Click(w, 0, 0);
  Click(w, 0, 2, Qt::ShiftModifier);
  ChooseFromCellMenu(w, 1, 1, "Format ...", "Format As Currency");
  EXPECT_EQ(Cell(w, 0, 0), "$1,234.56");
  EXPECT_EQ(Cell(w, 0, 1), "$12.00");
  EXPECT_EQ(Cell(w, 0, 2), "$0.00");
  EXPECT_EQ(Cell(w, 1, 0), "1");
  EXPECT_EQ(w.State().table.Dirty, 1);

  ChooseFromCellMenu(w, 0, 0, "Format ...", "Format As Number");
  EXPECT_EQ(Cell(w, 0, 0), "1,235");
  EXPECT_EQ(Cell(w, 0, 1), "12");
  EXPECT_EQ(w.FixedEditor()->text(), "1,235");

  // A block dragged up from its anchor at (2, 1) fills down from its top row.
  Click(w, 2, 1);
  Click(w, 0, 2, Qt::ShiftModifier);
  ChooseFromCellMenu(w, 2, 2, "Fill ...", "Row Down");
  EXPECT_EQ(Cell(w, 1, 1), "12");
  EXPECT_EQ(Cell(w, 2, 2), "0");
  EXPECT_EQ(Cell(w, 2, 0), "4");

  std::tm local{};
  local.tm_year = 2014 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 7;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  ui_.now = std::chrono::system_clock::from_time_t(std::mktime(&local));
  ChooseFromCellMenu(w, 0, 0, "Format ...", "Insert Date");
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(Cell(w, r, 0), r == 0 ? "1,235" : r == 1 ? "1" : "4");
    for (int c = 1; c < 3; ++c) EXPECT_EQ(Cell(w, r, c), "03-07-2014") << r << "," << c;
  }

  // Ctrl+A makes (0, 0) the current cell: Corner All spreads it over the whole table.
  QTest::keyClick(w.Grid(), Qt::Key_A, Qt::ControlModifier);
  ChooseFromCellMenu(w, 1, 1, "Fill ...", "Corner All");
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(w, r, c), "1,235") << r << "," << c;
  }
}

// A command chosen during an edit ends the edit first, keeping what was typed: an ESC
// afterwards must not put the edited cell's old text over what the command wrote.
TEST_F(ZellomContentTest, ACommandDuringAnEditIsNotUndoneByEscape) {
  MainWindow& w = StartOn("a,b\r\n1234,5\r\n");
  Click(w, 0, 0);
  Click(w, 0, 1, Qt::ShiftModifier);
  QTest::keyClick(w.Grid(), Qt::Key_F2);
  ASSERT_TRUE(w.InPlaceEditor()->hasFocus());
  w.InPlaceEditor()->end(false);
  QTest::keyClicks(w.InPlaceEditor(), "9");
  ASSERT_EQ(Cell(w, 0, 0), "12349");
  ChooseFromCellMenu(w, 0, 1, "Format ...", "Format As Currency");
  EXPECT_EQ(Cell(w, 0, 0), "$12,349.00");
  EXPECT_EQ(Cell(w, 0, 1), "$5.00");
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : &w, Qt::Key_Escape);
  EXPECT_EQ(Cell(w, 0, 0), "$12,349.00");
  EXPECT_EQ(w.FixedEditor()->text(), "$12,349.00");
  EXPECT_EQ(w.InPlaceEditor()->text(), "$12,349.00");
}

// The fill shares the current cell's text, the one the edit typed last, with the block. Typing
// into the current cell afterwards must store a text of its own, not rewrite the shared one
// under the other cells.
TEST_F(ZellomContentTest, TypingAfterAFillDuringAnEditLeavesTheFilledCells) {
  MainWindow& w = StartOn("a,b\r\n1234,5\r\n");
  Click(w, 0, 0);
  Click(w, 0, 1, Qt::ShiftModifier);
  QTest::keyClick(w.Grid(), Qt::Key_F2);
  w.InPlaceEditor()->end(false);
  QTest::keyClicks(w.InPlaceEditor(), "9");
  ChooseFromCellMenu(w, 0, 1, "Fill ...", "Corner All");
  ASSERT_EQ(Cell(w, 0, 1), "12349");
  QTest::mouseClick(w.FixedEditor(), Qt::LeftButton);
  ASSERT_TRUE(w.FixedEditor()->hasFocus());
  w.FixedEditor()->selectAll();
  QTest::keyClicks(w.FixedEditor(), "z");
  EXPECT_EQ(Cell(w, 0, 0), "z");
  EXPECT_EQ(Cell(w, 0, 1), "12349");
}

// Undo right after a format puts every block's texts back.
TEST_F(ZellomContentTest, UndoAfterFormatAsCurrencyRestoresTheLastBlock) {
  MainWindow& w = StartOn("a,b,c\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n");
  Click(w, 0, 0);
  Click(w, 1, 1, Qt::ShiftModifier);
  ChooseFromCellMenu(w, 0, 0, "Format ...", "Format As Currency");
  ASSERT_EQ(Cell(w, 1, 1), "$5.00");
  EXPECT_TRUE(w.Action(kCmdUndo)->isEnabled());
  QTest::keyClick(w.Grid(), Qt::Key_Z, Qt::ControlModifier);
  const char* const oneBlock[3][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(w, r, c), oneBlock[r][c]) << r << "," << c;
  }

  Click(w, 0, 0);
  Click(w, 2, 1, Qt::ControlModifier);
  Click(w, 2, 2, Qt::ShiftModifier);
  ChooseFromCellMenu(w, 2, 2, "Format ...", "Format As Currency");
  ASSERT_EQ(Cell(w, 2, 2), "$9.00");
  QTest::keyClick(w.Grid(), Qt::Key_Z, Qt::ControlModifier);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(w, r, c), oneBlock[r][c]) << r << "," << c;
  }
}

TEST_F(ZellomContentTest, AFormatTheStoreCannotTakeIsReported) {
  MainWindow& w = StartOn("a,b\r\n1,2\r\n");
  Click(w, 0, 0);
  Click(w, 0, 1, Qt::ShiftModifier);
  // The cells are still the file's bytes, so the first new text must grow the edit arena: that
  // is the allocation that fails.
  table::ByteBuffer::FailAllocationForTesting(0);
  ChooseFromCellMenu(w, 0, 0, "Format ...", "Format As Currency");
  const bool pending = table::ByteBuffer::AllocationFailurePendingForTesting();
  table::ByteBuffer::FailAllocationForTesting(-1);
  EXPECT_FALSE(pending);
  EXPECT_EQ(Cell(w, 0, 0), "1");
  EXPECT_EQ(Cell(w, 0, 1), "2");
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(window_texts::kCellsNotStored));
}

TEST_F(ZellomContentTest, SumGoesToTheClipboardAndTheStatusLine) {
  MainWindow& w = StartOn("n,m\r\n1,q\r\n2.5,w\r\nx,e\r\n");
  ui_.clipboard = "before";
  Click(w, 0, 0);
  Click(w, 2, 0, Qt::ShiftModifier);
  ChooseFromCellMenu(w, 0, 0, "", "Sum Selected Cells");
  EXPECT_EQ(w.StatusText(3), "Sum:  3.5");
  EXPECT_EQ(ui_.clipboard, " 3.5");
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(Cell(w, 2, 0), "x");
}

}  // namespace
}  // namespace zellom
