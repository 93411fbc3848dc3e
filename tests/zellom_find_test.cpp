// Zellom's "Find & Replace" on the real window: F3 opens it, and its buttons and keys search the
// displayed cells and replace in the current one.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#include "grid/rules/window_texts.h"
#include "grid/widgets/find_dialog.h"
#include "zellom/commands/commands.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

const QString kToEnd = QString::fromUtf8(table::window_texts::kNotFoundToEnd);
const QString kToBeginning = QString::fromUtf8(table::window_texts::kNotFoundToBeginning);

class ZellomFindTest : public ZellomWindowTest {
 protected:
  MainWindow& Open(const std::string& bytes) {
    return Start("FileName=" + File("t.csv", bytes) + "\n");
  }

  // Presses F3 on the grid and runs `use` on the dialog it opens, then closes it with ESC. F3
  // returns only once the dialog is gone.
  void WithDialog(MainWindow& w, const std::function<void(table::FindDialog&)>& use) {
    bool ran = false;
    QTimer::singleShot(0, &w, [&] {
      table::FindDialog* d = w.FindDialogWidget();
      ASSERT_NE(d, nullptr);
      ran = true;
      // Keys reach the dialog, not the main window's shortcuts, once it is the active window.
      for (int i = 0; i < 200 && QApplication::activeWindow() != d; ++i) QTest::qWait(10);
      EXPECT_EQ(QApplication::activeWindow(), d);
      use(*d);
      QTest::keyClick(d, Qt::Key_Escape);
      if (d->isVisible()) {
        ADD_FAILURE() << "ESC left the dialog open";
        d->reject();
      }
    });
    w.Grid()->setFocus();
    QTest::keyClick(w.Grid(), Qt::Key_F3);
    EXPECT_TRUE(ran);
    EXPECT_EQ(w.FindDialogWidget(), nullptr);
    for (int i = 0; i < 200 && QApplication::activeWindow() != &w; ++i) QTest::qWait(10);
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

  // A click on a check box's mark.
  static void Toggle(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
  }

  static std::pair<int32_t, int32_t> Current(MainWindow& w) {
    return {w.State().table.CurrentRow, w.State().table.CurrentCol};
  }

  size_t seen_ = 0;
};

TEST_F(ZellomFindTest, NextAndPrevStopAtTheEndsWithTheirMessages) {
  MainWindow& w = Open("a,b\r\nx1,y\r\nz,x2\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Find & Replace"));
    QTest::keyClicks(d.FindBox(), "x");
    // ENTER searches forward at first; the current cell itself is not tested.
    QTest::keyClick(d.FindBox(), Qt::Key_Return);
    EXPECT_EQ(Current(w), std::make_pair(1, 1));
    EXPECT_EQ(w.State().selection.Blocks, (std::vector<BlockRect>{{}, {1, 1, 1, 1}}));
    // Forward from the last cell.
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(NewMessages(), std::vector<QString>{kToEnd});
    EXPECT_EQ(Current(w), std::make_pair(1, 1));
    QTest::mouseClick(d.PrevButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(0, 0));
    // ENTER keeps the direction of the last button; backward from the first cell.
    QTest::keyClick(d.FindBox(), Qt::Key_Return);
    EXPECT_EQ(NewMessages(), std::vector<QString>{kToBeginning});
    EXPECT_EQ(Current(w), std::make_pair(0, 0));
  });
  EXPECT_TRUE(w.Grid()->hasFocus());
  EXPECT_EQ(w.State().settings.FindThis, "x");
  EXPECT_EQ(w.StatusText(1), QStringLiteral("  1 : 1"));
}

TEST_F(ZellomFindTest, TheTextIsOfferedAgainAndTheCaseBoxIsTheSortsFlag) {
  // A Windows-1252 file: the typed text is looked for in the file's bytes.
  MainWindow& w = Open("t\r\nCAF\xC9\r\ncaf\xE9\r\n");
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Windows1252);
  WithDialog(w, [&](table::FindDialog& d) {
    QTest::keyClicks(d.FindBox(), "caf");
    QTest::sendKeyEvent(QTest::Click, d.FindBox(), Qt::Key_unknown, QStringLiteral("\u00e9"),
                        Qt::NoModifier);
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(1, 0));
    QTest::mouseClick(d.PrevButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(0, 0));
    QTest::mouseClick(d.CaseBox(), Qt::LeftButton);
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(1, 0));
    QTest::mouseClick(d.PrevButton(), Qt::LeftButton);
    EXPECT_EQ(NewMessages(), std::vector<QString>{kToBeginning});
  });
  EXPECT_EQ(w.State().sort.CaseSensitive, 1);
  WithDialog(w, [&](table::FindDialog& d) {
    EXPECT_EQ(d.FindBox()->text(), QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(d.CaseBox()->isChecked());
    // Each opening starts forward again.
    EXPECT_EQ(d.Direction(), table::FindDirection::Forward);
  });
}

TEST_F(ZellomFindTest, EmptyTextFindsNothing) {
  MainWindow& w = Open("a\r\nx\r\ny\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    d.FindBox()->clear();
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    QTest::mouseClick(d.PrevButton(), Qt::LeftButton);
  });
  EXPECT_EQ(NewMessages(), (std::vector<QString>{kToEnd, kToBeginning}));
  EXPECT_EQ(Current(w), std::make_pair(0, 0));
}

TEST_F(ZellomFindTest, SortedTableHighlightsTheCellThatHoldsTheMatch) {
  MainWindow& w = Open("n,m\r\nc,3 x\r\na,1\r\nb,2 x\r\n");
  QWidget* header = w.Grid()->HeaderWidget();
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                    QPoint(w.Grid()->CellRect(0, 0).center().x(), header->height() / 2));
  ASSERT_EQ(w.State().table.DX, (std::vector<int32_t>{0, 2, 3, 1}));
  WithDialog(w, [&](table::FindDialog& d) {
    QTest::keyClicks(d.FindBox(), "x");
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  });
  const table::Table& t = w.State().table;
  // Display row 1 is storage row 3, "b,2 x"; storage order would have found row 0 first.
  EXPECT_EQ(Current(w), std::make_pair(1, 1));
  EXPECT_TRUE(IsCellSelected(w.State().selection, 1, 1));
  EXPECT_EQ(table::DisplayCell(t, t.CurrentRow, t.CurrentCol), "2 x");
  EXPECT_EQ(w.FixedEditor()->text(), QStringLiteral("2 x"));
}

TEST_F(ZellomFindTest, ReplaceChangesEveryExactOccurrenceInTheCurrentCellThenFindsTheNext) {
  MainWindow& w = Open("a,b\r\nab Ab ab,ab\r\nAB,-\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    QTest::keyClicks(d.FindBox(), "ab");
    QTest::keyClicks(d.ReplaceBox(), "X");
    QTest::mouseClick(d.ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(w.State().table.D.Cell(1, 1), "X Ab X");
    EXPECT_EQ(Current(w), std::make_pair(0, 1));
    QTest::mouseClick(d.ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(w.State().table.D.Cell(2, 1), "X");
    // Folded, the search finds "AB"; Replace leaves it, being exact, and reports the end.
    EXPECT_EQ(Current(w), std::make_pair(1, 0));
    QTest::mouseClick(d.ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(w.State().table.D.Cell(1, 2), "AB");
    EXPECT_EQ(NewMessages(), std::vector<QString>{kToEnd});
  });
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.State().settings.ReplaceWithThis, "X");
}

// The switches beside the text: whole words, regular expressions (with the message that names
// where a pattern does not compile), and Count's line in the dialog.
TEST_F(ZellomFindTest, WholeWordsPatternsAndTheCountOfMatchingCells) {
  MainWindow& w = Open("a,b\r\ncat 1,concat\r\nx,cat 3\r\ndog,Cat\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    EXPECT_EQ(d.WholeWordsBox()->text(), QStringLiteral("Whole words"));
    EXPECT_EQ(d.RegexBox()->text(), QStringLiteral("Regular expression"));
    EXPECT_EQ(d.InSelectionBox()->text(), QStringLiteral("In selection"));
    QTest::keyClicks(d.FindBox(), "cat");
    QTest::mouseClick(d.CountButton(), Qt::LeftButton);
    EXPECT_EQ(d.CountLabel()->text(), QStringLiteral("4 cells match"));
    Toggle(d.WholeWordsBox());
    QTest::mouseClick(d.CountButton(), Qt::LeftButton);
    EXPECT_EQ(d.CountLabel()->text(), QStringLiteral("3 cells match"));
    // "concat" is passed over.
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(1, 1));
    Toggle(d.RegexBox());
    d.FindBox()->setText(QStringLiteral("^cat \\d$"));
    QTest::mouseClick(d.PrevButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(0, 0));
    d.FindBox()->setText(QStringLiteral("cat ("));
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    const QString error = QStringLiteral(
        "Error in the regular expression at character 6: missing closing parenthesis");
    EXPECT_EQ(NewMessages(), std::vector<QString>{error});
    EXPECT_EQ(Current(w), std::make_pair(0, 0));
    QTest::mouseClick(d.CountButton(), Qt::LeftButton);
    EXPECT_EQ(NewMessages(), std::vector<QString>{error});
    EXPECT_EQ(d.CountLabel()->text(), error);
  });
  EXPECT_EQ(w.State().settings.FindRegex, 1);
  EXPECT_EQ(w.State().settings.FindWholeWords, 1);
  EXPECT_EQ(w.State().table.Dirty, 0);
}

// "In selection" searches the blocks and keeps them; Replace All there changes only their
// cells, with the groups of the pattern, as one command, and says how many it changed.
TEST_F(ZellomFindTest, InSelectionFindsAndReplacesOnlyInTheBlocks) {
  MainWindow& w = Open("a,b\r\ncat 1,cat 2\r\ncat 3,cat 4\r\ncat 5,cat 6\r\n");
  QTest::keyClick(w.Grid(), Qt::Key_Right);
  QTest::keyClick(w.Grid(), Qt::Key_Down, Qt::ShiftModifier);
  const std::vector<BlockRect> blocks = w.State().selection.Blocks;
  WithDialog(w, [&](table::FindDialog& d) {
    Toggle(d.InSelectionBox());
    Toggle(d.RegexBox());
    QTest::keyClicks(d.FindBox(), "cat (\\d)");
    QTest::keyClicks(d.ReplaceBox(), "$1 cats");
    QTest::mouseClick(d.PrevButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(0, 1));
    EXPECT_EQ(w.State().selection.Blocks, blocks);
    QTest::mouseClick(d.CountButton(), Qt::LeftButton);
    EXPECT_EQ(d.CountLabel()->text(), QStringLiteral("2 cells match"));
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(d.CountLabel()->text(), QStringLiteral("2 cells changed"));
    EXPECT_EQ(w.StatusText(3), QStringLiteral("  2 cells changed"));
  });
  EXPECT_EQ(table::testing::CellsOf(w.State().table),
            (table::testing::Rows{{"cat 1", "2 cats"}, {"cat 3", "4 cats"}, {"cat 5", "cat 6"}}));
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.State().settings.FindInSelection, 1);
}

// ESC while Replace All works leaves every cell as it was, and so does a replacement that names
// a group the pattern does not have.
TEST_F(ZellomFindTest, ReplaceAllStoppedOrImpossibleChangesNothing) {
  MainWindow& w = Open("a\r\nx1\r\nx2\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    Toggle(d.RegexBox());
    QTest::keyClicks(d.FindBox(), "x(\\d)");
    QTest::keyClicks(d.ReplaceBox(), "$2");
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_TRUE(ui_.Messages()[0].text.startsWith(
        QString::fromUtf8(table::window_texts::kReplacementFailed)));
    seen_ = 1;
    d.ReplaceBox()->setText(QStringLiteral("y$1"));
    // The work waits until the window has taken the ESC.
    d.SetBeforeWorkForTesting([](const table::ScanWatch& watch) {
      for (int i = 0; i < 500 && !watch.Stopped(); ++i) QThread::msleep(10);
    });
    QTimer::singleShot(50, &d, [&] {
      QCoreApplication::postEvent(d.FindBox(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(w.StatusText(3), QString::fromUtf8(table::window_texts::kReplaceAllStopped));
    EXPECT_TRUE(d.isVisible());
    d.SetBeforeWorkForTesting(nullptr);
  });
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "x1");
  EXPECT_EQ(w.State().table.D.Cell(1, 2), "x2");
  EXPECT_EQ(w.State().table.Dirty, 0);
}

// A pattern that gives up on a cell at PCRE2's limits: Find Next, Count and Replace All say so,
// and Replace All changes no cell, not even those it could have replaced.
TEST_F(ZellomFindTest, APatternTooComplexForACellSaysSoAndReplacesNothing) {
  const std::string complex = std::string(40, 'a') + "!c";
  MainWindow& w = Open("a\r\nac\r\n" + complex + "\r\nac\r\n");
  const QString gaveUp =
      QString::fromUtf8(table::window_texts::kPatternTooComplex) + " (match limit exceeded)";
  WithDialog(w, [&](table::FindDialog& d) {
    Toggle(d.RegexBox());
    QTest::keyClicks(d.FindBox(), "(a|aa)+c");
    QTest::keyClicks(d.ReplaceBox(), "y");
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(NewMessages(), std::vector<QString>{gaveUp});
    QTest::mouseClick(d.CountButton(), Qt::LeftButton);
    EXPECT_EQ(NewMessages(), std::vector<QString>{gaveUp});
    EXPECT_EQ(d.CountLabel()->text(), gaveUp);
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    const QString nothing = gaveUp + QString::fromUtf8(table::window_texts::kNothingReplaced);
    EXPECT_EQ(NewMessages(), std::vector<QString>{nothing});
    EXPECT_EQ(d.CountLabel()->text(), nothing);
  });
  EXPECT_EQ(table::testing::CellsOf(w.State().table),
            (table::testing::Rows{{"ac"}, {complex}, {"ac"}}));
  EXPECT_EQ(w.State().table.Dirty, 0);
}

// A command that comes while Replace All stores its cells (here the toolbar's Undo) waits until
// every cell is stored, and then takes back the whole Replace All as one step.
TEST_F(ZellomFindTest, ACommandDuringReplaceAllWaitsAndUndoesItWhole) {
  std::string bytes = "a,b\r\n";
  for (int r = 0; r < 300; ++r) bytes += "x,1\r\n";
  MainWindow& w = Open(bytes);
  const table::testing::Rows read = table::testing::CellsOf(w.State().table);
  QTest::keyClick(w.Grid(), Qt::Key_Delete);
  ASSERT_EQ(w.State().table.D.Cell(1, 1), "");
  const auto column = [&w](std::string_view text) {
    int n = 0;
    for (int32_t r = 1; r <= w.State().table.RowCount; ++r)
      n += w.State().table.D.Cell(1, r) == text;
    return n;
  };
  WithDialog(w, [&](table::FindDialog& d) {
    d.SetSlicing({.cellsPerCall = 1,
                  .slice = std::chrono::milliseconds(0),
                  .showProgressAfter = std::chrono::milliseconds(0),
                  .cellsPerStore = 1});
    d.FindBox()->setText(QStringLiteral("x"));
    d.ReplaceBox()->setText(QStringLiteral("y"));
    bool undoAsked = false;
    QTimer meanwhile;
    QObject::connect(&meanwhile, &QTimer::timeout, &w, [&] {
      if (undoAsked || column("y") == 0) return;
      undoAsked = true;
      w.Action(kCmdUndo)->trigger();
      EXPECT_GT(column("y"), 0);
    });
    meanwhile.start(0);
    QTest::mouseClick(d.ReplaceAllButton(), Qt::LeftButton);
    meanwhile.stop();
    EXPECT_TRUE(undoAsked);
  });
  // The undo came after the whole Replace All and took all of it back, not the DELETE before.
  EXPECT_EQ(column("x"), 299);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "");
  QTest::keyClick(w.Grid(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(column("y"), 299);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "");
  QTest::keyClick(w.Grid(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(w.Grid(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(table::testing::CellsOf(w.State().table), read);
}

TEST_F(ZellomFindTest, TheDialogWaitsWhileTheGridStaysUsable) {
  MainWindow& w = Open("a\r\nx\r\ny\r\nx\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    // The grid takes keys between searches, and F3 again brings up the same dialog.
    w.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &w; ++i) QTest::qWait(10);
    w.Grid()->setFocus();
    QTest::keyClick(w.Grid(), Qt::Key_Down);
    EXPECT_EQ(Current(w), std::make_pair(1, 0));
    const int dispatched = w.DispatchCount();
    QTest::keyClick(w.Grid(), Qt::Key_F3);
    EXPECT_EQ(w.findChildren<table::FindDialog*>().size(), 1);
    EXPECT_EQ(w.DispatchCount(), dispatched + 1);
    QTest::keyClicks(d.FindBox(), "x");
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(2, 0));
    // F3 made the dialog the active window again, so ESC closes it.
    for (int i = 0; i < 200 && QApplication::activeWindow() != &d; ++i) QTest::qWait(10);
  });
}

// While a search runs the window repaints but takes no keys or clicks: ESC stops the search and
// runs no command of its own, and a click does not move the current cell.
TEST_F(ZellomFindTest, EscStopsARunningSearchAndClicksWait) {
  std::string bytes = "a,b\r\n";
  for (int r = 0; r < 300; ++r) bytes += "x,y\r\n";
  MainWindow& w = Open(bytes + "x,needle\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    d.SetSlicing({1, std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    d.FindBox()->setText(QStringLiteral("needle"));
    w.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &w; ++i) QTest::qWait(10);
    const int dispatched = w.DispatchCount();
    QTimer::singleShot(0, &w, [&] {
      QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                        w.Grid()->CellRect(2, 1).center());
      QTest::keyClick(w.Grid(), Qt::Key_Escape);
    });
    d.FindText(table::FindDirection::Forward);
    EXPECT_EQ(w.StatusText(3), QString::fromUtf8(table::window_texts::kSearchStopped));
    EXPECT_EQ(Current(w), std::make_pair(0, 0));
    EXPECT_EQ(w.DispatchCount(), dispatched);
    EXPECT_TRUE(NewMessages().empty());
    d.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &d; ++i) QTest::qWait(10);
  });
}

// A search ends an in-place edit first, keeping what was typed: ESC afterwards, back in the
// window, has no edit to take back and leaves the found cell as it was.
TEST_F(ZellomFindTest, FindNextDuringAnInPlaceEditEndsTheEditFirst) {
  MainWindow& w = Open("a\r\none\r\nx\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    QTest::keyClicks(d.FindBox(), "x");
    w.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &w; ++i) QTest::qWait(10);
    w.Grid()->setFocus();
    QTest::keyClick(w.Grid(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(w.InPlaceEditor()->hasFocus());
    QTest::keyClicks(w.InPlaceEditor(), "typed");
    QTest::mouseClick(d.NextButton(), Qt::LeftButton);
    EXPECT_EQ(Current(w), std::make_pair(1, 0));
    w.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &w; ++i) QTest::qWait(10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(w.State().table.D.Cell(1, 1), "typed");
    EXPECT_EQ(w.State().table.D.Cell(1, 2), "x");
    d.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &d; ++i) QTest::qWait(10);
  });
}

TEST_F(ZellomFindTest, ClosingTheWindowClosesTheDialog) {
  MainWindow& w = Open("a\r\nx\r\n");
  WithDialog(w, [&](table::FindDialog& d) {
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(d.isVisible());
  });
}

}  // namespace
}  // namespace zellom
