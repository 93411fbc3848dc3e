#include "core/journal_keeper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/code_page_conversion.h"
#include "core/journal_recovery.h"
#include "core/table_shape.h"
#include "core/untitled_journal.h"
#include "random_table_edits.h"
#include "test_support.h"

extern char** environ;

namespace table {
namespace {

using testing::MakeTable;
using testing::OnScopeExit;
using testing::RandomTableEdits;
using testing::Rows;
using testing::TempFolder;
using testing::TitlesOf;

// "\xE9" is e-acute in Windows-1252: the re-encoding has something to change.
// The start table of the random edits: built in the dense or the short-row layout, or read
// from `fileName`, its cells then the file's own bytes.
enum class Start { Dense, ShortRows, FromFile };

Table StartTable(bool shortRows, const std::string& fileName);

Table StartTable(Start start, const std::string& fileName) {
  if (start != Start::FromFile) return StartTable(start == Start::ShortRows, fileName);
  Table t;
  t.FileName = fileName;
  EXPECT_TRUE(LoadFile(t).ok);
  return t;
}

// A file of the same cells as StartTable's, in Windows-1252.
std::string StartFile() {
  std::string bytes = "A,B,\xC9t\xE9,D,E,F\r\n";
  for (int r = 1; r <= 12; ++r) {
    const int width = r % 4 == 0 ? 6 : r % 3;
    for (int c = 0; c < 6; ++c) {
      if (c > 0) bytes += ',';
      if (r == 2 && c == 0)
        bytes += "caf\xE9";
      else if (c < width)
        bytes += std::to_string(r * 10 + c);
    }
    bytes += "\r\n";
  }
  return bytes;
}

Table StartTable(bool shortRows, const std::string& fileName) {
  Rows rows;
  for (int r = 1; r <= 12; ++r) {
    std::vector<std::string> row(6);
    // Short rows: most rows end early, a few are full.
    const int width = r % 4 == 0 ? 6 : r % 3;
    for (int c = 0; c < width; ++c) row[static_cast<size_t>(c)] = std::to_string(r * 10 + c);
    if (r == 2) row[0] = "caf\xE9";
    rows.push_back(row);
  }
  Table t = MakeTable({"A", "B", "\xC9t\xE9", "D", "E", "F"}, rows, shortRows);
  t.CodePage = AnsiCodePage::Windows1252;
  t.FileName = fileName;
  t.FileStamp = {.exists = true, .modifiedNs = 1'700'000'000'123'456'789, .size = 4321};
  return t;
}

// The first cell, in storage order (what a save writes once the display order is gone), where
// two tables of one shape differ; empty when none does.
std::string FirstDifference(const Table& a, const Table& b) {
  for (int32_t r = 1; r <= a.RowCount; ++r)
    for (int32_t c = 1; c <= a.ColCount; ++c)
      if (a.D.Cell(c, r) != b.D.Cell(c, r))
        return "cell " + std::to_string(c) + ", " + std::to_string(r) + ": \"" +
               std::string(a.D.Cell(c, r)) + "\" and \"" + std::string(b.D.Cell(c, r)) + "\"";
  return {};
}

void ExpectSameStoredTable(const Table& live, const Table& replayed) {
  EXPECT_EQ(replayed.RowCount, live.RowCount);
  EXPECT_EQ(replayed.ColCount, live.ColCount);
  EXPECT_EQ(TitlesOf(replayed), TitlesOf(live));
  if (replayed.RowCount == live.RowCount && replayed.ColCount == live.ColCount) {
    EXPECT_EQ(FirstDifference(replayed, live), "");
  }
  EXPECT_EQ(replayed.CodePage, live.CodePage);
  std::string why;
  EXPECT_TRUE(TableIsConsistent(replayed, &why)) << why;
}

// Replays the journal the keeper wrote for `file` onto `start`.
void ReplayInto(const JournalKeeper& keeper, const std::string& file, Table& start) {
  const JournalContents j = ReadJournal(keeper.JournalPathFor(file));
  ASSERT_EQ(j.state, JournalState::Valid) << j.error;
  const ReplayOutcome outcome = ReplayJournal(start, j);
  EXPECT_EQ(outcome.result, ReplayResult::Done);
}

TEST(JournalKeeper, ReplayingWhatItKeptGivesTheTableTheEditsMade) {
  for (Start start : {Start::Dense, Start::ShortRows, Start::FromFile}) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
      SCOPED_TRACE("start " + std::to_string(static_cast<int>(start)) + ", seed " +
                   std::to_string(seed));
      TempFolder folder;
      const std::string file = folder.File("t.csv");
      testing::WriteBytes(file, StartFile());
      Table t = StartTable(start, file);
      ASSERT_EQ(t.CodePage, AnsiCodePage::Windows1252);
      JournalKeeper keeper(folder.File("journals/"));
      keeper.Restart(t, start == Start::FromFile);
      t.Changes = &keeper;
      RandomTableEdits edits(seed);
      std::mt19937 flushes(seed);
      for (int i = 0; i < 400; ++i) {
        if (i == 200) {
          // A crash and a restore on the way, as a load does it: the restored table goes on,
          // unsorted, and its journal starts with the restored changes.
          ASSERT_TRUE(keeper.FlushNow());
          const JournalContents j = ReadJournal(keeper.JournalPathFor(file));
          ASSERT_EQ(j.state, JournalState::Valid);
          keeper.Discard();
          Table restored = StartTable(start, file);
          const ReplayOutcome outcome = ReplayJournal(restored, j);
          ASSERT_EQ(outcome.result, ReplayResult::Done);
          ExpectSameStoredTable(t, restored);
          std::vector<const JournalRecord*> kept;
          for (size_t k : outcome.appliedRecords) kept.push_back(&j.records[k]);
          t = std::move(restored);
          keeper.Restart(t, j.header, kept);
          t.Changes = &keeper;
        }
        ASSERT_TRUE(edits.Edit(t)) << "edit " << i;
        // Flushes in between, from here and from the keeper's own thread.
        if (flushes() % 40 == 0) {
          ASSERT_TRUE(keeper.FlushNow());
        }
      }
      ASSERT_TRUE(keeper.FlushNow());
      t.Changes = nullptr;
      std::string why;
      ASSERT_TRUE(TableIsConsistent(t, &why)) << why;
      EXPECT_EQ(t.CodePage, AnsiCodePage::Utf8) << "the edits re-encoded the table on the way";

      if (start == Start::FromFile) {
        const JournalContents j = ReadJournal(keeper.JournalPathFor(file));
        EXPECT_TRUE(std::ranges::any_of(j.records, [](const JournalRecord& r) {
          return std::ranges::any_of(r.texts, [](const JournalTextRun& x) { return x.fromFile; });
        })) << "blocks of the file's own cells are kept by where their bytes are";
      }
      Table replayed = StartTable(start, file);
      ReplayInto(keeper, file, replayed);
      ExpectSameStoredTable(t, replayed);
      EXPECT_EQ(replayed.Dirty, 1);
    }
  }
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(JournalKeeper, TheJournalLivesFromTheFirstFlushedChangeToTheNextRestartOrDiscard) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  const std::string journals = folder.File("journals/");
  Table t = StartTable(false, file);
  JournalKeeper keeper(journals);
  const std::string path = keeper.JournalPathFor(file);
  EXPECT_EQ(path.rfind(journals, 0), 0u) << path;
  // Tables of one name in two folders keep journals of their own.
  EXPECT_NE(keeper.JournalPathFor(folder.File("other/t.csv")), path);

  keeper.Restart(t);
  t.Changes = &keeper;
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_FALSE(Exists(path)) << "a table without changes has no journal";

  ASSERT_TRUE(t.D.SetCell(1, 1, "x"));
  NoteCellChanged(t, 1, 1);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(std::filesystem::status(journals).permissions(), std::filesystem::perms::owner_all)
      << "the journals hold the cells: only their owner may read them";

  keeper.Restart(t);
  EXPECT_FALSE(Exists(path)) << "a save or a load ends the journal";
  NoteCellChanged(t, 1, 1);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_TRUE(Exists(path));
  keeper.Discard();
  EXPECT_FALSE(Exists(path)) << "giving up the changes ends the journal";
  NoteCellChanged(t, 1, 1);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_FALSE(Exists(path)) << "nothing is kept until the next restart";

  // Restart keeps the journal of a file: a table without one keeps nothing through it.
  Table sample = StartTable(false, "");
  sample.FileStamp = {};
  keeper.Restart(sample);
  sample.Changes = &keeper;
  NoteCellChanged(sample, 1, 1);
  NoteTitleChanged(sample, 1);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_TRUE(std::filesystem::is_empty(journals));
}

// A table with no file (the sample) keeps an untitled journal from its first change, which
// comes first in it: the whole table as that change left it. Each window keeps one of its
// own; one a window left behind is claimed by one other window at a time; a Restart for
// the file a Save As wrote ends it.
TEST(JournalKeeper, AnUntitledTableIsJournaledFromItsFirstChangeInAJournalOfItsOwn) {
  TempFolder folder;
  const std::string journals = folder.File("journals/");
  Table first;
  testing::MakeUntitledSample(first);
  auto firstKeeper = std::make_unique<JournalKeeper>(journals);
  firstKeeper->RestartUntitled(first);
  first.Changes = firstKeeper.get();
  ASSERT_TRUE(firstKeeper->FlushNow());
  EXPECT_FALSE(Exists(firstKeeper->UntitledJournalPath(1))) << "no change, no journal";

  // The first change is a row change in a sorted table: it is in the table's start.
  std::reverse(first.DX.begin() + 1, first.DX.end());
  ASSERT_EQ(
      ApplyShapeChange(first, {.kind = ShapeChange::Kind::InsertRows, .first = 3, .count = 2}),
      ShapeResult::Done);
  ASSERT_TRUE(first.D.SetCell(2, first.DX[3], "typed"));
  NoteCellChanged(first, 2, first.DX[3]);
  ASSERT_EQ(
      ApplyShapeChange(first, {.kind = ShapeChange::Kind::DeleteRows, .first = 10, .count = 5}),
      ShapeResult::Done);
  ASSERT_TRUE(firstKeeper->FlushNow());
  const std::string firstPath = firstKeeper->UntitledJournalPath(1);
  ASSERT_TRUE(Exists(firstPath));
  const JournalContents kept = ReadJournal(firstPath);
  ASSERT_EQ(kept.state, JournalState::Valid);
  EXPECT_EQ(kept.header.tablePath, "");
  EXPECT_TRUE(StartsWithUntitledStart(kept.records));
  Table replayed;
  EXPECT_EQ(ReplayUntitledJournal(replayed, kept, false).result, ReplayResult::Done);
  ExpectSameStoredTable(first, replayed);

  // A second window without a file journals elsewhere, and finds nothing left behind.
  Table second;
  testing::MakeUntitledSample(second);
  JournalKeeper secondKeeper(journals);
  EXPECT_EQ(secondKeeper.ClaimLeftUntitled(), "");
  secondKeeper.RestartUntitled(second);
  second.Changes = &secondKeeper;
  NoteTitleChanged(second, 1);
  ASSERT_TRUE(secondKeeper.FlushNow());
  EXPECT_TRUE(Exists(secondKeeper.UntitledJournalPath(2)));
  EXPECT_EQ(ReadJournal(firstPath).records, kept.records);

  // The first window goes as a crash takes it: its journal is left for one claimant.
  first.Changes = nullptr;
  firstKeeper.reset();
  JournalKeeper third(journals);
  JournalKeeper fourth(journals);
  EXPECT_EQ(third.ClaimLeftUntitled(), firstPath);
  EXPECT_EQ(fourth.ClaimLeftUntitled(), "");
  // The third window goes on in it, and a new untitled table takes none of the live ones.
  std::vector<const JournalRecord*> records;
  for (const JournalRecord& record : kept.records) records.push_back(&record);
  third.RestartUntitled(firstPath, kept.header, records);
  fourth.RestartUntitled(second);
  second.Changes = &fourth;
  NoteCellChanged(second, 1, 1);
  ASSERT_TRUE(fourth.FlushNow());
  EXPECT_TRUE(Exists(fourth.UntitledJournalPath(3)));
  ASSERT_TRUE(third.FlushNow());
  EXPECT_EQ(ReadJournal(firstPath).records, kept.records);

  // Saved as a file, the table's untitled journal ends.
  replayed.FileName = folder.File("saved.csv");
  replayed.FileStamp = {.exists = true, .modifiedNs = 1, .size = 1};
  third.Restart(replayed);
  EXPECT_FALSE(Exists(firstPath));
  second.Changes = nullptr;
}

// Two windows on one file: the one that has it open first holds its journal, and the other
// neither takes nor touches it until the first lets go (a close, another file, a crash).
TEST(JournalKeeper, AJournalIsHeldByOneKeeperAtATime) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  const std::string journals = folder.File("journals/");
  Table first = StartTable(false, file);
  Table second = StartTable(false, file);
  auto holder = std::make_unique<JournalKeeper>(journals);
  JournalKeeper other(journals);
  const std::string path = holder->JournalPathFor(file);
  holder->Restart(first, true);
  first.Changes = holder.get();
  ASSERT_TRUE(first.D.SetCell(1, 1, "first"));
  NoteCellChanged(first, 1, 1);
  ASSERT_TRUE(holder->FlushNow());
  const std::string kept = testing::ReadBytes(path);

  EXPECT_FALSE(other.Claim(file));
  other.Restart(second, true);
  second.Changes = &other;
  ASSERT_TRUE(second.D.SetCell(1, 2, "second"));
  NoteCellChanged(second, 1, 2);
  EXPECT_TRUE(other.FlushNow());
  other.Discard();
  other.Restart(second);
  EXPECT_EQ(testing::ReadBytes(path), kept) << "the holder's journal is left alone";

  ASSERT_TRUE(first.D.SetCell(1, 3, "more"));
  NoteCellChanged(first, 1, 3);
  ASSERT_TRUE(holder->FlushNow());
  EXPECT_NE(testing::ReadBytes(path), kept) << "and goes on";

  // The holder goes as a crash would take it: the journal stays, and is free.
  first.Changes = nullptr;
  holder.reset();
  EXPECT_TRUE(Exists(path));
  EXPECT_TRUE(other.Claim(file));
  second.Changes = nullptr;
}

TEST(JournalKeeper, ChangesReachTheDiskWithoutBeingAsked) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  Table t = StartTable(false, file);
  JournalKeeper keeper(folder.File("journals/"));
  keeper.Restart(t);
  t.Changes = &keeper;
  ASSERT_TRUE(t.D.SetCell(2, 3, "typed"));
  NoteCellChanged(t, 2, 3);
  // At least once a second; the wait is generous so that a busy machine does not fail it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  JournalContents j;
  while (std::chrono::steady_clock::now() < deadline) {
    j = ReadJournal(keeper.JournalPathFor(file));
    if (j.state == JournalState::Valid && !j.records.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(j.state, JournalState::Valid);
  // A journal for a file starts with the delimiter its table was read with.
  ASSERT_EQ(j.records.size(), 2u);
  EXPECT_EQ(j.records[0].type, JournalRecordType::Delimiter);
  EXPECT_EQ(j.records[0].bytes, ",");
  EXPECT_EQ(j.records[1].bytes, "typed");
  EXPECT_EQ(j.header.tablePath, file);
  EXPECT_EQ(j.header.tableSize, t.FileStamp.size);
  EXPECT_EQ(j.header.tableModifiedNs, t.FileStamp.modifiedNs);
  EXPECT_EQ(j.header.codePage, AnsiCodePage::Windows1252);
}

// A table of rows x cols cells, each row's number in its cells, unsorted or shown in a random
// order.
Table WideTable(int32_t rows, int32_t cols, const std::string& file, bool sorted) {
  Table t;
  EXPECT_TRUE(t.D.Reset(cols, rows));
  t.RowCount = rows;
  t.ColCount = cols;
  t.HeaderTitles.assign(static_cast<size_t>(cols) + 1, "T");
  for (int32_t r = 1; r <= rows; ++r) {
    const CellHandle h = t.D.AddText(std::to_string(r));
    for (int32_t c = 1; c <= cols; ++c) t.D.SetHandle(c, r, h);
  }
  ResetRowOrder(t);
  if (sorted) std::shuffle(t.DX.begin() + 1, t.DX.end(), std::mt19937(7));
  t.FileName = file;
  t.FileStamp = {.exists = true, .modifiedNs = 1, .size = 1};
  return t;
}

// A large block is copied and encoded on other threads while this one, the window's, goes on
// changing the table: typing over the block's cells (each keystroke stored again in place), new
// texts growing the store, a new order shown. Each change reaches the journal in its place.
TEST(JournalKeeper, ALargeBlockIsKeptWhileTheTableGoesOnChanging) {
  constexpr int32_t kRows = 80'000;
  constexpr int32_t kCols = 4;
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  Table t = WideTable(kRows, kCols, file, true);
  JournalKeeper keeper(folder.File("journals/"));
  keeper.Restart(t);
  t.Changes = &keeper;
  std::mt19937 random(11);
  for (int round = 0; round < 3; ++round) {
    // A command over every row shown but the last: the rows listed through the order shown.
    for (int32_t shown = 1; shown < kRows; ++shown) {
      const int32_t r = t.DX[static_cast<size_t>(shown)];
      for (int32_t c = 1; c <= kCols; ++c)
        ASSERT_TRUE(t.D.SetCell(c, r, std::to_string(round) + "." + std::to_string(r * c)));
    }
    NoteBlockChanged(t, 0, kRows - 2, 0, kCols - 1);
    std::shuffle(t.DX.begin() + 1, t.DX.end(), random);
    for (int key = 0; key < 50; ++key) {
      const int32_t col = 1 + static_cast<int32_t>(random() % kCols);
      const int32_t row = 1 + static_cast<int32_t>(random() % kRows);
      ASSERT_TRUE(t.D.ReplaceCell(col, row, "key " + std::to_string(key)));
      NoteCellChanged(t, col, row);
    }
    t.D.ReserveArena(t.D.ArenaSize() + 4096);
  }
  ASSERT_TRUE(keeper.FlushNow());
  t.Changes = nullptr;
  Table replayed = WideTable(kRows, kCols, file, false);
  ReplayInto(keeper, file, replayed);
  ExpectSameStoredTable(t, replayed);
}

TEST(JournalKeeper, EmptyingAWholeTableCostsAFewBytes) {
  constexpr int32_t kRows = 200'000;
  constexpr int32_t kCols = 10;
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "unsorted");
    TempFolder folder;
    const std::string file = folder.File("big.csv");
    Table t = WideTable(kRows, kCols, file, sorted);
    JournalKeeper keeper(folder.File("journals/"));
    keeper.Restart(t);
    t.Changes = &keeper;
    // Select all, DELETE.
    for (int32_t r = 1; r <= kRows; ++r)
      for (int32_t c = 1; c <= kCols; ++c) t.D.SetHandle(c, r, 0);
    NoteBlockChanged(t, 0, kRows - 1, 0, kCols - 1);
    ASSERT_TRUE(keeper.FlushNow());
    const std::string path = keeper.JournalPathFor(file);
    const size_t header = EncodeJournalHeader({.tablePath = file}).size();
    // A record of a few dozen bytes for each slice of rows the block was encoded in.
    EXPECT_LE(std::filesystem::file_size(path) - header, 256u);

    // Then a few cells typed into the shown order and a block of one text over some rows.
    ASSERT_TRUE(t.D.SetCell(3, t.DX[5], "five"));
    NoteCellChanged(t, 3, t.DX[5]);
    const CellHandle h = t.D.AddText("filled");
    for (int32_t r = 100; r <= 2000; ++r) t.D.SetHandle(2, t.DX[static_cast<size_t>(r) + 1], h);
    NoteBlockChanged(t, 100, 2000, 1, 1);
    ASSERT_TRUE(keeper.FlushNow());
    t.Changes = nullptr;

    Table replayed = WideTable(kRows, kCols, file, false);
    ReplayInto(keeper, file, replayed);
    ExpectSameStoredTable(t, replayed);
  }
}

// A large block filled with one text (Cut, Delete, Fill Corner All over a whole table) comes
// back filled, however it was told, sorted or not.
TEST(JournalKeeper, ALargeFilledBlockComesBackFilled) {
  constexpr int32_t kRows = 100'000;
  constexpr int32_t kCols = 4;
  for (const bool sorted : {false, true}) {
    for (const std::string text : {"", "filled"}) {
      SCOPED_TRACE(std::string(sorted ? "sorted " : "") + "\"" + text + "\"");
      TempFolder folder;
      const std::string file = folder.File("big.csv");
      Table t = WideTable(kRows, kCols, file, sorted);
      JournalKeeper keeper(folder.File("journals/"));
      keeper.Restart(t, true);  // a loaded table: its rows' origins go with the changes
      t.Changes = &keeper;
      const CellHandle h = text.empty() ? 0 : t.D.AddText(text);
      // Every row shown but the first, the rows named through the order shown.
      for (int32_t shown = 2; shown <= kRows; ++shown)
        for (int32_t c = 1; c <= kCols; ++c) t.D.SetHandle(c, t.DX[static_cast<size_t>(shown)], h);
      NoteBlockFilled(t, 1, kRows - 1, 0, kCols - 1, text);
      ASSERT_TRUE(keeper.FlushNow());
      t.Changes = nullptr;
      Table replayed = WideTable(kRows, kCols, file, false);
      ReplayInto(keeper, file, replayed);
      ExpectSameStoredTable(t, replayed);
    }
  }
}

// A sorted table's order is written before its first row change, and again only once a sort
// changed it: the row changes themselves move the replay's order as they move the table's.
TEST(JournalKeeper, TheOrderOfASortedTableIsWrittenOnlyWhenASortChangedIt) {
  constexpr int32_t kRows = 10'000;
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  Table t = WideTable(kRows, 2, file, true);
  JournalKeeper keeper(folder.File("journals/"));
  keeper.Restart(t);
  t.Changes = &keeper;
  const std::string path = keeper.JournalPathFor(file);
  const auto growth = [&](const std::function<void()>& change) {
    EXPECT_TRUE(keeper.FlushNow());
    const uintmax_t before = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    change();
    EXPECT_TRUE(keeper.FlushNow());
    return std::filesystem::file_size(path) - before;
  };
  const auto shape = [&](ShapeChange change) {
    return [&t, change] { ASSERT_EQ(ApplyShapeChange(t, change), ShapeResult::Done); };
  };
  using Kind = ShapeChange::Kind;
  const size_t order = kRows * sizeof(int32_t);
  EXPECT_GT(growth(shape({Kind::InsertRows, 5, 1, 1})), order);
  EXPECT_LT(growth(shape({Kind::InsertRows, 9, 2, 1})), 100u);
  EXPECT_LT(growth(shape({Kind::DeleteRows, 3, 1, 1})), 100u);
  EXPECT_LT(growth(shape({Kind::MoveRow, 7, 1, 2})), 100u);
  EXPECT_LT(growth(shape({Kind::InsertColumns, 1, 1, 1})), 100u);
  std::shuffle(t.DX.begin() + 1, t.DX.end(), std::mt19937(9));
  EXPECT_GT(growth(shape({Kind::DeleteRows, 3, 2, 1})), order);
  EXPECT_LT(growth(shape({Kind::DeleteRows, 3, 2, 1})), 100u);
  // Unsorted, and the order kept: the identity costs nothing, and nothing again.
  ResetRowOrder(t);
  EXPECT_LT(growth(shape({Kind::InsertRows, 1, 1, 1})), 100u);
  std::shuffle(t.DX.begin() + 1, t.DX.end(), std::mt19937(10));
  ASSERT_TRUE(t.D.ReorderRows(t.DX));
  t.Changes->RowsReordered(t.DX);
  ResetRowOrder(t);
  EXPECT_LT(growth(shape({Kind::InsertRows, 1, 1, 1})), 100u);
  t.Changes = nullptr;

  Table replayed = WideTable(kRows, 2, file, false);
  ReplayInto(keeper, file, replayed);
  ExpectSameStoredTable(t, replayed);
}

// The sort shown is journaled with the changes: a sort alone makes no journal, one made
// before the first change is written just before it, and the replay moves its columns with the
// column changes made after it.
TEST(JournalKeeper, TheSortShownGoesWithTheChangesAndFollowsTheColumns) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  Table t = WideTable(20, 3, file, false);
  JournalKeeper keeper(folder.File("journals/"));
  keeper.Restart(t);
  t.Changes = &keeper;
  const std::string path = keeper.JournalPathFor(file);
  const auto sortsIn = [&] {
    std::vector<std::string> sorts;
    for (const JournalRecord& r : ReadJournal(path).records)
      if (r.type == JournalRecordType::SortOrder) sorts.push_back(r.bytes);
    return sorts;
  };
  const auto replayedSort = [&] {
    Table start = WideTable(20, 3, file, false);
    return ReplayJournal(start, ReadJournal(path)).sortOrder;
  };
  using Kind = ShapeChange::Kind;

  NoteSortChanged(t, " 2| 1");
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(t.D.SetCell(1, 1, "x"));
  NoteCellChanged(t, 1, 1);
  NoteSortChanged(t, " 2| 1");  // the same sort again
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_EQ(ReadJournal(path).records.at(1).type, JournalRecordType::SortOrder);
  EXPECT_EQ(sortsIn(), std::vector<std::string>{" 2| 1"});
  // Two columns inserted before the sort's: it names the same column, now the fourth.
  ASSERT_EQ(ApplyShapeChange(t, {Kind::InsertColumns, 1, 2, 1}), ShapeResult::Done);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_EQ(replayedSort(), " 4| 1");
  // A sort between changes keeps its place: the column deleted after it takes it along.
  NoteSortChanged(t, " 5| 0| 4| 1");
  ASSERT_EQ(ApplyShapeChange(t, {Kind::DeleteColumns, 5, 1, 1}), ShapeResult::Done);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_EQ(replayedSort(), " 4| 1");
  NoteSortChanged(t, "");
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_EQ(replayedSort(), "");

  // After a save the table goes on sorted: the new journal says so with its first change.
  NoteSortChanged(t, " 1| 0");
  t.FileStamp.modifiedNs += 1;
  keeper.Restart(t);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(t.D.SetCell(2, 2, "y"));
  NoteCellChanged(t, 2, 2);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_EQ(sortsIn(), std::vector<std::string>{" 1| 0"});
  // A load shows the table unsorted: nothing is held for its journal.
  keeper.Restart(t, true);
  NoteCellChanged(t, 2, 2);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_EQ(sortsIn(), std::vector<std::string>{});
  EXPECT_EQ(replayedSort(), std::nullopt);
  // Given up, the journal ends with the table it was for: the next one starts unsorted too.
  NoteSortChanged(t, " 3| 0");
  keeper.Discard();
  keeper.Restart(t);
  NoteCellChanged(t, 2, 2);
  ASSERT_TRUE(keeper.FlushNow());
  EXPECT_EQ(sortsIn(), std::vector<std::string>{});
  t.Changes = nullptr;
}

// A restored table is shown unsorted, while the replay of the restored records ends in the
// order they left: the first row change after a restore says which order it was made in.
TEST(JournalKeeper, ARowChangeAfterARestoreIsReplayedInTheOrderItWasMadeIn) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  Table t = StartTable(false, file);
  JournalKeeper keeper(folder.File("journals/"));
  keeper.Restart(t);
  t.Changes = &keeper;
  std::reverse(t.DX.begin() + 1, t.DX.end());
  ASSERT_EQ(ApplyShapeChange(t, {ShapeChange::Kind::DeleteRows, 1, 1, 1}), ShapeResult::Done);
  ASSERT_TRUE(keeper.FlushNow());

  const JournalContents j = ReadJournal(keeper.JournalPathFor(file));
  keeper.Discard();
  Table restored = StartTable(false, file);
  const ReplayOutcome outcome = ReplayJournal(restored, j);
  ASSERT_EQ(outcome.result, ReplayResult::Done);
  std::vector<const JournalRecord*> kept;
  for (size_t k : outcome.appliedRecords) kept.push_back(&j.records[k]);
  t = std::move(restored);
  keeper.Restart(t, j.header, kept);
  t.Changes = &keeper;
  ASSERT_EQ(ApplyShapeChange(t, {ShapeChange::Kind::DeleteRows, 1, 1, 1}), ShapeResult::Done);
  ASSERT_TRUE(keeper.FlushNow());
  t.Changes = nullptr;

  Table replayed = StartTable(false, file);
  ReplayInto(keeper, file, replayed);
  ExpectSameStoredTable(t, replayed);
}

// A command may name a block as the user drew it, past the table's edges: the cells that
// changed are the ones inside, and they are kept.
TEST(JournalKeeper, ABlockReachingPastTheTableKeepsItsCellsInside) {
  struct Case {
    const char* name;
    int32_t fromRow, toRow, fromCol, toCol;  // 0-based display coordinates, as noted
  };
  const Case cases[] = {
      {"past the last row and column", 8, 30, 3, 12},
      {"before the first row and column", -4, 2, -1, 1},
      {"wholly outside", 12, 14, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string file = folder.File("t.csv");
    Table t = StartTable(false, file);
    std::shuffle(t.DX.begin() + 1, t.DX.end(), std::mt19937(3));
    JournalKeeper keeper(folder.File("journals/"));
    keeper.Restart(t);
    t.Changes = &keeper;
    const CellHandle h = t.D.AddText("filled");
    for (int32_t r = std::max(c.fromRow, 0); r <= std::min(c.toRow, t.RowCount - 1); ++r)
      for (int32_t col = std::max(c.fromCol, 0); col <= std::min(c.toCol, t.ColCount - 1); ++col)
        t.D.SetHandle(col + 1, t.DX[static_cast<size_t>(r) + 1], h);
    NoteBlockChanged(t, c.fromRow, c.toRow, c.fromCol, c.toCol);
    // Something after it, so that the journal is there even when the block held nothing.
    ASSERT_TRUE(t.D.SetCell(1, 1, "after"));
    NoteCellChanged(t, 1, 1);
    ASSERT_TRUE(keeper.FlushNow());
    t.Changes = nullptr;
    Table replayed = StartTable(false, file);
    ReplayInto(keeper, file, replayed);
    ExpectSameStoredTable(t, replayed);
  }
}

// Collects what the trouble handler is told, from whichever thread tells it.
struct TroubleLog {
  void Attach(JournalKeeper& keeper) {
    keeper.SetTroubleHandler([this](const std::string& why) {
      std::lock_guard lock(mutex);
      reasons.push_back(why);
    });
  }
  std::vector<std::string> Reasons() {
    std::lock_guard lock(mutex);
    return reasons;
  }
  std::mutex mutex;
  std::vector<std::string> reasons;
};

TEST(JournalKeeper, TroubleIsToldOnceWithItsReason) {
  struct Case {
    const char* name;
    bool folderBlocked;   // a file stands where the journal folder would be
    size_t pendingLimit;  // the most that may wait for a flush
    const char* reason;   // a part of what the handler is told
  };
  const Case cases[] = {
      {"no folder for the journal", true, JournalWriter::kMaxPendingBytes,
       "cannot make the folder"},
      {"a change too large", false, 1000, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string journals = folder.File("journals");
    if (c.folderBlocked) testing::WriteBytes(journals, "a file, not a folder");
    JournalWriter::SetMaxPendingBytesForTesting(c.pendingLimit);
    const OnScopeExit restore(
        [] { JournalWriter::SetMaxPendingBytesForTesting(JournalWriter::kMaxPendingBytes); });
    TroubleLog trouble;
    const std::string file = folder.File("t.csv");
    Table t = StartTable(false, file);
    {
      JournalKeeper keeper(journals + "/");
      trouble.Attach(keeper);
      keeper.Restart(t);
      t.Changes = &keeper;
      ASSERT_TRUE(t.D.SetCell(1, 1, "small"));
      NoteCellChanged(t, 1, 1);
      (void)keeper.FlushNow();
      ASSERT_TRUE(t.D.SetCell(1, 2, std::string(2000, 'x')));
      NoteCellChanged(t, 1, 2);
      EXPECT_FALSE(keeper.FlushNow());
      // More changes and flushes, here and on the keeper's thread, tell nothing new.
      NoteCellChanged(t, 1, 1);
      EXPECT_FALSE(keeper.FlushNow());
      std::this_thread::sleep_for(2 * JournalKeeper::kFlushInterval);
      EXPECT_FALSE(keeper.FlushNow());
      t.Changes = nullptr;
    }
    const std::vector<std::string> reasons = trouble.Reasons();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find(c.reason), std::string::npos) << reasons[0];

    // The next journal starts without the trouble of the last one.
    JournalWriter::SetMaxPendingBytesForTesting(JournalWriter::kMaxPendingBytes);
    if (c.folderBlocked) std::filesystem::remove(journals);
    JournalKeeper keeper(journals + "/");
    trouble.Attach(keeper);
    keeper.Restart(t);
    t.Changes = &keeper;
    NoteCellChanged(t, 1, 2);
    EXPECT_TRUE(keeper.FlushNow());
    t.Changes = nullptr;
    EXPECT_EQ(trouble.Reasons().size(), 1u);
  }
}

// A disk that fills while the journal grows: the write that reaches the limit is short, the
// next one fails. The journal misses changes from there on, and that is told once.
TEST(JournalKeeper, AWriteThatStopsShortIsTrouble) {
  TempFolder folder;
  TroubleLog trouble;
  Table t = StartTable(false, folder.File("t.csv"));
  JournalKeeper keeper(folder.File("journals/"));
  trouble.Attach(keeper);
  keeper.Restart(t);
  t.Changes = &keeper;
  ASSERT_TRUE(t.D.SetCell(1, 1, "small"));
  NoteCellChanged(t, 1, 1);
  ASSERT_TRUE(keeper.FlushNow());
  const auto journalSize = std::filesystem::file_size(keeper.JournalPathFor(t.FileName));
  {
    // As a full disk does, a file-size limit lets a write end short of what it was given.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = journalSize + 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const OnScopeExit restore([&] {
      ::setrlimit(RLIMIT_FSIZE, &old);
      ::signal(SIGXFSZ, oldHandler);
    });
    ASSERT_TRUE(t.D.SetCell(1, 2, std::string(1000, 'x')));
    NoteCellChanged(t, 1, 2);
    EXPECT_FALSE(keeper.FlushNow());
    NoteCellChanged(t, 1, 2);
    EXPECT_FALSE(keeper.FlushNow());
  }
  t.Changes = nullptr;
  const std::vector<std::string> reasons = trouble.Reasons();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_FALSE(reasons[0].empty());
}

bool SameStoredTable(const Table& a, const Table& b) {
  return a.RowCount == b.RowCount && a.ColCount == b.ColCount && TitlesOf(a) == TitlesOf(b) &&
         a.CodePage == b.CodePage && FirstDifference(a, b).empty();
}

struct ChildRun {
  int reported = 0;  // the most edits the child said were on disk
  int status = 0;    // as waitpid gives it
};

// Starts journal_child with `args` and kills it with SIGKILL after `delay`, or lets it end
// when there is none.
ChildRun RunChild(const std::vector<std::string>& args,
                  std::optional<std::chrono::microseconds> delay) {
  ChildRun run;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> all = {JOURNAL_CHILD_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, JOURNAL_CHILD_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ADD_FAILURE() << "cannot start " << JOURNAL_CHILD_PATH;
    return run;
  }
  if (delay) {
    std::this_thread::sleep_for(*delay);
    ::kill(pid, SIGKILL);
  }
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, &run.status, 0);
  for (size_t at = 0; (at = text.find("flushed ", at)) != std::string::npos; at += 8)
    run.reported = std::atoi(text.c_str() + at + 8);
  return run;
}

// The texts each record of the loaded file has held in the edits so far, in any column (by
// the record it was read from).
using RecordTexts = std::map<std::string, std::set<std::string>, std::less<>>;
void NoteRecordTexts(const Table& t, RecordTexts& texts) {
  for (int32_t r = 1; r <= t.RowCount; ++r)
    if (const std::string_view origin = t.D.OriginBytes(r); !origin.empty())
      for (int32_t c = 1; c <= t.ColCount; ++c) texts[std::string(origin)].emplace(t.D.Cell(c, r));
}

// The journal of a killed process replayed onto its file with one record deleted outside:
// every cell of a record still there holds what the file holds or a text the edits put into
// that same record (a change after it may have been left out); never one of another record.
void ExpectPlacedInTheirOwnRecords(const std::string& file, JournalContents journal,
                                   const RecordTexts& held) {
  // A conversion to UTF-8 forgets every row's origin: the changes up to it.
  journal.records.erase(std::find_if(journal.records.begin(), journal.records.end(),
                                     [](const JournalRecord& r) {
                                       return r.type == JournalRecordType::ReencodedUtf8;
                                     }),
                        journal.records.end());
  std::string bytes = testing::ReadBytes(file);
  const size_t fifth = bytes.find("\r\n5,");
  ASSERT_NE(fifth, std::string::npos);
  bytes.erase(fifth, bytes.find("\r\n", fifth + 2) - fifth);
  Table changed = testing::LoadBytes(bytes);
  const Table asRead = testing::LoadBytes(bytes);
  const ReplayOutcome outcome = ReplayJournal(
      changed, journal, {.tableFileChanged = true, .acceptRecordsBeforeDamage = true});
  ASSERT_EQ(outcome.result, ReplayResult::Done);
  ASSERT_EQ(changed.RowCount, asRead.RowCount);
  for (int32_t r = 1; r <= changed.RowCount; ++r) {
    const auto texts = held.find(changed.D.OriginBytes(r));
    for (int32_t c = 1; c <= changed.ColCount; ++c) {
      const std::string cell(changed.D.Cell(c, r));
      bool allowed = cell.empty() || (texts != held.end() && texts->second.contains(cell));
      for (int32_t f = 1; f <= asRead.ColCount && !allowed; ++f)
        allowed = cell == asRead.D.Cell(f, r);
      EXPECT_TRUE(allowed) << "row " << r << ", column " << c << ": " << cell;
    }
  }
}

// A process that edits a table is killed at random moments: what the next start restores is
// the table after some first k of its edits, never less than it said were flushed, never a
// part of an edit.
TEST(JournalKeeper, AKilledProcessLeavesExactlyAPrefixOfItsEdits) {
  constexpr int kEdits = 300;
  std::string csv = "A,B,C,D,E,F\r\ncaf\xE9,1,2,,,\r\n";
  for (int r = 2; r <= 20; ++r)
    csv += std::to_string(r) + "," + (r % 3 == 0 ? "" : "x" + std::to_string(r)) + ",,,," +
           (r % 4 == 0 ? "last" : "") + "\r\n";
  std::mt19937 rng(2026);
  std::chrono::microseconds whole{0};
  for (int run = 0; run < 7; ++run) {
    const uint32_t seed = 100 + static_cast<uint32_t>(run);
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFolder folder;
    const std::string file = folder.File("t.csv");
    testing::WriteBytes(file, csv);
    const std::string journals = folder.File("journals/");
    // The first run goes to its end and shows how long the others may last.
    std::optional<std::chrono::microseconds> delay;
    if (run > 0) {
      delay = std::chrono::microseconds(
          std::uniform_int_distribution<int64_t>(0, whole.count() + whole.count() / 10)(rng));
    }
    const auto started = std::chrono::steady_clock::now();
    const ChildRun child =
        RunChild({file, journals, std::to_string(seed), std::to_string(kEdits), "5"}, delay);
    if (run == 0) {
      whole = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - started);
      ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
      EXPECT_EQ(child.reported, kEdits);
    } else if (!WIFSIGNALED(child.status)) {
      ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
    }

    // The next start: the file as on disk, and the journal replayed onto it.
    Table restored;
    restored.FileName = file;
    ASSERT_TRUE(LoadFile(restored).ok);
    const std::string path = JournalKeeper(journals).JournalPathFor(file);
    if (std::filesystem::exists(path)) {
      const JournalContents j = ReadJournal(path);
      // A kill in the middle of a write leaves a record cut short at the end.
      EXPECT_TRUE(j.state == JournalState::Valid || j.state == JournalState::Truncated)
          << static_cast<int>(j.state);
      EXPECT_TRUE(JournalMatchesFile(j.header, restored.FileStamp));
      EXPECT_EQ(ReplayJournal(restored, j, {.acceptRecordsBeforeDamage = true}).result,
                ReplayResult::Done);
    }

    Table expected;
    expected.FileName = file;
    ASSERT_TRUE(LoadFile(expected).ok);
    RandomTableEdits edits(seed);
    RecordTexts held;
    int matched = -1;
    for (int k = 0; k <= kEdits && matched < 0; ++k) {
      if (k > 0) {
        ASSERT_TRUE(edits.Edit(expected));
      }
      NoteRecordTexts(expected, held);
      if (k >= child.reported && SameStoredTable(expected, restored)) matched = k;
    }
    EXPECT_GE(matched, child.reported)
        << "restored: no prefix of the edits from " << child.reported << " on";
    if (matched >= 0 && std::filesystem::exists(path))
      ExpectPlacedInTheirOwnRecords(file, ReadJournal(path), held);
  }
}

// Runs of journal_child with EDITS edits: the first goes to its end and shows how long the
// others may last; each of those is killed at a random moment within about as long.
class KilledRuns {
 public:
  KilledRuns(uint32_t seed, int edits) : rng_(seed), edits_(edits) {}

  // journal_child TABLE FOLDER SEED EDITS 5.
  ChildRun Run(const std::string& table, const std::string& journals, uint32_t seed) {
    std::optional<std::chrono::microseconds> delay;
    if (runs_ > 0) {
      delay = std::chrono::microseconds(
          std::uniform_int_distribution<int64_t>(0, whole_.count() + whole_.count() / 10)(rng_));
    }
    const auto started = std::chrono::steady_clock::now();
    const ChildRun child =
        RunChild({table, journals, std::to_string(seed), std::to_string(edits_), "5"}, delay);
    if (runs_++ == 0) {
      whole_ = std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::steady_clock::now() - started);
      EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
      EXPECT_EQ(child.reported, edits_);
    } else if (!WIFSIGNALED(child.status)) {
      EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
    }
    return child;
  }

  // Whether `restored` is `start` after some first k edits from `seed`, k >= `reported`.
  bool RestoredAPrefix(Table start, const Table& restored, uint32_t seed, int reported) const {
    RandomTableEdits edits(seed);
    for (int k = 0; k <= edits_; ++k) {
      if (k > 0 && !edits.Edit(start)) return false;
      if (k >= reported && SameStoredTable(start, restored)) return true;
    }
    return false;
  }

 private:
  std::mt19937 rng_;
  const int edits_;
  int runs_ = 0;
  std::chrono::microseconds whole_{0};
};

// The same for a table with no file: the next start finds the untitled journal the process
// left and makes the table from it alone.
TEST(JournalKeeper, AKilledProcessWithoutAFileLeavesExactlyAPrefixOfItsEdits) {
  KilledRuns runs(1787, 200);
  for (uint32_t seed = 200; seed < 205; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempFolder folder;
    const std::string journals = folder.File("journals/");
    const ChildRun child = runs.Run("", journals, seed);

    // The next start: the sample, or the table the journal left behind makes.
    Table restored;
    testing::MakeUntitledSample(restored);
    JournalKeeper next(journals);
    if (const std::string path = next.ClaimLeftUntitled(); !path.empty()) {
      const JournalContents j = ReadJournal(path);
      EXPECT_TRUE(j.state == JournalState::Valid || j.state == JournalState::Truncated)
          << static_cast<int>(j.state);
      EXPECT_TRUE(StartsWithUntitledStart(j.records));
      EXPECT_EQ(ReplayUntitledJournal(restored, j, true).result, ReplayResult::Done);
    }
    Table sample;
    testing::MakeUntitledSample(sample);
    EXPECT_TRUE(runs.RestoredAPrefix(std::move(sample), restored, seed, child.reported))
        << "restored: no prefix of the edits from " << child.reported << " on";
  }
}

}  // namespace
}  // namespace table
