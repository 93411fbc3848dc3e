// Unsaved changes kept across a window that goes away without saving, in the real Zellom
// window: what is typed and deleted, the restore question on the next start, and the end of
// the journal on a save, on No, and at the end of the desktop session.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>

#include "core/document_lifecycle.h"
#include "core/journal_keeper.h"
#include "core/messages.h"
#include "grid/widgets/find_dialog.h"
#include "zellom/commands/commands.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

namespace texts = table::document_texts;
using table::MessageAnswer;
using table::testing::CellsOf;
using table::testing::ReadBytes;
using table::testing::Rows;

const char* const kTable = "a,b,c\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n";

class ZellomRecoveryTest : public ZellomWindowTest {
 protected:
  MainWindow& StartOn(const std::string& bytes) {
    if (path_.empty()) path_ = File("t.csv", bytes);
    MainWindow& w = Start("FileName=" + path_ + "\n");
    w.resize(800, 600);
    QApplication::processEvents();
    w.Grid()->setFocus();
    return w;
  }
  // The window goes as a crash would take it: no close question, nothing saved.
  MainWindow& StartAgain() {
    window_.reset();
    ui_.shown.clear();
    return StartOn("");
  }
  void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), m);
  }
  void Click(MainWindow& w, int row, int col, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, m,
                      w.Grid()->CellRect(row, col).center());
  }
  void TypeInto(MainWindow& w, int row, int col, const char* text) {
    Click(w, row, col);
    Key(Qt::Key_F2);
    QTest::keyClicks(w.InPlaceEditor(), text);
    Key(Qt::Key_Return);
  }
  std::string JournalPath(MainWindow& w) { return w.Journal()->JournalPathFor(path_); }
  bool JournalExists(MainWindow& w) { return std::filesystem::exists(JournalPath(w)); }
  std::vector<QString> MessageTexts() const {
    std::vector<QString> texts;
    for (const auto& m : ui_.Messages()) texts.push_back(m.text);
    return texts;
  }

  std::string path_;
};

TEST_F(ZellomRecoveryTest, TypedAndDeletedCellsComeBackWhenTheUserSaysYes) {
  MainWindow& w = StartOn(kTable);
  EXPECT_FALSE(JournalExists(w));  // a table without changes has no journal
  TypeInto(w, 0, 0, "typed");
  Click(w, 1, 1);
  Click(w, 2, 2, Qt::ShiftModifier);
  Key(Qt::Key_Delete);
  ASSERT_TRUE(w.Journal()->FlushNow());
  EXPECT_TRUE(JournalExists(w));

  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = StartAgain();
  const auto messages = ui_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.startsWith(texts::kRestoreChanges))
      << messages[0].text.toStdString();
  EXPECT_TRUE(messages[0].text.endsWith(texts::kRestoreChangesEnd));
  EXPECT_EQ(messages[0].caption, texts::kRestoreCaption);
  EXPECT_EQ(CellsOf(again.State().table),
            (Rows{{"typed", "2", "3"}, {"4", "", ""}, {"7", "", ""}}));
  EXPECT_EQ(again.State().table.Dirty, 1);
  EXPECT_EQ(ReadBytes(path_), kTable);  // the file is not touched until it is saved
  // The grid shows the restored cells.
  EXPECT_EQ(again.FixedEditor()->text(), "typed");

  // Still kept: a second crash restores them again.
  ASSERT_TRUE(again.Journal()->FlushNow());
  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& third = StartAgain();
  EXPECT_EQ(CellsOf(third.State().table),
            (Rows{{"typed", "2", "3"}, {"4", "", ""}, {"7", "", ""}}));
}

// Every command that writes a block, on blocks of a sorted table, comes back as it left the
// cells: fills, a date, a number format, a cut, a paste, and undos and a redo.
TEST_F(ZellomRecoveryTest, EveryBlockCommandComesBackAsItLeftTheCells) {
  const std::string table = "a,b,c,d\r\n1,x,3.5,q\r\n4,y,6.25,r\r\n7,z,9,s\r\n2,w,8,t\r\n";
  MainWindow& w = StartOn(table);
  w.State().sort.Spec.clear();
  ui_.now = std::chrono::system_clock::from_time_t(1'700'000'000);
  const auto onBlock = [&](BlockRect block, int command) {
    w.State().selection.Blocks.back() = block;
    w.Dispatch(command);
  };
  // Sorted by the first column, descending: the rows shown are not the rows stored.
  Click(w, 0, 0);
  w.State().table.DX = {0, 3, 2, 4, 1};
  onBlock({0, 0, 1, 2}, kCmdFillRowDown);
  onBlock({2, 1, 3, 1}, kCmdFillColumnRight);
  onBlock({3, 3, 3, 3}, kCmdInsertDate);
  onBlock({2, 0, 2, 3}, kCmdFormatNumber);
  onBlock({1, 1, 2, 2}, kCmdCut);
  onBlock({3, 0, 3, 0}, kCmdPaste);
  onBlock({0, 3, 0, 3}, kCmdFillCornerAll);
  onBlock({0, 2, 1, 3}, kCmdDelete);
  onBlock({0, 2, 1, 3}, kCmdUndo);
  // Undo and redo of rows and columns are changes the journal keeps too.
  onBlock({1, 1, 1, 1}, kCmdInsertColumns);
  onBlock({0, 1, 0, 2}, kCmdDeleteRows);
  w.Dispatch(kCmdUndo);
  w.Dispatch(kCmdUndo);
  w.Dispatch(kCmdRedo);
  w.Dispatch(kCmdUndo);
  w.Dispatch(kCmdUndo);
  const table::testing::Rows stored = [&] {
    table::testing::Rows rows;
    const table::Table& t = w.State().table;
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      rows.emplace_back();
      for (int32_t c = 1; c <= t.ColCount; ++c) rows.back().emplace_back(t.D.Cell(c, r));
    }
    return rows;
  }();
  ASSERT_NE(stored, (Rows{{"1", "x", "3.5", "q"},
                          {"4", "y", "6.25", "r"},
                          {"7", "z", "9", "s"},
                          {"2", "w", "8", "t"}}));
  ASSERT_TRUE(w.Journal()->FlushNow());

  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = StartAgain();
  EXPECT_EQ(CellsOf(again.State().table), stored);
}

// Replace All in a sorted table comes back after a crash: many cells, told to the journal in
// blocks, and a few, told one by one.
// A fill onto no other row or column changes nothing: the table stays clean, with nothing for
// the journal to keep, and no undo step.
TEST_F(ZellomRecoveryTest, AFillThatChangesNothingLeavesTheTableClean) {
  MainWindow& w = StartOn(kTable);
  w.State().selection.Blocks.back() = {0, 1, 2, 1};
  w.Dispatch(kCmdFillRowDown);
  w.State().selection.Blocks.back() = {1, 0, 1, 2};
  w.Dispatch(kCmdFillColumnRight);
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_FALSE(w.State().undo.CanUndo());
  ASSERT_TRUE(w.Journal()->FlushNow());
  EXPECT_FALSE(JournalExists(w));
}

TEST_F(ZellomRecoveryTest, ReplaceAllComesBackAsItLeftTheCells) {
  std::string table = "n,v\r\n";
  for (int r = 1; r <= 6000; ++r) table += std::to_string(r) + ",x " + std::to_string(r) + "\r\n";
  MainWindow& w = StartOn(table);
  std::reverse(w.State().table.DX.begin() + 1, w.State().table.DX.end());
  std::swap(w.State().table.DX[5], w.State().table.DX[3000]);
  const auto replaceAll = [&](const char* find, const char* with) {
    QTimer::singleShot(0, &w, [&] {
      table::FindDialog* d = w.FindDialogWidget();
      ASSERT_NE(d, nullptr);
      d->RegexBox()->setChecked(true);
      d->FindBox()->setText(QString::fromUtf8(find));
      d->ReplaceBox()->setText(QString::fromUtf8(with));
      QTest::mouseClick(d->ReplaceAllButton(), Qt::LeftButton);
      d->reject();
    });
    w.Dispatch(kCmdSearch);
  };
  replaceAll("x (\\d+)", "$1y");
  replaceAll("^(1|77)$", "n$1");
  const table::Table& t = w.State().table;
  ASSERT_EQ(t.D.Cell(2, 6000), "6000y");
  ASSERT_EQ(t.D.Cell(1, 77), "n77");
  Rows stored;
  for (int32_t r = 1; r <= t.RowCount; ++r)
    stored.push_back({std::string(t.D.Cell(1, r)), std::string(t.D.Cell(2, r))});
  ASSERT_TRUE(w.Journal()->FlushNow());

  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = StartAgain();
  EXPECT_EQ(CellsOf(again.State().table), stored);
}

// The sort in force when the window went comes back with the changes: the same cells, shown in
// the same order, with its arrow.
TEST_F(ZellomRecoveryTest, TheSortInForceComesBackWithTheChanges) {
  MainWindow& w = StartOn("a,b,c\r\n1,x,3\r\n4,z,6\r\n7,y,9\r\n");
  table::GridView* grid = w.Grid();
  QWidget* header = grid->childAt(grid->CellRect(0, 0).center().x() + 2,
                                  grid->HeaderHeight() / 2 + grid->frameWidth());
  ASSERT_NE(header, nullptr);
  for (int click = 0; click < 2; ++click)  // by b, descending: z y x
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                      QPoint(grid->CellRect(0, 1).center().x(), header->height() / 2));
  TypeInto(w, 0, 2, "edited");
  const std::vector<int32_t> shown(w.State().table.DX.begin() + 1, w.State().table.DX.end());
  ASSERT_EQ(shown, (std::vector<int32_t>{2, 3, 1}));
  const Rows cells = CellsOf(w.State().table);
  ASSERT_TRUE(w.Journal()->FlushNow());

  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = StartAgain();
  const table::Table& t = again.State().table;
  EXPECT_EQ(std::vector<int32_t>(t.DX.begin() + 1, t.DX.end()), shown);
  EXPECT_EQ(CellsOf(t), cells);
  EXPECT_EQ(t.D.Cell(3, 2), "edited");
  EXPECT_EQ(again.Grid()->HeaderSortImage(2), table::SortDirection::Descending);
  EXPECT_EQ(t.Dirty, 1);
}

// A filter is a view: the changes made under it come back with every row shown, in storage
// order.
TEST_F(ZellomRecoveryTest, ChangesMadeUnderAFilterComeBackWithEveryRowShown) {
  MainWindow& w = StartOn("a,b\r\n1,x\r\n2,y\r\n3,x\r\n4,y\r\n");
  w.Dispatch(kCmdFilter);
  QTest::keyClicks(w.FilterBar()->Box(), QStringLiteral("x"));
  Key(Qt::Key_Return);
  ASSERT_EQ(table::ShownRowCount(w.State().table), 2);
  TypeInto(w, 1, 0, "edited");
  Click(w, 0, 0);
  w.Dispatch(kCmdInsertRows);
  ASSERT_EQ(table::ShownRowCount(w.State().table), 3);
  ASSERT_TRUE(w.Journal()->FlushNow());

  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = StartAgain();
  const table::Table& t = again.State().table;
  EXPECT_EQ(t.HiddenRows, 0);
  EXPECT_EQ(CellsOf(t), (Rows{{"", ""}, {"1", "x"}, {"2", "y"}, {"edited", "x"}, {"4", "y"}}));
  EXPECT_TRUE(again.FilterBar()->Box()->text().isEmpty());
}

TEST_F(ZellomRecoveryTest, NoLoadsTheFileAsItIsAndForgetsTheChanges) {
  MainWindow& w = StartOn(kTable);
  TypeInto(w, 0, 0, "typed");
  ASSERT_TRUE(w.Journal()->FlushNow());
  ui_.messageAnswers.push_back(MessageAnswer::No);
  MainWindow& again = StartAgain();
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(CellsOf(again.State().table)[0][0], "1");
  EXPECT_EQ(again.State().table.Dirty, 0);
  EXPECT_FALSE(JournalExists(again));
  StartAgain();
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(ZellomRecoveryTest, SavingAndNoToTheCloseQuestionEndTheJournal) {
  MainWindow& w = StartOn(kTable);
  TypeInto(w, 0, 0, "typed");
  ASSERT_TRUE(w.Journal()->FlushNow());
  ASSERT_TRUE(JournalExists(w));
  ui_.fileAnswers.push_back(QString::fromStdString(path_));  // Save As, over its own file
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_FALSE(JournalExists(w));

  TypeInto(w, 1, 0, "again");
  ASSERT_TRUE(w.Journal()->FlushNow());
  ASSERT_TRUE(JournalExists(w));
  ui_.messageAnswers.push_back(MessageAnswer::No);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(JournalExists(w));
}

// An edit goes to the record it was made on, wherever it is now; one whose record is gone is
// left out, and said so.
TEST_F(ZellomRecoveryTest, AFileChangedSinceRestoresOnlyTheChangesToRecordsItStillHolds) {
  MainWindow& w = StartOn(kTable);
  TypeInto(w, 2, 0, "kept");
  TypeInto(w, 1, 2, "gone");
  ASSERT_TRUE(w.Journal()->FlushNow());
  window_.reset();
  table::testing::WriteBytes(path_, "a,b,c\r\n1,2,3\r\n7,8,9\r\n");

  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = StartAgain();
  const std::vector<QString> shown = MessageTexts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].contains(texts::kRestoreFileChanged)) << shown[0].toStdString();
  EXPECT_EQ(shown[1].toStdString(),
            std::string(texts::kRestoredCount) + "1" + texts::kLeftOutCount + "1.");
  EXPECT_EQ(CellsOf(again.State().table), (Rows{{"1", "2", "3"}, {"kept", "8", "9"}}));
  EXPECT_EQ(again.State().table.Dirty, 1);
}

// A second window on the file takes the first one's live journal for no crash's leftover:
// nothing is offered or removed, it says why, and the first window's journal goes on.
TEST_F(ZellomRecoveryTest, ASecondWindowOnTheFileLeavesTheFirstOnesJournalAlone) {
  MainWindow& first = StartOn(kTable);
  TypeInto(first, 0, 0, "typed");
  ASSERT_TRUE(first.Journal()->FlushNow());
  const std::string journal = ReadBytes(JournalPath(first));
  ui_.shown.clear();
  {
    MainWindow second(ui_, paths_);
    QApplication::processEvents();
    const std::vector<QString> shown = MessageTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].toStdString(), path_ + texts::kOpenInAnotherWindow);
    EXPECT_EQ(second.State().table.D.Cell(1, 1), "1");
  }
  EXPECT_EQ(ReadBytes(JournalPath(first)), journal);
  TypeInto(first, 1, 0, "more");
  EXPECT_TRUE(first.Journal()->FlushNow());
  EXPECT_NE(ReadBytes(JournalPath(first)), journal);
}

TEST_F(ZellomRecoveryTest, AJournalThatCannotBeWrittenIsReportedOnce) {
  // A file where the journals' folder would be.
  table::testing::WriteBytes(folder_.File("recovery"), "not a folder");
  MainWindow& w = StartOn(kTable);
  TypeInto(w, 0, 0, "x");
  EXPECT_FALSE(w.Journal()->FlushNow());
  TypeInto(w, 1, 0, "y");
  EXPECT_FALSE(w.Journal()->FlushNow());
  QApplication::processEvents();
  const std::vector<QString> shown = MessageTexts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].startsWith(texts::kJournalTrouble)) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].endsWith(texts::kJournalTroubleEnd));
}

TEST_F(ZellomRecoveryTest, TheSessionsEndAsksWhenItMayAndOtherwiseLeavesTheJournal) {
  MainWindow& w = StartOn(kTable);
  TypeInto(w, 0, 0, "typed");
  // No leave to ask: nothing is shown, and the journal is on disk for the next start.
  EXPECT_TRUE(w.EndSession(false));
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_TRUE(JournalExists(w));
  EXPECT_EQ(w.State().table.Dirty, 1);

  // Cancel stops the logout and keeps everything.
  ui_.messageAnswers.push_back(MessageAnswer::Cancel);
  EXPECT_FALSE(w.EndSession(true));
  EXPECT_EQ(MessageTexts().back(), texts::kSaveChanges);
  EXPECT_TRUE(JournalExists(w));

  // No drops the changes; the window then closes without asking again.
  ui_.messageAnswers.push_back(MessageAnswer::No);
  EXPECT_TRUE(w.EndSession(true));
  EXPECT_FALSE(JournalExists(w));
  const size_t asked = ui_.Messages().size();
  EXPECT_TRUE(w.close());
  EXPECT_EQ(ui_.Messages().size(), asked);
  EXPECT_EQ(ReadBytes(path_), kTable);
}

TEST_F(ZellomRecoveryTest, AChangeAfterTheSessionsQuestionIsAskedAboutAgain) {
  MainWindow& w = StartOn(kTable);
  TypeInto(w, 0, 0, "typed");
  ui_.messageAnswers.push_back(MessageAnswer::No);
  EXPECT_TRUE(w.EndSession(true));
  // The logout was stopped by another program; the user goes on editing.
  TypeInto(w, 1, 0, "more");
  ui_.messageAnswers.push_back(MessageAnswer::Cancel);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(MessageTexts().back(), texts::kSaveChanges);
}

// SIGTERM and SIGHUP end the program as the session's end does: no question, the journal
// kept, the settings of the run written.
TEST_F(ZellomRecoveryTest, AnEndSignalClosesTheWindowWithoutAskingAndKeepsEverything) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    MainWindow& w = StartOn(kTable);
    TypeInto(w, 0, 0, "typed");
    ASSERT_EQ(::raise(signal), 0);
    for (int i = 0; i < 100 && w.isVisible(); ++i) QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_TRUE(JournalExists(w));
    EXPECT_EQ(SavedSettings().Get("All", "FileName"), path_);
    EXPECT_EQ(ReadBytes(path_), kTable);
    std::filesystem::remove(JournalPath(w));
    window_.reset();
    std::filesystem::remove(paths_.settingsFile);
  }
}

// The sample table, which has no file, keeps its changes from the first edit: a second
// window without a file is offered none of the first one's live journal; the next start
// with no file offers them, and Yes shows them untitled and changed; a Save As ends the
// journal.
TEST_F(ZellomRecoveryTest, TheSampleTableKeepsItsChangesFromTheFirstEdit) {
  MainWindow& w = Start("");
  w.resize(800, 600);
  QApplication::processEvents();
  w.Grid()->setFocus();
  ASSERT_TRUE(w.State().table.FileName.empty());
  const QString untitledTitle = w.windowTitle();
  TypeInto(w, 0, 0, "typed");
  Click(w, 1, 1);
  Click(w, 2, 2, Qt::ShiftModifier);
  Key(Qt::Key_Delete);
  ASSERT_TRUE(w.Journal()->FlushNow());
  const Rows edited = CellsOf(w.State().table);
  ASSERT_EQ(JournalFiles().size(), 1u);
  {
    MainWindow second(ui_, paths_);
    QApplication::processEvents();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(second.State().table.Dirty, 0);
  }
  ASSERT_EQ(JournalFiles().size(), 1u);

  window_.reset();  // as a crash takes it
  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = Start("");
  const std::vector<QString> shown = MessageTexts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].startsWith(texts::kRestoreChanges)) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(texts::kRestoreUntitled));
  EXPECT_EQ(CellsOf(again.State().table), edited);
  EXPECT_EQ(again.State().table.Dirty, 1);
  EXPECT_TRUE(again.State().table.FileName.empty());
  EXPECT_EQ(again.windowTitle(), untitledTitle);

  // A Save As that fails keeps the journal; one that succeeds ends it.
  ui_.fileAnswers.push_back(QString::fromStdString(folder_.File("gone/saved.csv")));
  again.Grid()->setFocus();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(MessageTexts().size(), 2u);
  EXPECT_EQ(again.State().table.Dirty, 1);
  EXPECT_EQ(JournalFiles().size(), 1u);
  const std::string saved = folder_.File("saved.csv");
  ui_.fileAnswers.push_back(QString::fromStdString(saved));
  again.Grid()->setFocus();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(again.State().table.FileName, saved);
  EXPECT_EQ(again.State().table.Dirty, 0);
  EXPECT_TRUE(JournalFiles().empty());
}

}  // namespace
}  // namespace zellom
