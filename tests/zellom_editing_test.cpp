// Editing and block selection in the real Zellom window, with real keys and clicks.

#include <QLineEdit>
#include <QMenu>

#include "zellom/commands.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

class ZellomEditingTest : public ZellomWindowTest {
 protected:
  MainWindow& StartOn(const std::string& bytes, const std::string& settings = "") {
    MainWindow& w = Start("FileName=" + File("t.csv", bytes) + "\n" + settings);
    w.resize(800, 600);
    QApplication::processEvents();
    w.Grid()->setFocus();
    return w;
  }
  std::string Cell(MainWindow& w, int row, int col) {
    return std::string(table::DisplayCell(w.Document(), row, col));
  }
  QPoint CellCenter(MainWindow& w, int row, int col) { return w.Grid()->CellRect(row, col).center(); }
  void Click(MainWindow& w, int row, int col, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, m, CellCenter(w, row, col));
  }
  void Key(MainWindow& w, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &w;
    QTest::keyClick(target, static_cast<Qt::Key>(key), m);
  }
  BlockRect Block(MainWindow& w, int i) { return NormalizeBlock(w.Blocks().Blocks[static_cast<size_t>(i)]); }

  const std::string kTable = "a,b,c\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n";
};

TEST_F(ZellomEditingTest, TypingMirrorsAndMarksBeforeEnter) {
  MainWindow& w = StartOn(kTable);
  Key(w, Qt::Key_F2);
  ASSERT_TRUE(w.InPlaceEditor()->hasFocus());
  EXPECT_EQ(w.InPlaceEditor()->geometry().topLeft(),
            w.Grid()->viewport()->mapTo(&w, w.Grid()->CellRect(0, 0).topLeft()));
  QTest::keyClicks(w.InPlaceEditor(), "x");
  EXPECT_EQ(Cell(w, 0, 0), "x");  // the whole text was selected, so typing replaced it
  EXPECT_EQ(w.FixedEditor()->text(), "x");
  EXPECT_EQ(w.Document().Dirty, 1);
  Key(w, Qt::Key_Return);
  EXPECT_TRUE(w.Grid()->hasFocus());
  EXPECT_EQ(w.InPlaceEditor()->x(), -1000);
  EXPECT_EQ(Cell(w, 0, 0), "x");
  EXPECT_EQ(w.Document().CurrentRow, 0);  // ENTER ending an edit does not move
}

TEST_F(ZellomEditingTest, EscapeRestoresAndKeepsTheTableMarked) {
  MainWindow& w = StartOn(kTable);
  Key(w, Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "zz");
  EXPECT_EQ(Cell(w, 0, 0), "zz");
  Key(w, Qt::Key_Escape);
  EXPECT_EQ(Cell(w, 0, 0), "1");
  EXPECT_EQ(w.InPlaceEditor()->text(), "1");
  EXPECT_EQ(w.FixedEditor()->text(), "1");
  EXPECT_EQ(w.Document().Dirty, 1);
  EXPECT_TRUE(w.Grid()->hasFocus());
  // Ctrl+K and the toolbar's Cancel do the same.
  Key(w, Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "q");
  Key(w, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(Cell(w, 0, 0), "1");
  EXPECT_TRUE(w.Grid()->hasFocus());
  Key(w, Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "q");
  w.Action(kCmdCancelEdit)->trigger();
  EXPECT_EQ(Cell(w, 0, 0), "1");
}

TEST_F(ZellomEditingTest, EnterMovesDownOrBeginsAnEdit) {
  MainWindow& w = StartOn(kTable);
  for (int i = 0; i < 4; ++i) Key(w, Qt::Key_Return);
  EXPECT_EQ(w.Document().CurrentRow, 2);  // clamped at the last row
  EXPECT_TRUE(w.Grid()->hasFocus());
  Key(w, Qt::Key_D, Qt::ControlModifier);  // EnterDown off
  EXPECT_EQ(w.SettingsValues().EnterDown, 0);
  Key(w, Qt::Key_Return);
  EXPECT_TRUE(w.InPlaceEditor()->hasFocus());
  EXPECT_EQ(w.Document().CurrentRow, 2);
}

TEST_F(ZellomEditingTest, CtrlIEditsInPlaceInEveryMode) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    MainWindow& w = StartOn(kTable, "EditMode=" + std::to_string(mode) + "\n");
    Key(w, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(w.InPlaceEditor()->hasFocus());
    Key(w, Qt::Key_Escape);
    // F2 follows the mode: the fixed editor in mode 1, nothing yet in mode 2.
    Key(w, Qt::Key_F2);
    EXPECT_EQ(w.InPlaceEditor()->hasFocus(), mode == 0);
    EXPECT_EQ(w.FixedEditor()->hasFocus(), mode == 1);
    Key(w, Qt::Key_Escape);
    window_.reset();
  }
}

TEST_F(ZellomEditingTest, AClickDuringAnEditCancelsIt) {
  MainWindow& w = StartOn(kTable);
  Key(w, Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "typed");
  Click(w, 2, 1);
  EXPECT_EQ(Cell(w, 0, 0), "1");
  EXPECT_EQ(w.Document().CurrentRow, 2);
  EXPECT_EQ(w.Document().CurrentCol, 1);
  EXPECT_EQ(w.FixedEditor()->text(), "8");
}

TEST_F(ZellomEditingTest, ClickingIntoTheFixedEditorStartsAnEditThatAGridClickCancels) {
  MainWindow& w = StartOn(kTable);
  Click(w, 1, 1);
  QTest::mouseClick(w.FixedEditor(), Qt::LeftButton);
  ASSERT_TRUE(w.FixedEditor()->hasFocus());
  w.FixedEditor()->end(false);
  QTest::keyClicks(w.FixedEditor(), "00");
  EXPECT_EQ(Cell(w, 1, 1), "500");
  EXPECT_EQ(w.InPlaceEditor()->text(), "500");
  Click(w, 0, 0);
  EXPECT_EQ(Cell(w, 1, 1), "5");
  EXPECT_EQ(w.Document().Dirty, 1);
}

TEST_F(ZellomEditingTest, TabLeadsToTheFixedEditorWhichEditsTheCell) {
  MainWindow& w = StartOn(kTable);
  Click(w, 2, 2);
  Key(w, Qt::Key_Tab);
  ASSERT_TRUE(w.FixedEditor()->hasFocus());
  w.FixedEditor()->end(false);
  QTest::keyClicks(w.FixedEditor(), "7");
  EXPECT_EQ(Cell(w, 2, 2), "97");
  Key(w, Qt::Key_Return);  // keeps the text
  EXPECT_TRUE(w.Grid()->hasFocus());
  EXPECT_EQ(Cell(w, 2, 2), "97");
}

// A cell with line breaks is edited whole: its other lines survive, and a cancel puts back
// exactly what was there. The grid still shows the first line and " ...".
TEST_F(ZellomEditingTest, MultiLineCellsAreEditedWhole) {
  MainWindow& w = StartOn("a,b\r\n\"one\r\ntwo\",x\r\n");
  // A lone LF, as the Edit Record dialog stores typed breaks.
  w.Document().D.SetCell(1, 1, "one\r\ntwo\nthree");
  Click(w, 0, 0);
  EXPECT_EQ(w.Grid()->DisplayText(0, 0), "one ...");
  const QString shown = QString::fromUtf8("one\u23CEtwo\u240Athree");
  EXPECT_EQ(w.FixedEditor()->text(), shown);
  Key(w, Qt::Key_F2);
  w.InPlaceEditor()->end(false);
  QTest::keyClicks(w.InPlaceEditor(), "!");
  EXPECT_EQ(Cell(w, 0, 0), "one\r\ntwo\nthree!");
  Key(w, Qt::Key_Escape);
  EXPECT_EQ(Cell(w, 0, 0), "one\r\ntwo\nthree");
  EXPECT_EQ(w.FixedEditor()->text(), shown);
  // A cell that holds the symbols itself is shown as it is and kept as it is.
  w.Document().D.SetCell(2, 1, "keep \u23CE here");
  Click(w, 0, 1);
  Key(w, Qt::Key_F2);
  w.InPlaceEditor()->end(false);
  QTest::keyClicks(w.InPlaceEditor(), "s");
  EXPECT_EQ(Cell(w, 0, 1), "keep \u23CE heres");
}

TEST_F(ZellomEditingTest, SelectionGesturesWithTheMouse) {
  std::string bytes = "a,b,c,d\r\n";
  for (int r = 0; r < 10; ++r) bytes += "1,2,3,4\r\n";
  MainWindow& v = StartOn(bytes);
  Click(v, 2, 3);
  Click(v, 5, 1, Qt::ShiftModifier);
  EXPECT_EQ(v.Blocks().LastBlock(), 1);
  EXPECT_EQ(Block(v, 1), (BlockRect{1, 2, 3, 5}));
  EXPECT_EQ(v.Document().CurrentRow, 2);
  EXPECT_EQ(v.Document().CurrentCol, 3);
  for (int i = 0; i < 3; ++i) Click(v, 8, i, Qt::ControlModifier);
  EXPECT_EQ(v.Blocks().LastBlock(), 4);
  EXPECT_EQ(v.Blocks().ActiveBlock, 4);
  Key(v, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Block(v, 4), (BlockRect{2, 8, 3, 8}));
  EXPECT_EQ(Block(v, 3), (BlockRect{1, 8, 1, 8}));
  // A drag.
  QTest::mousePress(v.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(v, 1, 0));
  QMouseEvent move(QEvent::MouseMove, CellCenter(v, 3, 2), v.Grid()->viewport()->mapToGlobal(CellCenter(v, 3, 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v.Grid()->viewport(), &move);
  QTest::mouseRelease(v.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(v, 3, 2));
  EXPECT_EQ(v.Blocks().LastBlock(), 1);
  EXPECT_EQ(Block(v, 1), (BlockRect{0, 1, 2, 3}));
  EXPECT_EQ(v.Document().CurrentRow, 1);
  // A click below the last row changes nothing.
  QTest::mouseClick(v.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, v.Grid()->viewport()->height() - 2));
  EXPECT_EQ(Block(v, 1), (BlockRect{0, 1, 2, 3}));
}

TEST_F(ZellomEditingTest, SelectionGesturesWithTheKeys) {
  std::string bytes = "a,b,c,d,e\r\n";
  for (int r = 0; r < 20; ++r) bytes += "1,2,3,4,5\r\n";
  MainWindow& w = StartOn(bytes);
  Click(w, 3, 2);
  Key(w, Qt::Key_End);
  EXPECT_EQ(w.Document().CurrentCol, 4);
  EXPECT_EQ(w.Document().CurrentRow, 3);
  Key(w, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(w.Document().CurrentRow, 19);
  Key(w, Qt::Key_Home);
  EXPECT_EQ(w.Document().CurrentCol, 0);
  EXPECT_EQ(w.Document().CurrentRow, 19);
  Key(w, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(w.Document().CurrentRow, 0);
  // Shift+DOWN stretches; at the last row it stops.
  Click(w, 18, 1);
  for (int i = 0; i < 3; ++i) Key(w, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{1, 18, 1, 19}));
  EXPECT_EQ(w.Document().CurrentRow, 18);
  Key(w, Qt::Key_Right, Qt::ShiftModifier);
  Key(w, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{1, 0, 2, 19}));
  Click(w, 7, 1);
  Key(w, Qt::Key_Down, Qt::ShiftModifier);
  Key(w, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{0, 7, 4, 8}));
  // A without Ctrl does nothing; with Ctrl it selects the table. C, X and V never move it.
  Key(w, Qt::Key_A);
  EXPECT_EQ(Block(w, 1), (BlockRect{0, 7, 4, 8}));
  Key(w, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{0, 0, 4, 19}));
  EXPECT_EQ(w.Document().CurrentRow, 0);
  for (int key : {Qt::Key_C, Qt::Key_X, Qt::Key_V}) {
    for (Qt::KeyboardModifiers m : {Qt::NoModifier, Qt::ControlModifier}) {
      Key(w, key, m);
      EXPECT_EQ(Block(w, 1), (BlockRect{0, 0, 4, 19}));
    }
  }
  EXPECT_EQ(w.Document().Dirty, 0);  // moving rewrites the editors but changes nothing
}

TEST_F(ZellomEditingTest, RightClicksShowTheirMenus) {
  MainWindow& w = StartOn(kTable);
  table::GridView* grid = w.Grid();
  QContextMenuEvent onCell(QContextMenuEvent::Mouse, CellCenter(w, 1, 1), grid->viewport()->mapToGlobal(CellCenter(w, 1, 1)));
  QApplication::sendEvent(grid->viewport(), &onCell);
  EXPECT_EQ(w.LastContextMenu(), w.CellMenu());
  w.LastContextMenu()->close();
  QWidget* header = grid->childAt(grid->CellRect(0, 2).center().x() + grid->frameWidth(), grid->HeaderHeight() / 2 + grid->frameWidth());
  ASSERT_NE(header, nullptr);
  const QPoint overColumn3(grid->CellRect(0, 2).center().x(), header->height() / 2);
  QContextMenuEvent onHeader(QContextMenuEvent::Mouse, overColumn3, header->mapToGlobal(overColumn3));
  QApplication::sendEvent(header, &onHeader);
  EXPECT_EQ(w.LastContextMenu(), w.HeaderMenu());
  EXPECT_EQ(w.Blocks().HeaderColumn, 2);
  w.LastContextMenu()->close();
  emit w.FixedEditor()->customContextMenuRequested(QPoint(3, 3));
  EXPECT_EQ(w.LastContextMenu(), w.EditorMenu());
  EXPECT_TRUE(w.FixedEditor()->hasFocus());
  w.LastContextMenu()->close();
  QStringList cellTexts;
  for (QAction* a : w.CellMenu()->actions()) cellTexts << a->text();
  EXPECT_EQ(cellTexts, (QStringList{"Cut", "Copy", "Delete", "Paste", "", "Format ...", "Fill ...", "Rows ...",
                                    "Columns ...", "", "Sum Selected Cells"}));
}

// The block colours and the frame, as painted.
TEST_F(ZellomEditingTest, BlockColoursFollowTheFocus) {
  MainWindow& w = StartOn(kTable);
  Click(w, 0, 0);
  Click(w, 1, 1, Qt::ShiftModifier);
  table::GridView* grid = w.Grid();
  const auto pixel = [&](int row, int col) {
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->CellRect(row, col);
    return QColor(image.pixel(cell.right() - 3, cell.center().y()));
  };
  const QColor on = table::ColorFromSetting(w.SettingsValues().OnColor);
  const QColor off = table::ColorFromSetting(w.SettingsValues().OffColor);
  const QColor edit = table::ColorFromSetting(w.SettingsValues().EditColor);
  grid->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(pixel(1, 1), on);
  EXPECT_EQ(pixel(2, 2), QColor(Qt::white));
  // The current cell's frame is black.
  const QImage image = grid->viewport()->grab().toImage();
  EXPECT_EQ(QColor(image.pixel(grid->CellRect(0, 0).left(), grid->CellRect(0, 0).center().y())), QColor(Qt::black));
  w.FixedEditor()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(pixel(1, 1), off);
  Key(w, Qt::Key_Escape);
  w.Grid()->setFocus();
  Key(w, Qt::Key_I, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(pixel(1, 1), edit);
  EXPECT_EQ(pixel(2, 2), QColor(Qt::white));
}

}  // namespace
}  // namespace zellom
