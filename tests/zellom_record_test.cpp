// The Edit Record dialog from Zellom's real window: its entry points and what it leaves in the
// table, the grid and the editors.

#include <QPlainTextEdit>
#include <QPushButton>

#include "core/messages.h"
#include "zellom/commands/commands.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

// Opens the Edit Record dialog by key, mouse and command, acts inside it, then checks the cells,
// the change flag and, in places, the focus and editor texts. The dialog runs a modal loop, so
// each test registers its action with WhenRecordDialogOpens before the step that opens the dialog.
// That step returns only once the action has closed it, so results captured by reference can be
// read right after.
class ZellomRecordTest : public ZellomWindowTest {
 protected:
  // Each line in `settings` needs its own newline, as the text is appended to the ini as it is.
  MainWindow& StartOn(const std::string& bytes, const std::string& settings = "") {
    MainWindow& w = Start("FileName=" + File("t.csv", bytes) + "\n" + settings);
    w.resize(800, 600);
    QApplication::processEvents();
    w.Grid()->setFocus();
    return w;
  }
  // `row` and `col` count from 0, and `row` is the displayed row, mapped through DX.
  std::string Cell(MainWindow& w, int row, int col) {
    return std::string(table::DisplayCell(w.State().table, row, col));
  }
  // Goes to whichever widget has the focus, so the grid must hold it before a grid key is sent.
  void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), m);
  }

  const std::string kTable = "a,b,c\r\n1,2,3\r\n4,5,6\r\n";
};

TEST_F(ZellomRecordTest, CtrlROpensTheCurrentRowAndSavesWhatWasTyped) {
  MainWindow& w = StartOn(kTable);
  // From the first cell to row 1, column 1, which holds "5".
  Key(Qt::Key_Down);
  Key(Qt::Key_Right);
  bool opened = false;
  int32_t field = 0;
  WhenRecordDialogOpens(
      [&field](table::RecordDialog& d) {
        field = d.SelectedField();
        QTest::keyClick(d.ValueBox(), Qt::Key_End);
        QTest::keyClicks(d.ValueBox(), "x");
        QTest::keyClick(d.ValueBox(), Qt::Key_Return);
        QTest::keyClicks(d.ValueBox(), "y");
        QTest::mouseClick(d.Button(table::RecordButton::ExitSave), Qt::LeftButton);
      },
      &opened);
  Key(Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(opened);
  // Fields count from 1, so grid column 1 is field 2.
  EXPECT_EQ(field, 2);
  EXPECT_EQ(Cell(w, 1, 1), "5x\ny");
  EXPECT_EQ(Cell(w, 1, 0), "4");
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_TRUE(QTest::qWaitFor([&w] { return w.Grid()->hasFocus(); }));
  // The grid shows the first line of a cell with several, then " ...".
  EXPECT_EQ(w.Grid()->DisplayText(1, 1), "5x ...");
  EXPECT_EQ(w.FixedEditor()->text(), w.InPlaceEditor()->text());
  EXPECT_TRUE(w.FixedEditor()->text().startsWith("5x"));
}

// Ctrl+R ends an in-place edit first, keeping what was typed: the editor no longer lies over
// the cell, and ESC afterwards takes back neither the typing nor what the dialog saved.
TEST_F(ZellomRecordTest, CtrlRDuringAnInPlaceEditEndsTheEditFirst) {
  MainWindow& w = StartOn(kTable);
  Key(Qt::Key_I, Qt::ControlModifier);
  ASSERT_TRUE(w.InPlaceEditor()->hasFocus());
  QTest::keyClicks(w.InPlaceEditor(), "q");
  bool opened = false;
  WhenRecordDialogOpens(
      [](table::RecordDialog& d) {
        QTest::keyClick(d.ValueBox(), Qt::Key_End);
        QTest::keyClicks(d.ValueBox(), "x");
        QTest::mouseClick(d.Button(table::RecordButton::ExitSave), Qt::LeftButton);
      },
      &opened);
  Key(Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(opened);
  EXPECT_EQ(Cell(w, 0, 0), "qx");
  // Back into the window where the editor was drawn, then ESC.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const QPoint cell = w.Grid()->viewport()->mapTo(&w, w.Grid()->CellRect(0, 0).center());
  QWidget* under = w.childAt(cell);
  ASSERT_NE(under, nullptr);
  QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(&w, cell));
  Key(Qt::Key_Escape);
  EXPECT_EQ(Cell(w, 0, 0), "qx");
}

// The outside-change check waits while a command runs, here the record dialog over a row of
// the table, and comes once the dialog is closed.
TEST_F(ZellomRecordTest, TheFileCheckWaitsUntilTheRecordDialogIsClosed) {
  const std::string file = File("t.csv", kTable);
  MainWindow& w = Start("FileName=" + file + "\nMonitorFile=1\n");
  w.Grid()->setFocus();
  bool opened = false;
  size_t shownInside = 1;
  WhenRecordDialogOpens(
      [&](table::RecordDialog& d) {
        table::testing::WriteBytes(file, "a,b,c\r\n9,9,9\r\n");
        w.CheckFileChange();
        shownInside = ui_.Messages().size();
        QTest::mouseClick(d.Button(table::RecordButton::ExitNoSave), Qt::LeftButton);
      },
      &opened);
  Key(Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(opened);
  EXPECT_EQ(shownInside, 0u);
  ui_.messageAnswers.push_back(table::MessageAnswer::No);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !ui_.Messages().empty(); }));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, table::document_texts::kReload);
  EXPECT_EQ(Cell(w, 0, 0), "1");
}

// In the dialog mode every way into an edit opens the dialog instead.
TEST_F(ZellomRecordTest, TheDialogModeOpensItFromEveryEditEntry) {
  struct Entry {
    const char* name;
    std::function<void(MainWindow&)> press;
  };
  const Entry entries[] = {
      {"F2", [this](MainWindow&) { Key(Qt::Key_F2); }},
      {"Ctrl+E", [this](MainWindow&) { Key(Qt::Key_E, Qt::ControlModifier); }},
      {"ENTER", [this](MainWindow&) { Key(Qt::Key_Return); }},
      {"double-click",
       [](MainWindow& w) {
         QTest::mouseDClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                            w.Grid()->CellRect(0, 2).center());
       }},
  };
  MainWindow& w = StartOn(kTable, "EditMode=2\nEnterDown=0\n");
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    // Key needs a focus widget, and there is none while no window of the program is active.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Grid()->setFocus();
    bool opened = false;
    WhenRecordDialogOpens([](table::RecordDialog& d) { d.reject(); }, &opened);
    e.press(w);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(w.InPlaceEditor()->hasFocus());
    EXPECT_EQ(w.State().table.Dirty, 0);
  }
}

// The dialog edits the row the grid shows, through the row order.
TEST_F(ZellomRecordTest, ASortedTableEditsTheDisplayedRow) {
  MainWindow& w = StartOn("n\r\nb\r\na\r\n");
  // Displayed row 0 reads DX[1] = 2, the stored row "a"; displayed row 1 reads DX[2] = 1, "b".
  w.State().table.DX = {0, 2, 1};
  w.Grid()->RedrawAll();
  WhenRecordDialogOpens([](table::RecordDialog& d) {
    d.ValueBox()->selectAll();
    QTest::keyClicks(d.ValueBox(), "first");
    QTest::keyClick(d.ValueBox(), Qt::Key_Escape);  // keeps what was typed
  });
  w.Dispatch(kCmdEditRecord);
  EXPECT_EQ(Cell(w, 0, 0), "first");
  // D.Cell takes column then row, from 1, in stored order: the first stored row must stay
  // untouched.
  EXPECT_EQ(std::string(w.State().table.D.Cell(1, 1)), "b");
}

}  // namespace
}  // namespace zellom
