// Unsaved changes kept across a Plankwright window that goes away without saving: row
// commands on a sorted table, a kept row order, and the restore question on the next start.

#include <QApplication>
#include <csignal>
#include <filesystem>

#include "core/journal_keeper.h"
#include "core/messages.h"
#include "core/recovery_journal.h"
#include "plankwright/rules/commands.h"
#include "plankwright_fixture.h"

namespace plankwright {
namespace {

using table::MessageAnswer;
using table::testing::Rows;

constexpr const char* kTable = "N,L\r\n1,c\r\n2,b\r\n3,a\r\n4,d\r\n";

Rows StorageCells(const table::Table& t) {
  Rows rows;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    rows.emplace_back();
    for (int32_t c = 1; c <= t.ColCount; ++c) rows.back().emplace_back(t.D.Cell(c, r));
  }
  return rows;
}

TEST_F(PlankwrightWindowTest, RowCommandsOnASortedTableComeBackAfterTheWindowIsGone) {
  const std::string settings = "SortOrder=2|0\n";
  MainWindow& w = StartOn("t.csv", kTable, settings);
  const std::string path = w.State().table.FileName;
  // Sorted by L: a b c d. Each command acts on the row shown, and re-sorts.
  w.State().table.CurrentRow = 1;
  w.Dispatch(kCmdMoveRowDown);
  w.Dispatch(kCmdInsertRow);
  w.State().table.CurrentRow = 3;
  w.Dispatch(kCmdDeleteRow);
  Choose(w, kCmdSortOriginalData);
  w.State().table.CurrentRow = 0;
  w.Dispatch(kCmdInsertRow);
  const Rows stored = StorageCells(w.State().table);
  ASSERT_EQ(w.State().table.Dirty, 1);
  ASSERT_TRUE(w.Journal()->FlushNow());
  ASSERT_TRUE(std::filesystem::exists(w.Journal()->JournalPathFor(path)));

  window_.reset();
  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = Start("RF0=" + path + "\n" + settings);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(ui_.Messages()[0].text.startsWith(table::document_texts::kRestoreChanges));
  EXPECT_EQ(StorageCells(again.State().table), stored);
  EXPECT_EQ(again.State().table.Dirty, 1);
  EXPECT_EQ(table::testing::ReadBytes(path), kTable);
}

// Clicks the title of `column` (from 0), as the user sorts.
void ClickHeader(MainWindow& w, int column) {
  table::GridView* grid = w.Grid();
  QWidget* header = grid->childAt(grid->CellRect(0, 0).center().x() + 2,
                                  grid->HeaderHeight() / 2 + grid->frameWidth());
  ASSERT_NE(header, nullptr);
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                    QPoint(grid->CellRect(0, column).center().x(), header->height() / 2));
}

std::vector<int32_t> DisplayOrder(const table::Table& t) {
  return std::vector<int32_t>(t.DX.begin() + 1, t.DX.end());
}

// The sort in force when the window went comes back with the changes, in place of the one the
// recent entry kept, and names the column it sorted by after columns were inserted before it.
// A journal written before sorts were journaled restores as it always did: with the entry's.
TEST_F(PlankwrightWindowTest, TheSortInForceComesBackWithTheChanges) {
  for (const bool oldJournal : {false, true}) {
    SCOPED_TRACE(oldJournal ? "a journal without its sort" : "a journal with its sort");
    MainWindow& w = StartOn(oldJournal ? "old.csv" : "t.csv", kTable, "SortOrder=1|1\n");
    const std::string path = w.State().table.FileName;
    ASSERT_EQ(DisplayOrder(w.State().table), (std::vector<int32_t>{4, 3, 2, 1}));
    ClickHeader(w, 1);  // by L, ascending: a b c d
    ASSERT_EQ(DisplayOrder(w.State().table), (std::vector<int32_t>{3, 2, 1, 4}));
    w.State().ContextColumn = 1;
    w.Dispatch(kCmdInsertColumn);  // L is the third column now
    w.State().table.CurrentRow = 0;
    w.Dispatch(kCmdInsertRow);
    ASSERT_EQ(w.State().table.Dirty, 1);
    const table::Table& live = w.State().table;
    const Rows stored = StorageCells(live);
    const std::vector<int32_t> shown = DisplayOrder(live);
    ASSERT_TRUE(w.Journal()->FlushNow());
    const std::string journal = w.Journal()->JournalPathFor(path);
    window_.reset();
    if (oldJournal) {
      table::JournalContents j = table::ReadJournal(journal);
      std::string bytes = table::EncodeJournalHeader(j.header);
      for (const table::JournalRecord& r : j.records)
        if (r.type != table::JournalRecordType::SortOrder) bytes += table::EncodeJournalRecord(r);
      ASSERT_NE(bytes.size(), table::testing::ReadBytes(journal).size());
      table::testing::WriteBytes(journal, bytes);
    }

    ui_.messageAnswers = {MessageAnswer::Yes};
    // The entry kept the sort of the start: N, descending.
    MainWindow& again = Start("RF0=" + path + "\nSortOrder=1|1\n");
    ASSERT_EQ(ui_.Messages().size(), 1u);
    const table::Table& t = again.State().table;
    EXPECT_EQ(StorageCells(t), stored);
    if (oldJournal) {
      EXPECT_EQ(again.State().sort.Spec, (table::SortSpec{{1, table::SortDirection::Descending}}));
    } else {
      EXPECT_EQ(again.State().sort.Spec, (table::SortSpec{{3, table::SortDirection::Ascending}}));
      EXPECT_EQ(DisplayOrder(t), shown);
      EXPECT_EQ(again.Grid()->HeaderSortImage(3), table::SortDirection::Ascending);
    }
    window_.reset();
    ui_.shown.clear();
  }
}

// SIGTERM and SIGHUP end the program as the session's end does: no question, the journal
// kept, the settings of the run written.
TEST_F(PlankwrightWindowTest, AnEndSignalClosesTheWindowWithoutAskingAndKeepsEverything) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    MainWindow& w = StartOn("t.csv", kTable, "SortOrder=2|0\n");
    const std::string path = w.State().table.FileName;
    w.State().table.CurrentRow = 1;
    w.Dispatch(kCmdInsertRow);
    ASSERT_EQ(w.State().table.Dirty, 1);
    ASSERT_EQ(::raise(signal), 0);
    for (int i = 0; i < 100 && w.isVisible(); ++i) QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui_.Messages().empty());
    EXPECT_TRUE(std::filesystem::exists(w.Journal()->JournalPathFor(path)));
    EXPECT_EQ(SavedSettings().Get("All", "RF0"), path);
    EXPECT_EQ(SavedSettings().Get("All", "SortOrder"), " 2| 0");
    EXPECT_EQ(table::testing::ReadBytes(path), kTable);
    std::filesystem::remove(w.Journal()->JournalPathFor(path));
    window_.reset();
    std::filesystem::remove(paths_.settingsFile);
  }
}

// The sample table, which has no file, keeps its changes from the first edit: the next start
// with no file offers them, Yes shows them untitled and changed and goes on keeping them, and
// No gives them up.
TEST_F(PlankwrightWindowTest, TheSampleTableKeepsItsChangesUntilTheyAreGivenUp) {
  MainWindow& w = Start();
  ASSERT_TRUE(w.State().table.FileName.empty());
  w.State().table.CurrentRow = 2;
  w.Dispatch(kCmdInsertRow);
  w.State().table.CurrentRow = 5;
  w.Dispatch(kCmdDeleteRow);
  const Rows stored = StorageCells(w.State().table);
  ASSERT_TRUE(w.Journal()->FlushNow());
  ASSERT_EQ(JournalFiles().size(), 1u);

  window_.reset();  // as a crash takes it
  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  MainWindow& again = Start();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(ui_.Messages()[0].text.startsWith(table::document_texts::kRestoreChanges));
  EXPECT_TRUE(ui_.Messages()[0].text.contains(table::document_texts::kRestoreUntitled));
  EXPECT_EQ(StorageCells(again.State().table), stored);
  EXPECT_EQ(again.State().table.Dirty, 1);
  EXPECT_TRUE(again.State().table.FileName.empty());
  ASSERT_TRUE(again.Journal()->FlushNow());

  window_.reset();
  ui_.shown.clear();
  ui_.messageAnswers.push_back(MessageAnswer::No);
  MainWindow& third = Start();
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(StorageCells(third.State().table), stored);
  EXPECT_EQ(third.State().table.Dirty, 0);
  EXPECT_TRUE(JournalFiles().empty());
}

}  // namespace
}  // namespace plankwright
