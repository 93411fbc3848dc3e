// Editing and block selection in the real Zellom window, with real keys and clicks.

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

#include "core/byte_buffer.h"
#include "grid/rules/window_texts.h"
#include "zellom/commands/commands.h"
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
    return std::string(table::DisplayCell(w.State().table, row, col));
  }
  QPoint CellCenter(MainWindow& w, int row, int col) {
    return w.Grid()->CellRect(row, col).center();
  }
  void Click(MainWindow& w, int row, int col, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, m, CellCenter(w, row, col));
  }
  void Key(MainWindow& w, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &w;
    QTest::keyClick(target, static_cast<Qt::Key>(key), m);
  }
  BlockRect Block(MainWindow& w, int i) {
    return NormalizeBlock(w.State().selection.Blocks[static_cast<size_t>(i)]);
  }
  QWidget* Header(MainWindow& w) {
    table::GridView* grid = w.Grid();
    return grid->childAt(grid->CellRect(0, 0).center().x() + 2,
                         grid->HeaderHeight() / 2 + grid->frameWidth());
  }
  void ClickHeader(MainWindow& w, int column) {
    QWidget* header = Header(w);
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                      QPoint(w.Grid()->CellRect(0, column).center().x(), header->height() / 2));
  }
  // Turns the wheel over the cells by `notches` (positive: down the table).
  void Wheel(MainWindow& w, int notches) {
    QWidget* viewport = w.Grid()->viewport();
    const QPoint at = viewport->rect().center();
    for (int i = 0; i < std::abs(notches); ++i) {
      QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(),
                        QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(viewport, &wheel);
    }
  }
  // Types text as one key press that carries it, as an input method or a compose key does.
  void TypeText(QWidget* target, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
  }
  QRect InPlaceEditorOverCell(MainWindow& w, int row, int col) {
    const QRect cell = w.Grid()->CellRect(row, col);
    return QRect(w.Grid()->viewport()->mapTo(&w, cell.topLeft()),
                 QSize(cell.width() + 4, cell.height() + 4));
  }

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
  EXPECT_EQ(w.State().table.Dirty, 1);
  Key(w, Qt::Key_Return);
  EXPECT_TRUE(w.Grid()->hasFocus());
  EXPECT_EQ(w.InPlaceEditor()->x(), -1000);
  EXPECT_EQ(Cell(w, 0, 0), "x");
  EXPECT_EQ(w.State().table.CurrentRow, 0);  // ENTER ending an edit does not move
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
  EXPECT_EQ(w.State().table.Dirty, 1);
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
  EXPECT_EQ(w.State().table.CurrentRow, 2);  // clamped at the last row
  EXPECT_TRUE(w.Grid()->hasFocus());
  Key(w, Qt::Key_D, Qt::ControlModifier);  // EnterDown off
  EXPECT_EQ(w.State().settings.EnterDown, 0);
  Key(w, Qt::Key_Return);
  EXPECT_TRUE(w.InPlaceEditor()->hasFocus());
  EXPECT_EQ(w.State().table.CurrentRow, 2);
}

TEST_F(ZellomEditingTest, CtrlIEditsInPlaceInEveryMode) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    MainWindow& w = StartOn(kTable, "EditMode=" + std::to_string(mode) + "\n");
    Key(w, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(w.InPlaceEditor()->hasFocus());
    Key(w, Qt::Key_Escape);
    // F2 follows the mode: the fixed editor in mode 1, the Edit Record dialog in mode 2.
    bool dialogOpened = false;
    if (mode == 2) WhenRecordDialogOpens([](table::RecordDialog& d) { d.reject(); }, &dialogOpened);
    Key(w, Qt::Key_F2);
    EXPECT_EQ(dialogOpened, mode == 2);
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
  EXPECT_EQ(w.State().table.CurrentRow, 2);
  EXPECT_EQ(w.State().table.CurrentCol, 1);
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
  EXPECT_EQ(w.State().table.Dirty, 1);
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
  ASSERT_TRUE(w.State().table.D.SetCell(1, 1, "one\r\ntwo\nthree"));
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
  ASSERT_TRUE(w.State().table.D.SetCell(2, 1, "keep \u23CE here"));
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
  EXPECT_EQ(v.State().selection.LastBlock(), 1);
  EXPECT_EQ(Block(v, 1), (BlockRect{1, 2, 3, 5}));
  EXPECT_EQ(v.State().table.CurrentRow, 2);
  EXPECT_EQ(v.State().table.CurrentCol, 3);
  for (int i = 0; i < 3; ++i) Click(v, 8, i, Qt::ControlModifier);
  EXPECT_EQ(v.State().selection.LastBlock(), 4);
  EXPECT_EQ(v.State().selection.ActiveBlock, 4);
  Key(v, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Block(v, 4), (BlockRect{2, 8, 3, 8}));
  EXPECT_EQ(Block(v, 3), (BlockRect{1, 8, 1, 8}));
  // A drag.
  QTest::mousePress(v.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(v, 1, 0));
  QMouseEvent move(QEvent::MouseMove, CellCenter(v, 3, 2),
                   v.Grid()->viewport()->mapToGlobal(CellCenter(v, 3, 2)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v.Grid()->viewport(), &move);
  QTest::mouseRelease(v.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(v, 3, 2));
  EXPECT_EQ(v.State().selection.LastBlock(), 1);
  EXPECT_EQ(Block(v, 1), (BlockRect{0, 1, 2, 3}));
  EXPECT_EQ(v.State().table.CurrentRow, 1);
  // A click below the last row changes nothing.
  QTest::mouseClick(v.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(5, v.Grid()->viewport()->height() - 2));
  EXPECT_EQ(Block(v, 1), (BlockRect{0, 1, 2, 3}));
}

TEST_F(ZellomEditingTest, SelectionGesturesWithTheKeys) {
  std::string bytes = "a,b,c,d,e\r\n";
  for (int r = 0; r < 20; ++r) bytes += "1,2,3,4,5\r\n";
  MainWindow& w = StartOn(bytes);
  Click(w, 3, 2);
  Key(w, Qt::Key_End);
  EXPECT_EQ(w.State().table.CurrentCol, 4);
  EXPECT_EQ(w.State().table.CurrentRow, 3);
  Key(w, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(w.State().table.CurrentRow, 19);
  Key(w, Qt::Key_Home);
  EXPECT_EQ(w.State().table.CurrentCol, 0);
  EXPECT_EQ(w.State().table.CurrentRow, 19);
  Key(w, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(w.State().table.CurrentRow, 0);
  // Shift+DOWN stretches; at the last row it stops.
  Click(w, 18, 1);
  for (int i = 0; i < 3; ++i) Key(w, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{1, 18, 1, 19}));
  EXPECT_EQ(w.State().table.CurrentRow, 18);
  Key(w, Qt::Key_Right, Qt::ShiftModifier);
  Key(w, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{1, 0, 2, 19}));
  Click(w, 7, 1);
  Key(w, Qt::Key_Down, Qt::ShiftModifier);
  Key(w, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{0, 7, 4, 8}));
  // Ctrl+A selects the table. Ctrl+C, X and V never move it.
  Key(w, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{0, 0, 4, 19}));
  EXPECT_EQ(w.State().table.CurrentRow, 0);
  EXPECT_EQ(w.State().table.Dirty, 0);  // moving rewrites the editors but changes nothing
  for (int key : {Qt::Key_C, Qt::Key_X, Qt::Key_V}) {
    Key(w, key, Qt::ControlModifier);
    EXPECT_EQ(Block(w, 1), (BlockRect{0, 0, 4, 19}));
  }
}

// Letters typed over a cell are its new text, as in a spreadsheet, whatever the clipboard holds:
// only the clipboard's chords copy, cut and paste. ESC brings the old text back.
TEST_F(ZellomEditingTest, TypingOverACellReplacesItsTextAndEscapeBringsItBack) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    MainWindow& w = StartOn(kTable, "EditMode=" + std::to_string(mode) + "\n");
    ui_.clipboard = QStringLiteral("p|q|\r\nr|s|\r\n\r\n");
    Click(w, 1, 1);
    for (int key : {Qt::Key_V, Qt::Key_E, Qt::Key_X}) Key(w, key);
    table::CellLineEdit* editor = mode == 1 ? w.FixedEditor() : w.InPlaceEditor();
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), "vex");
    EXPECT_EQ(Cell(w, 1, 1), "vex");
    EXPECT_EQ(Cell(w, 0, 0), "1");
    EXPECT_EQ(Cell(w, 2, 2), "9");
    EXPECT_EQ(ui_.clipboard, "p|q|\r\nr|s|\r\n\r\n");
    Key(w, Qt::Key_Escape);
    EXPECT_EQ(Cell(w, 1, 1), "5");
    EXPECT_TRUE(w.Grid()->hasFocus());
    // A capital and a blank start an edit too; ENTER keeps what was typed.
    Key(w, Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), 'A', Qt::ShiftModifier);
    Key(w, Qt::Key_Return);
    EXPECT_EQ(Cell(w, 1, 1), " A");
    window_.reset();
  }
}

TEST_F(ZellomEditingTest, TheClipboardTakesItsChordsOnly) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    table::testing::Rows cells;
    QString clipboard;
  };
  const table::testing::Rows kept = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
  const table::testing::Rows pasted = {{"p", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
  const table::testing::Rows cut = {{"", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
  const Case cases[] = {
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, kept, "1|\r\n\r\n"},
      {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, kept, "1|\r\n\r\n"},
      {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, cut, "1|\r\n\r\n"},
      {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, cut, "1|\r\n\r\n"},
      {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, pasted, "p|"},
      {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, pasted, "p|"},
      {"Insert", Qt::Key_Insert, Qt::NoModifier, kept, "p|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& w = StartOn(kTable);
    ui_.clipboard = QStringLiteral("p|");
    Key(w, c.key, c.modifiers);
    EXPECT_EQ(table::testing::CellsOf(w.State().table), c.cells);
    EXPECT_EQ(ui_.clipboard, c.clipboard);
    EXPECT_TRUE(w.Grid()->hasFocus());
    window_.reset();
  }
}

TEST_F(ZellomEditingTest, RightClicksShowTheirMenus) {
  MainWindow& w = StartOn(kTable);
  table::GridView* grid = w.Grid();
  QContextMenuEvent onCell(QContextMenuEvent::Mouse, CellCenter(w, 1, 1),
                           grid->viewport()->mapToGlobal(CellCenter(w, 1, 1)));
  QApplication::sendEvent(grid->viewport(), &onCell);
  EXPECT_EQ(w.LastContextMenu(), w.CellMenu());
  w.LastContextMenu()->close();
  QWidget* header = grid->childAt(grid->CellRect(0, 2).center().x() + grid->frameWidth(),
                                  grid->HeaderHeight() / 2 + grid->frameWidth());
  ASSERT_NE(header, nullptr);
  const QPoint overColumn3(grid->CellRect(0, 2).center().x(), header->height() / 2);
  QContextMenuEvent onHeader(QContextMenuEvent::Mouse, overColumn3,
                             header->mapToGlobal(overColumn3));
  QApplication::sendEvent(header, &onHeader);
  EXPECT_EQ(w.LastContextMenu(), w.HeaderMenu());
  EXPECT_EQ(w.State().selection.HeaderColumn, 2);
  w.LastContextMenu()->close();
  emit w.FixedEditor()->customContextMenuRequested(QPoint(3, 3));
  EXPECT_EQ(w.LastContextMenu(), w.EditorMenu());
  EXPECT_TRUE(w.FixedEditor()->hasFocus());
  w.LastContextMenu()->close();
  QStringList cellTexts;
  for (QAction* a : w.CellMenu()->actions()) cellTexts << a->text();
  EXPECT_EQ(cellTexts, (QStringList{"Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Delete\tDel",
                                    "&Paste\tCtrl+V", "", "F&ormat ...", "F&ill ...", "&Rows ...",
                                    "Co&lumns ...", "", "&Sum Selected Cells"}));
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
  const QColor on = table::ColorFromSetting(w.State().settings.OnColor);
  const QColor off = table::ColorFromSetting(w.State().settings.OffColor);
  const QColor edit = table::ColorFromSetting(w.State().settings.EditColor);
  grid->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(pixel(1, 1), on);
  EXPECT_EQ(pixel(2, 2), QColor(Qt::white));
  // The current cell's frame is black.
  const QImage image = grid->viewport()->grab().toImage();
  EXPECT_EQ(QColor(image.pixel(grid->CellRect(0, 0).left(), grid->CellRect(0, 0).center().y())),
            QColor(Qt::black));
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

// A Ctrl+press adds block 2 and drags it; an arrow key with the button still held cuts the list
// back to one block. The release and a following Shift+arrow must stay inside the list.
TEST_F(ZellomEditingTest, AnArrowDuringACtrlDragKeepsTheBlockIndexesInTheList) {
  MainWindow& w = StartOn(kTable);
  Click(w, 0, 0);
  QTest::mousePress(w.Grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(w, 1, 1));
  EXPECT_EQ(w.State().selection.DragBlock, 2);
  Key(w, Qt::Key_Down);
  ASSERT_EQ(w.State().selection.LastBlock(), 1);
  EXPECT_LE(w.State().selection.DragBlock, 1);
  QTest::mouseRelease(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(w, 2, 1));
  EXPECT_EQ(w.State().selection.ActiveBlock, 1);
  Key(w, Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(w.State().selection.LastBlock(), 1);
  EXPECT_EQ(Block(w, 1), (BlockRect{1, 2, 2, 2}));
  // Ctrl+A during a drag cuts the list too.
  QTest::mousePress(w.Grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(w, 0, 2));
  Key(w, Qt::Key_A, Qt::ControlModifier);
  QTest::mouseRelease(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(w, 0, 2));
  EXPECT_EQ(w.State().selection.ActiveBlock, 1);
  Key(w, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(Block(w, 1), (BlockRect{0, 0, 2, 1}));
}

// Every command that changes which cell is current or what it holds leaves both editors showing
// the current cell, so that an edit never starts from another row's text.
TEST_F(ZellomEditingTest, EditorsShowTheCurrentCellAfterSortCommands) {
  MainWindow& w = StartOn("name,n\r\nBob,2\r\nAnn,1\r\nCid,3\r\n");
  ASSERT_EQ(w.FixedEditor()->text(), "Bob");
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* shown;
  };
  const Case cases[] = {
      {"header click", [&] { ClickHeader(w, 0); }, "Ann"},
      {"unsort", [&] { w.Action(kCmdUnSort)->trigger(); }, "Bob"},
      {"header click again", [&] { ClickHeader(w, 0); }, "Ann"},
      {"sort original data", [&] { w.Action(kCmdSortOriginalData)->trigger(); }, "Ann"},
      {"ascending, then descending",
       [&] {
         ClickHeader(w, 0);
         ClickHeader(w, 0);
       },
       "Cid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_EQ(Cell(w, 0, 0), c.shown);
    EXPECT_EQ(w.FixedEditor()->text(), c.shown);
    EXPECT_EQ(w.InPlaceEditor()->text(), c.shown);
  }
  // An edit now starts from the row's own text.
  Key(w, Qt::Key_F2);
  w.InPlaceEditor()->end(false);
  QTest::keyClicks(w.InPlaceEditor(), "!");
  Key(w, Qt::Key_Return);
  EXPECT_EQ(Cell(w, 0, 0), "Cid!");
  w.Action(kCmdUnSort)->trigger();
  std::vector<std::string> names;
  for (int r = 0; r < 3; ++r) names.push_back(Cell(w, r, 0));
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Cid!"}));
}

// Cells are not cut at the line edit's usual 32,767 characters.
TEST_F(ZellomEditingTest, EditorsHoldAMegabyteCell) {
  std::string big;
  for (int i = 0; big.size() < (1 << 20); ++i) big += std::to_string(i) + ' ';
  MainWindow& w = StartOn("a,b\r\n" + big + ",x\r\n");
  EXPECT_EQ(w.FixedEditor()->text().size(), static_cast<qsizetype>(big.size()));
  Key(w, Qt::Key_F2);
  EXPECT_EQ(w.InPlaceEditor()->text().size(), static_cast<qsizetype>(big.size()));
  w.InPlaceEditor()->end(false);
  Key(w, Qt::Key_Backspace);
  // Compared as a flag: a failure should not print a megabyte.
  EXPECT_EQ(Cell(w, 0, 0).size(), big.size() - 1);
  EXPECT_TRUE(Cell(w, 0, 0) == big.substr(0, big.size() - 1));
  Key(w, Qt::Key_Return);
  EXPECT_TRUE(Cell(w, 0, 0) == big.substr(0, big.size() - 1));
}

// Opening, reloading and an outside-change reload end an open edit first, by the cancel path:
// the editor leaves the new table, and ESC afterwards writes nothing into it.
TEST_F(ZellomEditingTest, EveryLoadEndsARunningEditFirst) {
  const std::string other = File("other.csv", "x,y\r\nnew,1\r\n");
  struct Case {
    const char* name;
    std::function<void(MainWindow&)> load;
    const char* first;  // the new table's first cell
  };
  const Case cases[] = {
      {"open",
       [&](MainWindow& w) {
         ui_.fileAnswers.push_back(QString::fromStdString(other));
         ui_.messageAnswers.push_back(table::MessageAnswer::No);
         Key(w, Qt::Key_O, Qt::ControlModifier);
       },
       "new"},
      {"reload",
       [&](MainWindow& w) {
         table::testing::WriteBytes(w.State().table.FileName, "a,b,c\r\nfresh,2,3\r\n");
         ui_.messageAnswers.push_back(table::MessageAnswer::No);
         w.Action(kCmdReload)->trigger();
       },
       "fresh"},
      {"outside change",
       [&](MainWindow& w) {
         table::testing::WriteBytes(w.State().table.FileName, "a,b,c\r\nchanged,2,3\r\n");
         ui_.messageAnswers.push_back(table::MessageAnswer::Yes);
         w.CheckFileChange();
       },
       "changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& w = StartOn(kTable, "MonitorFile=1\n");
    Key(w, Qt::Key_F2);
    QTest::keyClicks(w.InPlaceEditor(), "typed");
    ASSERT_EQ(Cell(w, 0, 0), "typed");
    c.load(w);
    ASSERT_EQ(Cell(w, 0, 0), c.first);
    EXPECT_FALSE(w.InPlaceEditor()->hasFocus());
    EXPECT_EQ(w.InPlaceEditor()->x(), -1000);
    EXPECT_EQ(w.FixedEditor()->text(), c.first);
    EXPECT_EQ(w.InPlaceEditor()->text(), c.first);
    Key(w, Qt::Key_Escape);
    EXPECT_EQ(Cell(w, 0, 0), c.first);
    EXPECT_EQ(w.State().table.Dirty, 0);
    window_.reset();
  }
}

// The in-place editor moves with its cell when the grid scrolls, and is out of sight while the
// cell is; the edit stays open and its keystrokes still go to its cell.
TEST_F(ZellomEditingTest, TheInPlaceEditorScrollsWithItsCell) {
  std::string bytes = "a,b\r\n";
  for (int r = 0; r < 200; ++r) bytes += std::to_string(r) + ",x\r\n";
  MainWindow& w = StartOn(bytes);
  Click(w, 5, 0);
  Key(w, Qt::Key_F2);
  ASSERT_TRUE(w.InPlaceEditor()->hasFocus());
  EXPECT_EQ(w.InPlaceEditor()->geometry(), InPlaceEditorOverCell(w, 5, 0));
  Wheel(w, 1);
  ASSERT_GT(w.Grid()->TopRow(), 0);
  ASSERT_LT(w.Grid()->TopRow(), 5);
  EXPECT_EQ(w.InPlaceEditor()->geometry(), InPlaceEditorOverCell(w, 5, 0));
  Wheel(w, 10);
  ASSERT_GT(w.Grid()->TopRow(), 5);
  EXPECT_FALSE(w.InPlaceEditor()->geometry().intersects(w.Grid()->geometry()));
  EXPECT_TRUE(w.InPlaceEditor()->hasFocus());
  w.InPlaceEditor()->end(false);
  QTest::keyClicks(w.InPlaceEditor(), "!");
  EXPECT_EQ(Cell(w, 5, 0), "5!");
  Wheel(w, -11);
  EXPECT_EQ(w.Grid()->TopRow(), 0);
  EXPECT_EQ(w.InPlaceEditor()->geometry(), InPlaceEditorOverCell(w, 5, 0));
  Key(w, Qt::Key_Return);
  EXPECT_EQ(w.InPlaceEditor()->x(), -1000);
  Wheel(w, 1);  // a finished edit stays parked
  EXPECT_EQ(w.InPlaceEditor()->x(), -1000);
}

// A character a Windows-1252 table cannot hold is refused where it is typed or pasted, with a
// beep and a status text naming it; what the code page holds, its five undefined bytes
// included, goes in.
TEST_F(ZellomEditingTest, CharactersTheCodePageCannotHoldAreRefused) {
  MainWindow& w = StartOn("a,b\r\ncaf\xE9,\x81x\r\n");
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Windows1252);
  Key(w, Qt::Key_F2);
  table::CellLineEdit* editor = w.InPlaceEditor();
  editor->end(false);
  TypeText(editor, QString::fromUtf8("\u017B"));
  EXPECT_EQ(Cell(w, 0, 0), "caf\xE9");
  EXPECT_EQ(editor->text(), QString::fromUtf8("caf\u00E9"));
  EXPECT_EQ(w.FixedEditor()->text(), QString::fromUtf8("caf\u00E9"));
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_TRUE(w.StatusText(3).contains(QString::fromUtf8("\u017B")))
      << w.StatusText(3).toStdString();
  TypeText(editor, QString::fromUtf8("\u20AC"));
  EXPECT_EQ(Cell(w, 0, 0), "caf\xE9\x80");
  EXPECT_EQ(ui_.beeps, 1);
  // A paste with one such character is refused whole.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\u4E2Dy"));
  emit editor->customContextMenuRequested(QPoint(3, 3));
  w.LastContextMenu()->close();
  MenuAction(w.EditorMenu(), kCmdEditorPaste)->trigger();
  EXPECT_EQ(Cell(w, 0, 0), "caf\xE9\x80");
  EXPECT_EQ(ui_.beeps, 2);
  EXPECT_TRUE(w.StatusText(3).contains(QString::fromUtf8("\u4E2D")));
  QGuiApplication::clipboard()->setText(QStringLiteral("ok"));
  MenuAction(w.EditorMenu(), kCmdEditorPaste)->trigger();
  EXPECT_EQ(Cell(w, 0, 0), "caf\xE9\x80ok");
  Key(w, Qt::Key_Return);
  // An undefined byte comes back unchanged.
  Key(w, Qt::Key_Right);
  Key(w, Qt::Key_F2);
  editor->end(false);
  QTest::keyClicks(editor, "y");
  EXPECT_EQ(Cell(w, 0, 1), "\x81xy");
  EXPECT_EQ(ui_.beeps, 2);
  Key(w, Qt::Key_Return);
}

// Save As in UTF-8 makes a Windows-1252 table a UTF-8 table: the file is written in UTF-8, the
// cells show what they showed, and a character the table refused before goes in.
TEST_F(ZellomEditingTest, SaveAsUtf8LetsAWindows1252TableTakeEveryCharacter) {
  MainWindow& w = StartOn("a,b\r\ncaf\xE9,x\r\n");
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Windows1252);
  Key(w, Qt::Key_F2);
  table::CellLineEdit* editor = w.InPlaceEditor();
  editor->end(false);
  TypeText(editor, QString::fromUtf8("\u017B"));
  EXPECT_EQ(Cell(w, 0, 0), "caf\xE9");
  EXPECT_EQ(ui_.beeps, 1);
  Key(w, Qt::Key_Return);

  const std::string copy = folder_.File("copy.csv");
  ui_.fileAnswers.push_back(QString::fromStdString(copy));
  ui_.itemAnswers.push_back(1);
  Key(w, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(ui_.offeredItems.size(), 1u);
  EXPECT_EQ(ui_.offeredItems[0], (QStringList{QString::fromUtf8("Windows-1252 (the table's own)"),
                                              QString::fromUtf8("UTF-8 (holds every character)")}));
  EXPECT_EQ(table::testing::ReadBytes(copy), "a,b\r\ncaf\xC3\xA9,x\r\n");
  EXPECT_EQ(w.State().table.CodePage, table::AnsiCodePage::Utf8);
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(w.FixedEditor()->text(), QString::fromUtf8("caf\u00E9"));

  Key(w, Qt::Key_F2);
  editor->end(false);
  TypeText(editor, QString::fromUtf8("\u017B"));
  EXPECT_EQ(Cell(w, 0, 0), "caf\xC3\xA9\xC5\xBB");
  EXPECT_EQ(ui_.beeps, 1);
  Key(w, Qt::Key_Return);
  Key(w, Qt::Key_S, Qt::ControlModifier);
  // A UTF-8 table has nothing to choose.
  EXPECT_EQ(ui_.offeredItems.size(), 1u);
}

// A Save As in UTF-8 during an edit: ESC afterwards puts back the cell's text as it was, in
// the table's new code page.
// A command ends a running edit first, keeping what was typed: a Save As writes it, a setting
// that moves the grid leaves no editor over another cell, and ESC afterwards takes nothing
// back.
TEST_F(ZellomEditingTest, ACommandDuringAnEditEndsItKeepingWhatWasTyped) {
  MainWindow& w = StartOn("a,b\r\ncaf\xE9,x\r\n");
  Key(w, Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "new");
  ASSERT_EQ(Cell(w, 0, 0), "new");
  const std::string copy = folder_.File("copy.csv");
  ui_.fileAnswers.push_back(QString::fromStdString(copy));
  ui_.itemAnswers.push_back(1);
  Key(w, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Utf8);
  EXPECT_EQ(table::testing::ReadBytes(copy), "a,b\r\nnew,x\r\n");
  EXPECT_TRUE(w.Grid()->hasFocus());
  EXPECT_EQ(w.InPlaceEditor()->x(), -1000);
  Key(w, Qt::Key_Escape);
  EXPECT_EQ(Cell(w, 0, 0), "new");

  Key(w, Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "other");
  w.Action(kCmdFixedAbove)->trigger();
  EXPECT_EQ(w.InPlaceEditor()->x(), -1000);
  Key(w, Qt::Key_Escape);
  EXPECT_EQ(Cell(w, 0, 0), "other");
  EXPECT_EQ(w.FixedEditor()->text(), QStringLiteral("other"));
}

// A Save As in UTF-8 converts the table, and the conversion is a step of its own: undone, the
// table is Windows-1252 again, changed against the file just written, and the Delete before
// it is undone in that code page.
TEST_F(ZellomEditingTest, UndoAfterASaveAsUtf8UndoesTheConversionFirst) {
  MainWindow& w = StartOn("a,b\r\ncaf\xE9,x\r\nna\xEFve,y\r\n");
  Key(w, Qt::Key_Delete);
  ASSERT_EQ(Cell(w, 0, 0), "");
  ui_.fileAnswers.push_back(QString::fromStdString(folder_.File("copy.csv")));
  ui_.itemAnswers.push_back(1);
  Key(w, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Utf8);
  ASSERT_EQ(Cell(w, 1, 0), "na\xC3\xAFve");
  Key(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.State().table.CodePage, table::AnsiCodePage::Windows1252);
  EXPECT_EQ(Cell(w, 1, 0), "na\xEFve");
  EXPECT_EQ(w.State().table.Dirty, 1);
  Key(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Cell(w, 0, 0), "caf\xE9");
}

// A keystroke whose text the store cannot take for want of memory is refused like a character
// the code page cannot hold: a beep, a status text, and the cell, the grid and both editors
// keep the text stored before it.
TEST_F(ZellomEditingTest, AKeystrokeTheStoreCannotTakeIsRefused) {
  MainWindow& w = StartOn("a,b\r\nold,x\r\n");
  Key(w, Qt::Key_F2);
  table::CellLineEdit* editor = w.InPlaceEditor();
  editor->end(false);
  // The cells are still the file's bytes: the first keystroke must grow the edit arena.
  table::ByteBuffer::FailAllocationForTesting(0);
  TypeText(editor, QStringLiteral("1"));
  const bool pending = table::ByteBuffer::AllocationFailurePendingForTesting();
  table::ByteBuffer::FailAllocationForTesting(-1);
  EXPECT_FALSE(pending);
  EXPECT_EQ(Cell(w, 0, 0), "old");
  EXPECT_EQ(editor->text(), QStringLiteral("old"));
  EXPECT_EQ(w.FixedEditor()->text(), QStringLiteral("old"));
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(table::window_texts::kCellTextNotStored));
  // The edit goes on from the stored text.
  TypeText(editor, QStringLiteral("2"));
  EXPECT_EQ(Cell(w, 0, 0), "old2");
  EXPECT_EQ(editor->text(), QStringLiteral("old2"));
  EXPECT_EQ(w.FixedEditor()->text(), QStringLiteral("old2"));
  EXPECT_EQ(ui_.beeps, 1);
}

// The editor menu's "Delete" removes the selected text only.
TEST_F(ZellomEditingTest, EditorMenuDeleteRemovesOnlyTheSelection) {
  MainWindow& w = StartOn("a\r\nhello\r\n");
  QTest::mouseClick(w.FixedEditor(), Qt::LeftButton);
  ASSERT_TRUE(w.FixedEditor()->hasFocus());
  w.FixedEditor()->setCursorPosition(1);
  emit w.FixedEditor()->customContextMenuRequested(QPoint(3, 3));
  w.LastContextMenu()->close();
  MenuAction(w.EditorMenu(), kCmdEditorDelete)->trigger();
  EXPECT_EQ(w.FixedEditor()->text(), "hello");
  EXPECT_EQ(Cell(w, 0, 0), "hello");
  w.FixedEditor()->setSelection(1, 3);
  MenuAction(w.EditorMenu(), kCmdEditorDelete)->trigger();
  EXPECT_EQ(w.FixedEditor()->text(), "ho");
  EXPECT_EQ(w.InPlaceEditor()->text(), "ho");
  EXPECT_EQ(Cell(w, 0, 0), "ho");
}

// Each accelerator reaches its command wherever the focus is: the editors' own bindings (Ctrl+Z
// as the line edit's undo, for one) do not take the key first.
TEST_F(ZellomEditingTest, EveryAcceleratorReachesItsCommandFromEveryFocus) {
  struct Accelerator {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Accelerator keys[] = {
      {Qt::Key_D, ctrl, kCmdEnterDown},     {Qt::Key_E, ctrl, kCmdBeginEdit},
      {Qt::Key_F, ctrl, kCmdSearch},        {Qt::Key_G, ctrl, kCmdGoToCell},
      {Qt::Key_I, ctrl, kCmdInPlaceEdit},   {Qt::Key_K, ctrl, kCmdKillEdit},
      {Qt::Key_O, ctrl, kCmdOpen},          {Qt::Key_P, ctrl, kCmdPrint},
      {Qt::Key_R, ctrl, kCmdEditRecord},    {Qt::Key_S, ctrl, kCmdSaveAs},
      {Qt::Key_T, ctrl, kCmdFitColumnsToo}, {Qt::Key_W, ctrl, kCmdFitColumns},
      {Qt::Key_Z, ctrl, kCmdUndo},          {Qt::Key_F1, {}, kCmdOnlineHelp},
      {Qt::Key_F2, {}, kCmdBeginEdit},      {Qt::Key_F3, {}, kCmdSearch},
      {Qt::Key_Return, {}, kCmdOk},         {Qt::Key_Escape, {}, kCmdCancel},
  };
  enum class Focus { Grid, Fixed, InPlace };
  MainWindow& w = StartOn(kTable);
  for (Focus focus : {Focus::Grid, Focus::Fixed, Focus::InPlace}) {
    for (const Accelerator& a : keys) {
      SCOPED_TRACE(testing::Message()
                   << "focus " << static_cast<int>(focus) << ", key "
                   << QKeySequence(a.modifiers | a.key).toString().toStdString());
      w.Dispatch(kCmdCancel);
      w.Grid()->setFocus();
      QWidget* expected = w.Grid();
      if (focus == Focus::Fixed) {
        QTest::mouseClick(w.FixedEditor(), Qt::LeftButton);
        expected = w.FixedEditor()->Shown();
      } else if (focus == Focus::InPlace) {
        Key(w, Qt::Key_I, ctrl);
        expected = w.InPlaceEditor()->Shown();
      }
      ASSERT_EQ(QApplication::focusWidget(), expected);
      const int before = w.DispatchCount();
      if (a.command == kCmdEditRecord) {
        WhenRecordDialogOpens([](table::RecordDialog& d) { d.reject(); });
      }
      // The find dialog waits until it is closed; it is closed as soon as it shows.
      if (a.command == kCmdSearch) {
        QTimer::singleShot(0, &w, [&w] {
          if (table::FindDialog* d = w.FindDialogWidget()) d->reject();
        });
      }
      Key(w, a.key, a.modifiers);
      // The window is active again once the dialog has gone.
      if (a.command == kCmdEditRecord || a.command == kCmdSearch) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
      }
      EXPECT_EQ(w.DispatchCount(), before + 1);
      EXPECT_EQ(w.LastCommand(), a.command);
    }
  }
  // The editor's own undo never sees Ctrl+Z: the window's ends the edit and takes all of it
  // back, in the cell and in both editors.
  w.Dispatch(kCmdCancel);
  w.Grid()->setFocus();
  const std::string before = Cell(w, 0, 0);
  Key(w, Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "xy");
  ASSERT_EQ(Cell(w, 0, 0), "xy");
  Key(w, Qt::Key_Z, ctrl);
  EXPECT_EQ(Cell(w, 0, 0), before);
  EXPECT_EQ(w.InPlaceEditor()->text().toStdString(), before);
  EXPECT_EQ(w.FixedEditor()->text().toStdString(), before);
  EXPECT_EQ(w.StatusText(3), "Undone: Typing");
}

// Each keystroke stores the cell anew; the store must grow with the text, not with keystrokes
// times text.
TEST_F(ZellomEditingTest, TypingIntoALongCellGrowsTheStoreWithTheText) {
  const std::string big(100'000, 'x');
  MainWindow& w = StartOn("a,b\r\n" + big + ",short\r\n");
  const size_t before = w.State().table.D.ArenaSize();
  Key(w, Qt::Key_F2);
  w.InPlaceEditor()->end(false);
  const int typed = 100;
  QTest::keyClicks(w.InPlaceEditor(), QString(typed, QChar('y')));
  ASSERT_TRUE(Cell(w, 0, 0) == big + std::string(typed, 'y'));
  EXPECT_LT(w.State().table.D.ArenaSize() - before, 3 * (big.size() + typed));
  Key(w, Qt::Key_Return);
  // Another cell's edit, then this one's again, keep both texts whole.
  Key(w, Qt::Key_Right);
  Key(w, Qt::Key_F2);
  w.InPlaceEditor()->end(false);
  QTest::keyClicks(w.InPlaceEditor(), "er");
  Key(w, Qt::Key_Return);
  Key(w, Qt::Key_Left);
  Key(w, Qt::Key_F2);
  w.InPlaceEditor()->end(false);
  QTest::keyClicks(w.InPlaceEditor(), "z");
  Key(w, Qt::Key_Escape);
  EXPECT_TRUE(Cell(w, 0, 0) == big + std::string(typed, 'y'));
  EXPECT_EQ(Cell(w, 0, 1), "shorter");
}

// A cell past the line edit's comfortable length is edited in the long editor, in place and in
// the fixed editor alike: every keystroke, cursor move and deletion lands in the cell as it does
// in a short one, the other editor follows, ESC puts the old text back and ENTER keeps the new.
TEST_F(ZellomEditingTest, ALongCellIsEditedInTheLongEditorWithEveryKeyOfAShortOne) {
  const std::string big(120'000, 'x');
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed editor" : "in-place editor");
    MainWindow& w = StartOn("a,b\r\n" + big + ",short\r\n");
    table::CellLineEdit* editor = fixed ? w.FixedEditor() : w.InPlaceEditor();
    table::CellLineEdit* other = fixed ? w.InPlaceEditor() : w.FixedEditor();
    if (fixed) {
      QTest::mouseClick(editor, Qt::LeftButton);
    } else {
      Key(w, Qt::Key_F2);
    }
    ASSERT_TRUE(editor->hasFocus());
    ASSERT_TRUE(editor->ShowsLong());
    EXPECT_EQ(QApplication::focusWidget(), editor->Long());
    Key(w, Qt::Key_End);
    QTest::keyClicks(editor, "yz");
    EXPECT_TRUE(Cell(w, 0, 0) == big + "yz");
    EXPECT_EQ(other->text().size(), static_cast<qsizetype>(big.size() + 2));
    EXPECT_EQ(w.State().table.Dirty, 1);
    // Only the end of the text is laid out.
    EXPECT_GT(editor->Long()->FirstShown(), static_cast<qsizetype>(big.size() / 2));
    // Left, a shifted Left and a typed letter replace the "y"; Backspace takes the "x" before.
    Key(w, Qt::Key_Left);
    Key(w, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(editor, "Q");
    EXPECT_TRUE(Cell(w, 0, 0) == big + "Qz");
    Key(w, Qt::Key_Left);
    Key(w, Qt::Key_Backspace);
    EXPECT_TRUE(Cell(w, 0, 0) == big.substr(1) + "Qz");
    // Home, then Delete and a letter at the start; End and Shift+Home select it all.
    Key(w, Qt::Key_Home);
    EXPECT_EQ(editor->cursorPosition(), 0);
    EXPECT_EQ(editor->Long()->FirstShown(), 0);
    Key(w, Qt::Key_Delete);
    QTest::keyClicks(editor, "A");
    EXPECT_TRUE(Cell(w, 0, 0) == "A" + big.substr(2) + "Qz");
    Key(w, Qt::Key_End);
    Key(w, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(editor->selectedText().size(), static_cast<qsizetype>(big.size() + 1));
    // ESC puts the old text back everywhere.
    Key(w, Qt::Key_Escape);
    EXPECT_TRUE(w.Grid()->hasFocus());
    EXPECT_TRUE(Cell(w, 0, 0) == big);
    EXPECT_EQ(editor->text().size(), static_cast<qsizetype>(big.size()));
    EXPECT_EQ(other->text().size(), static_cast<qsizetype>(big.size()));
    // A new edit that ENTER ends keeps what was typed; the short cell beside is a line edit's.
    if (fixed) {
      QTest::mouseClick(editor, Qt::LeftButton);
    } else {
      Key(w, Qt::Key_F2);
    }
    ASSERT_TRUE(editor->hasFocus());
    editor->end(false);
    QTest::keyClicks(editor, "!");
    Key(w, Qt::Key_Return);
    EXPECT_TRUE(w.Grid()->hasFocus());
    EXPECT_TRUE(Cell(w, 0, 0) == big + "!");
    Key(w, Qt::Key_Right);
    EXPECT_FALSE(editor->ShowsLong());
    EXPECT_EQ(editor->text(), "short");
    window_.reset();
  }
}

// Typing over a long cell replaces its text, a character the table's code page cannot hold is
// refused with a beep and the status text, and the clipboard's chords and the editor menu work
// inside the editor.
TEST_F(ZellomEditingTest, ALongCellRefusesWhatItsCodePageCannotHoldAndTakesPastes) {
  const std::string big = "caf\xE9" + std::string(20'000, 'x');
  MainWindow& w = StartOn("a,b\r\n" + big + ",x\r\n");
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Windows1252);
  Key(w, Qt::Key_F2);
  table::CellLineEdit* editor = w.InPlaceEditor();
  ASSERT_TRUE(editor->ShowsLong());
  Key(w, Qt::Key_End);
  TypeText(editor, QString::fromUtf8("\u017B"));
  EXPECT_TRUE(Cell(w, 0, 0) == big);
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_TRUE(w.StatusText(3).contains(QString::fromUtf8("\u017B")))
      << w.StatusText(3).toStdString();
  TypeText(editor, QString::fromUtf8("\u20AC"));
  EXPECT_TRUE(Cell(w, 0, 0) == big + "\x80");
  // An input method's commit goes in, or is refused, the same way.
  for (const char* composed : {"\u00E8", "\u0141"}) {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(composed));
    QApplication::sendEvent(editor, &commit);
  }
  EXPECT_TRUE(Cell(w, 0, 0) == big + "\x80\xE8");
  EXPECT_EQ(ui_.beeps, 2);
  Key(w, Qt::Key_Backspace);
  EXPECT_TRUE(Cell(w, 0, 0) == big + "\x80");
  // Ctrl+C copies what Shift+Right selected, and Ctrl+V puts it at the end.
  Key(w, Qt::Key_Home);
  Key(w, Qt::Key_Right, Qt::ShiftModifier);
  Key(w, Qt::Key_Right, Qt::ShiftModifier);
  Key(w, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ca");
  Key(w, Qt::Key_End);
  Key(w, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(Cell(w, 0, 0) == big + "\x80" + "ca");
  // A paste with a character the code page cannot hold is refused whole.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\u4E2Dy"));
  Key(w, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(Cell(w, 0, 0) == big + "\x80" + "ca");
  EXPECT_EQ(ui_.beeps, 3);
  // The editor menu's Cut and Delete take the selection, from the long editor too.
  Key(w, Qt::Key_Left, Qt::ShiftModifier);
  Key(w, Qt::Key_Left, Qt::ShiftModifier);
  emit editor->Long()->customContextMenuRequested(QPoint(3, 3));
  ASSERT_EQ(w.LastContextMenu(), w.EditorMenu());
  w.LastContextMenu()->close();
  MenuAction(w.EditorMenu(), kCmdEditorCut)->trigger();
  EXPECT_TRUE(Cell(w, 0, 0) == big + "\x80");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ca");
  Key(w, Qt::Key_Left, Qt::ShiftModifier);
  MenuAction(w.EditorMenu(), kCmdEditorDelete)->trigger();
  EXPECT_TRUE(Cell(w, 0, 0) == big);
  // Typing over the whole text, as a new edit begins with it selected, replaces it.
  Key(w, Qt::Key_Return);
  Key(w, Qt::Key_F2);
  QTest::keyClicks(editor, "n");
  EXPECT_EQ(Cell(w, 0, 0), "n");
  Key(w, Qt::Key_Escape);
  EXPECT_TRUE(Cell(w, 0, 0) == big);
}

}  // namespace
}  // namespace zellom
