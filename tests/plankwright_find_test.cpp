// Plankwright's "Find" on the real window: Ctrl+F, F3 and the menu open it, and its buttons and
// keys search whole records in the displayed order.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "grid/rules/window_texts.h"
#include "grid/widgets/find_dialog.h"
#include "plankwright/rules/commands.h"
#include "plankwright_fixture.h"

namespace plankwright {
namespace {

const QString kToEnd = QString::fromUtf8(table::window_texts::kNotFoundToEnd);
const QString kToBeginning = QString::fromUtf8(table::window_texts::kNotFoundToBeginning);

void WaitUntilActive(QWidget* w) {
  for (int i = 0; i < 200 && QApplication::activeWindow() != w; ++i) QTest::qWait(10);
}

class PlankwrightFindTest : public PlankwrightWindowTest {
 protected:
  // Runs `open` on the window, which returns only once the dialog it opens is gone, and `use`
  // on that dialog meanwhile; then ESC closes it.
  void WithDialog(MainWindow& w, const std::function<void()>& open,
                  const std::function<void(table::FindDialog&)>& use) {
    // Shortcuts reach only the active window; waiting for it here runs no event after `open`.
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Grid()->setFocus();
    bool ran = false;
    QTimer::singleShot(0, &w, [&] {
      table::FindDialog* d = w.FindDialogWidget();
      ASSERT_NE(d, nullptr);
      ran = true;
      // Keys reach the dialog, not the main window's shortcuts, once it is the active window.
      WaitUntilActive(d);
      EXPECT_EQ(QApplication::activeWindow(), d);
      use(*d);
      QTest::keyClick(d, Qt::Key_Escape);
      if (d->isVisible()) {
        ADD_FAILURE() << "ESC left the dialog open";
        d->reject();
      }
    });
    open();
    EXPECT_TRUE(ran);
    EXPECT_EQ(w.FindDialogWidget(), nullptr);
    WaitUntilActive(&w);
  }

  void WithDialog(MainWindow& w, const std::function<void(table::FindDialog&)>& use) {
    WithDialog(
        w, [&] { QTest::keyClick(w.Grid(), Qt::Key_F3); }, use);
  }

  // The texts of the messages shown since the last call.
  std::vector<QString> NewMessages() {
    std::vector<QString> texts;
    const std::vector<table::MessageBoxRequest> shown = ui_.Messages();
    for (size_t i = seen_; i < shown.size(); ++i) {
      const table::MessageBoxRequest& m = shown[i];
      EXPECT_EQ(m.caption, QStringLiteral("Find Text"));
      EXPECT_EQ(m.style, table::kIconExclamation | table::kTaskModal);
      texts.push_back(m.text);
    }
    seen_ = shown.size();
    return texts;
  }

  static int32_t Current(MainWindow& w) { return w.State().table.CurrentRow; }

  size_t seen_ = 0;
};

TEST_F(PlankwrightFindTest, CtrlFF3AndTheMenuOpenTheFindDialog) {
  MainWindow& w = StartOn("t.csv", "N\r\n1\r\n");
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"Ctrl+F", [&] { QTest::keyClick(w.Grid(), Qt::Key_F, Qt::ControlModifier); }},
      {"F3", [&] { QTest::keyClick(w.Grid(), Qt::Key_F3); }},
      {"menu", [&] { Choose(w, kCmdFind); }},
  };
  const int beeps = ui_.beeps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WithDialog(w, c.open, [&](table::FindDialog& d) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Find"));
      EXPECT_EQ(d.parentWidget(), &w);
      EXPECT_EQ(d.FindBox()->objectName(), QStringLiteral("find5001"));
      EXPECT_EQ(d.ReplaceButton(), nullptr);
      EXPECT_TRUE(d.FindBox()->hasFocus());
    });
    // On close the grid has the keyboard focus again.
    EXPECT_TRUE(w.Grid()->hasFocus());
  }
  EXPECT_EQ(ui_.beeps, beeps);
}

TEST_F(PlankwrightFindTest, TheCommandAgainBringsUpTheOpenDialog) {
  MainWindow& w = StartOn("t.csv", "N\r\n1\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    Key(w, Qt::Key_F);
    EXPECT_EQ(w.findChildren<table::FindDialog*>().size(), 1u);
    WaitUntilActive(&d);
    EXPECT_EQ(QApplication::activeWindow(), &d);
  });
}

// Display order is the sort's: storage rows "1,c", "x,b", "3,a" show as "3,a", "x,b", "1,c".
TEST_F(PlankwrightFindTest, FindSelectsTheMatchingRecordInDisplayedOrder) {
  MainWindow& w = StartOn("t.csv", "N,L\r\n1,c\r\nx,b\r\n3,a\r\n");
  QWidget* header = w.Grid()->HeaderWidget();
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                    QPoint(w.Grid()->CellRect(0, 1).center().x(), header->height() / 2));
  ASSERT_EQ(w.State().table.DX, (std::vector<int32_t>{0, 3, 2, 1}));
  Key(w, Qt::Key_Home, Qt::NoModifier);
  ASSERT_EQ(Current(w), 0);
  WithDialog(w, [&](table::FindDialog& d) {
    // Column N matches too: a record matches through any of its fields.
    QTest::keyClicks(d.FindBox(), "1");
    QTest::keyClick(d.FindBox(), Qt::Key_Return);
    EXPECT_EQ(Current(w), 2);
    EXPECT_EQ(w.StatusText(1), QStringLiteral("  Row: 3 of 3"));
    // Forward from the last row.
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(NewMessages(), std::vector<QString>{kToEnd});
    EXPECT_EQ(Current(w), 2);
    d.FindBox()->setText(QStringLiteral("X"));
    QTest::mouseClick(d.PrevButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), 1);
    EXPECT_EQ(table::DisplayCell(w.State().table, 1, 0), "x");
    // Case-sensitive, "X" is nowhere before row 1; ENTER keeps the direction of the last button.
    QTest::mouseClick(d.CaseBox(), Qt::LeftButton);
    QTest::keyClick(d.FindBox(), Qt::Key_Return);
    EXPECT_EQ(NewMessages(), std::vector<QString>{kToBeginning});
    EXPECT_EQ(Current(w), 1);
  });
  EXPECT_EQ(w.State().sort.CaseSensitive, 1);
  EXPECT_TRUE(w.Grid()->hasFocus());
}

// "In selection" is the selected record: Count and Replace All there take its fields only, and
// without the box every record's.
TEST_F(PlankwrightFindTest, InSelectionIsTheSelectedRecordForCountAndReplaceAll) {
  MainWindow& w = StartOn("t.csv", "N,L\r\nab,abc\r\nab x,b\r\nzab,ab\r\n");
  Key(w, Qt::Key_Home, Qt::NoModifier);
  Key(w, Qt::Key_Down, Qt::NoModifier);
  ASSERT_EQ(Current(w), 1);
  const auto toggle = [](QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
  };
  WithDialog(w, [&](table::FindDialog& d) {
    QTest::keyClicks(d.FindBox(), "ab");
    QTest::keyClicks(d.ReplaceBox(), "[$0]");
    toggle(d.WholeWordsBox());
    QTest::mouseClick(d.CountButton(), Qt::LeftButton);
    EXPECT_EQ(d.CountLabel()->text(), QStringLiteral("3 cells match"));
    toggle(d.InSelectionBox());
    QTest::mouseClick(d.CountButton(), Qt::LeftButton);
    EXPECT_EQ(d.CountLabel()->text(), QStringLiteral("1 cell matches"));
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(d.CountLabel()->text(), QStringLiteral("1 cell changed"));
    toggle(d.InSelectionBox());
    toggle(d.RegexBox());
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(d.CountLabel()->text(), QStringLiteral("2 cells changed"));
    EXPECT_EQ(w.StatusText(3), QStringLiteral("  2 cells changed"));
  });
  EXPECT_EQ(table::testing::CellsOf(w.State().table),
            (table::testing::Rows{{"[ab]", "abc"}, {"[$0] x", "b"}, {"zab", "[ab]"}}));
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.State().settings.ReplaceWithThis, "[$0]");
}

// One flag makes both the sort and the search case-sensitive: the dialog's box and the check
// mark of "&Case Sensitive Sort" show it whichever of them changed it last.
TEST_F(PlankwrightFindTest, TheCaseBoxAndTheMenuCheckShowTheSameFlag) {
  MainWindow& w = StartOn("t.csv", "N\r\n1\r\n");
  QMenu* actions = nullptr;
  for (QAction* a : w.MenuBar()->actions()) {
    if (a->text() == QStringLiteral("&Actions")) actions = a->menu();
  }
  ASSERT_NE(actions, nullptr);
  QAction* caseItem = w.Action(kCmdCaseSensitive);
  WithDialog(w, [&](table::FindDialog& d) {
    QTest::mouseClick(d.CaseBox(), Qt::LeftButton);
    ASSERT_EQ(w.State().sort.CaseSensitive, 1);
    actions->popup(w.mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(caseItem->isChecked());
    actions->close();
    // The menu item turns it off again; back in the dialog, the box agrees.
    Choose(w, kCmdCaseSensitive);
    ASSERT_EQ(w.State().sort.CaseSensitive, 0);
    d.activateWindow();
    WaitUntilActive(&d);
    EXPECT_FALSE(d.CaseBox()->isChecked());
    QTest::mouseClick(d.CaseBox(), Qt::LeftButton);
  });
  EXPECT_EQ(w.State().sort.CaseSensitive, 1);
  EXPECT_TRUE(caseItem->isChecked());
}

// After Ctrl+U no row is selected: forward tests the first row too, backward finds nothing.
TEST_F(PlankwrightFindTest, WithNoRowSelectedForwardStartsAtTheFirstRow) {
  MainWindow& w = StartOn("t.csv", "N\r\nab\r\ncd\r\n");
  Key(w, Qt::Key_U);
  ASSERT_EQ(Current(w), -1);
  WithDialog(w, [&](table::FindDialog& d) {
    d.FindBox()->setText(QStringLiteral("AB"));
    QTest::mouseClick(d.PrevButton(), Qt::LeftButton);
    EXPECT_EQ(NewMessages(), std::vector<QString>{kToBeginning});
    EXPECT_EQ(Current(w), -1);
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), 0);
  });
}

TEST_F(PlankwrightFindTest, TheTextIsKeptInTheSettingsFile) {
  MainWindow& w = StartOn("t.csv", "N\r\n1\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    QTest::keyClicks(d.FindBox(), "na");
    QTest::sendKeyEvent(QTest::Click, d.FindBox(), Qt::Key_unknown, QStringLiteral("\u00ef"),
                        Qt::NoModifier);
    QTest::keyClicks(d.FindBox(), "ve");
  });
  EXPECT_TRUE(w.close());
  EXPECT_EQ(SavedSettings().Get("All", "FindThis"), "na\xc3\xafve");

  MainWindow& again = Start();
  WithDialog(again, [&](table::FindDialog& d) {
    EXPECT_EQ(d.FindBox()->text(), QStringLiteral("na\u00efve"));
  });
}

// A command that comes while Replace All stores its cells (here Undo) waits until every cell is
// stored, and then takes back the whole Replace All as one step.
TEST_F(PlankwrightFindTest, ACommandDuringReplaceAllWaitsAndUndoesItWhole) {
  std::string bytes = "a,b\r\n";
  for (int r = 0; r < 300; ++r) bytes += "x,1\r\n";
  MainWindow& w = StartOn("t.csv", bytes);
  const table::testing::Rows read = table::testing::CellsOf(w.State().table);
  const auto count = [&w](int32_t col, std::string_view text) {
    int n = 0;
    for (int32_t r = 1; r <= w.State().table.RowCount; ++r)
      n += w.State().table.D.Cell(col, r) == text;
    return n;
  };
  WithDialog(w, [&](table::FindDialog& d) {
    d.FindBox()->setText(QStringLiteral("1"));
    d.ReplaceBox()->setText(QStringLiteral("2"));
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    ASSERT_EQ(count(2, "2"), 300);
    d.SetSlicing({.cellsPerCall = 1,
                  .slice = std::chrono::milliseconds(0),
                  .showProgressAfter = std::chrono::milliseconds(0),
                  .cellsPerStore = 1});
    d.FindBox()->setText(QStringLiteral("x"));
    d.ReplaceBox()->setText(QStringLiteral("y"));
    bool undoAsked = false;
    QTimer meanwhile;
    QObject::connect(&meanwhile, &QTimer::timeout, &w, [&] {
      if (undoAsked || count(1, "y") == 0) return;
      undoAsked = true;
      w.Action(kCmdUndo)->trigger();
    });
    meanwhile.start(0);
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    meanwhile.stop();
    EXPECT_TRUE(undoAsked);
  });
  EXPECT_EQ(count(1, "x"), 300);
  EXPECT_EQ(count(2, "2"), 300);
  w.Action(kCmdRedo)->trigger();
  EXPECT_EQ(count(1, "y"), 300);
  w.Action(kCmdUndo)->trigger();
  w.Action(kCmdUndo)->trigger();
  EXPECT_EQ(table::testing::CellsOf(w.State().table), read);
}

// While a search runs the window repaints but takes no keys or clicks: ESC stops the search,
// and a click does not move the current row.
TEST_F(PlankwrightFindTest, EscStopsARunningSearchAndClicksWait) {
  std::string bytes = "a,b\r\n";
  for (int r = 0; r < 300; ++r) bytes += "x,y\r\n";
  MainWindow& w = StartOn("t.csv", bytes + "x,needle\r\n");
  ASSERT_EQ(Current(w), 0);
  ASSERT_TRUE(w.FileCheckRunning());
  WithDialog(w, [&](table::FindDialog& d) {
    d.SetSlicing({1, std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    d.FindBox()->setText(QStringLiteral("needle"));
    w.activateWindow();
    WaitUntilActive(&w);
    bool checkedDuringSearch = false;
    QTimer::singleShot(0, &w, [&] {
      checkedDuringSearch = w.FileCheckRunning();
      QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                        w.Grid()->CellRect(2, 1).center());
      QTest::keyClick(w.Grid(), Qt::Key_Escape);
    });
    d.FindText(table::FindDirection::Forward);
    EXPECT_FALSE(checkedDuringSearch);
    EXPECT_TRUE(w.FileCheckRunning());
    EXPECT_EQ(w.StatusText(3), QString::fromUtf8(table::window_texts::kSearchStopped));
    EXPECT_EQ(Current(w), 0);
    EXPECT_TRUE(NewMessages().empty());
    EXPECT_TRUE(w.isVisible());
    d.activateWindow();
    WaitUntilActive(&d);
  });
}

// A close that the save question stops leaves the dialog open.
TEST_F(PlankwrightFindTest, ClosingTheWindowClosesTheDialog) {
  MainWindow& w = StartOn("t.csv", "N\r\n1\r\n");
  Choose(w, kCmdInsertRow);
  ASSERT_EQ(w.State().table.Dirty, 1);
  WithDialog(w, [&](table::FindDialog& d) {
    ui_.messageAnswers = {table::MessageAnswer::Cancel};
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(d.isVisible());
    ui_.messageAnswers = {table::MessageAnswer::No};
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(d.isVisible());
  });
}

}  // namespace
}  // namespace plankwright
