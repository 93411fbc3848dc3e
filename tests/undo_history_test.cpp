// The undo history on tables read from files, with steps made as the command runner makes
// them: one per change, whatever sorts come between.

#include "core/undo_history.h"

#include <gtest/gtest.h>

#include <random>

#include "core/journal_keeper.h"
#include "core/recovery_journal.h"
#include "core/table.h"
#include "core/table_shape.h"
#include "random_table_edits.h"
#include "test_support.h"

namespace table {
namespace {

// What a table stores, in storage order, and what a save writes of it.
struct Stored {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> titles;
  AnsiCodePage codePage = AnsiCodePage::Utf8;
  std::string saved;
  bool operator==(const Stored&) const = default;
};

void PrintTo(const Stored& s, std::ostream* out) {
  *out << ::testing::PrintToString(s.titles) << " " << ::testing::PrintToString(s.cells)
       << " code page " << static_cast<int>(s.codePage) << "\n"
       << s.saved;
}

Stored StoredOf(const Table& t) {
  Stored s;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    s.cells.emplace_back();
    for (int32_t c = 1; c <= t.ColCount; ++c) s.cells.back().emplace_back(t.D.Cell(c, r));
  }
  s.titles = t.HeaderTitles;
  s.codePage = t.CodePage;
  s.saved = FormatTable(t, t.Delimiter);
  return s;
}

// Quotes that are not needed, a quoted separator, a line break in a cell and Windows-1252
// bytes: a row written anew would not be these bytes again.
const char kFile[] =
    "id,name,\"note\",amount,place\r\n"
    "1,\"Ann\",\"a,b\",10,na\xEFve\r\n"
    "2,Bob,\"two\nlines\",20,x\r\n"
    "3,\"Cy\",plain,30,\"y\"\r\n"
    "4,Di,\"\"\"q\"\"\",40,z\r\n"
    "5,Ed,e,50,caf\xE9\r\n"
    "6,Flo,f,60,w\r\n";

class UndoHistoryTest : public ::testing::Test {
 protected:
  void Load(Table& t, const std::string& bytes = kFile) {
    t.FileName = folder_.File("t.csv");
    table::testing::WriteBytes(t.FileName, bytes);
    ASSERT_TRUE(LoadFile(t).ok);
  }
  // One command: its changes are one step.
  template <typename Change>
  void Command(Table& t, Change&& change, bool continues = false) {
    history_.BeginStep(t, continues);
    change();
    history_.EndStep(t, "Change");
  }
  void Shuffle(Table& t) { std::shuffle(t.DX.begin() + 1, t.DX.end(), rng_); }

  table::testing::TempFolder folder_;
  UndoHistory history_;
  std::mt19937 rng_{7};
};

// Long random sequences of every kind of change, sorts among them: undone all the way, the
// table is the table as read, cell for cell in storage order, and saves as the file; redone all
// the way, it is the last table again and saves as it did. The recovery journal, which heard
// the undos and redos as changes, restores the table as it is then.
TEST_F(UndoHistoryTest, RandomSequencesUndoToTheFileAndRedoToTheLastTable) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    Table t;
    Load(t);
    JournalKeeper keeper(folder_.File("journals/"));
    keeper.Restart(t, true);
    t.Changes = &keeper;
    history_.Clear();
    const Stored read = StoredOf(t);
    ASSERT_EQ(read.saved, kFile);
    table::testing::RandomTableEdits edits(seed);
    for (int i = 0; i < 80; ++i) {
      bool ok = true;
      Command(t, [&] { ok = edits.Edit(t); });
      ASSERT_TRUE(ok);
    }
    const Stored last = StoredOf(t);
    for (int round = 0; round < 2; ++round) {
      while (history_.CanUndo()) {
        if (rng_() % 3 == 0) Shuffle(t);
        ASSERT_EQ(history_.Undo(t).result, UndoOutcome::Result::Done);
        std::string why;
        ASSERT_TRUE(TableIsConsistent(t, &why)) << why;
      }
      ASSERT_EQ(StoredOf(t), read);
      EXPECT_EQ(t.Dirty, 0);
      while (history_.CanRedo()) {
        if (rng_() % 3 == 0) Shuffle(t);
        ASSERT_EQ(history_.Redo(t).result, UndoOutcome::Result::Done);
      }
      ASSERT_EQ(StoredOf(t), last);
    }
    // Half way back, as a kill would find it.
    for (size_t i = 0; i < history_.UndoCount() / 2; ++i) (void)history_.Undo(t);
    ASSERT_TRUE(keeper.FlushNow());
    Table restored;
    Load(restored);
    (void)ReplayJournal(restored, ReadJournal(keeper.JournalPathFor(t.FileName)));
    Stored shown = StoredOf(t);
    Stored back = StoredOf(restored);
    // A restore writes every changed row anew: only the cells must agree.
    shown.saved.clear();
    back.saved.clear();
    EXPECT_EQ(back, shown);
    t.Changes = nullptr;
  }
}

// A typed edit is one step, however many keystrokes, and the bytes of a keystroke's text are
// taken back for the next only while no step holds them.
TEST_F(UndoHistoryTest, AnEditIsOneStepAndItsKeystrokesReuseTheirBytes) {
  Table t;
  Load(t);
  const Stored read = StoredOf(t);
  const size_t before = t.D.ArenaSize();
  const std::string typed[] = {"A", "An", "Ann!"};
  for (const std::string& text : typed) {
    Command(
        t, [&] { ASSERT_TRUE(t.D.ReplaceCell(2, 1, text)); }, true);
  }
  EXPECT_EQ(t.D.ArenaSize(), before + 4);  // each keystroke took the bytes of the one before
  EXPECT_EQ(history_.UndoCount(), 1u);
  // A command between them ends the edit's step.
  Command(t, [&] { ASSERT_TRUE(t.D.SetCell(3, 1, "x")); });
  Command(
      t, [&] { ASSERT_TRUE(t.D.ReplaceCell(3, 1, "xy")); }, true);
  EXPECT_EQ(history_.UndoCount(), 3u);
  EXPECT_EQ(t.D.Cell(3, 1), "xy");
  (void)history_.Undo(t);
  EXPECT_EQ(t.D.Cell(3, 1), "x");  // "x" was not overwritten by "xy"
  (void)history_.Undo(t);
  (void)history_.Undo(t);
  EXPECT_EQ(StoredOf(t), read);
  EXPECT_EQ(history_.Redo(t).name, "Change");
  EXPECT_EQ(t.D.Cell(2, 1), "Ann!");
  // An edit put back as it was (ESC) is no step, and its row is written as read again.
  const Stored edited = StoredOf(t);
  const std::string original(t.D.Cell(3, 2));
  Command(
      t, [&] { ASSERT_TRUE(t.D.ReplaceCell(3, 2, "Bobby")); }, true);
  Command(
      t, [&] { ASSERT_TRUE(t.D.ReplaceCell(3, 2, original)); }, true);
  EXPECT_EQ(StoredOf(t), edited);
  EXPECT_FALSE(history_.CanRedo());
  EXPECT_EQ(history_.UndoCount(), 1u);
}

// Deleted rows come back where they were stored and where they were shown; undone after a
// sort, they come back with their cells and records, the other rows staying as sorted.
TEST_F(UndoHistoryTest, DeletedRowsComeBackWithTheirCellsAfterASort) {
  Table t;
  Load(t);
  const Stored read = StoredOf(t);
  Shuffle(t);
  const std::vector<int32_t> shown = t.DX;
  Command(t, [&] {
    ASSERT_EQ(ApplyShapeChange(t, {ShapeChange::Kind::DeleteRows, 2, 3}), ShapeResult::Done);
  });
  ASSERT_EQ(t.RowCount, 3);
  const UndoOutcome undone = history_.Undo(t);
  EXPECT_EQ(StoredOf(t), read);
  EXPECT_EQ(t.DX, shown);
  EXPECT_FALSE(undone.shapeChanges.empty());
  (void)history_.Redo(t);
  EXPECT_EQ(t.RowCount, 3);
  Shuffle(t);
  (void)history_.Undo(t);
  EXPECT_EQ(StoredOf(t), read);
}

// Saving keeps the steps; the table is changed again as soon as an undo or a redo leaves the
// saved state, and unchanged when it arrives back at exactly that state.
TEST_F(UndoHistoryTest, TheSavedStateIsCleanWhereverItIsReached) {
  Table t;
  Load(t);
  Command(t, [&] {
    ASSERT_TRUE(t.D.SetCell(1, 1, "a"));
    t.Dirty = 1;
  });
  Command(t, [&] {
    ASSERT_TRUE(t.D.SetCell(1, 2, "b"));
    t.Dirty = 1;
  });
  Command(t, [&] { MarkClean(t); });  // a save
  EXPECT_EQ(history_.UndoCount(), 2u);
  (void)history_.Undo(t);
  EXPECT_EQ(t.Dirty, 1);
  (void)history_.Undo(t);
  EXPECT_EQ(t.Dirty, 1);
  (void)history_.Redo(t);
  (void)history_.Redo(t);
  EXPECT_EQ(t.Dirty, 0);
  // A new command after an undo drops the redo stack: the saved state is gone for good.
  (void)history_.Undo(t);
  Command(t, [&] {
    ASSERT_TRUE(t.D.SetCell(1, 3, "c"));
    t.Dirty = 1;
  });
  EXPECT_FALSE(history_.CanRedo());
  (void)history_.Undo(t);
  EXPECT_EQ(t.Dirty, 1);
}

// The steps stay within their budget: the oldest go, and the history says so once.
TEST_F(UndoHistoryTest, TheOldestStepsGoWhenTheBudgetIsFull) {
  Table t;
  Load(t);
  history_.SetBudgetForTesting(4096);
  for (int i = 0; i < 200; ++i) {
    Command(t, [&] {
      for (int32_t r = 1; r <= t.RowCount; ++r) ASSERT_TRUE(t.D.SetCell(1, r, std::to_string(i)));
      t.Dirty = 1;
    });
  }
  EXPECT_LE(history_.MemoryBytes(), 4096u);
  EXPECT_GT(history_.UndoCount(), 1u);
  EXPECT_LT(history_.UndoCount(), 200u);
  EXPECT_TRUE(history_.TakeDroppedNotice());
  EXPECT_FALSE(history_.TakeDroppedNotice());
  while (history_.CanUndo()) (void)history_.Undo(t);
  EXPECT_EQ(t.Dirty, 1);  // the file's state went with the oldest steps
  EXPECT_NE(t.D.Cell(1, 1), "1");
}

// Without memory to keep what a command changes, the command changes nothing: what it did
// before memory ran out is taken back.
TEST_F(UndoHistoryTest, ACommandWhoseChangesCannotBeKeptIsTakenBack) {
  Table t;
  Load(t);
  const Stored read = StoredOf(t);
  history_.BeginStep(t, false);
  t.D.SetHandle(1, 1, 0);
  ByteBuffer::FailAllocationForTesting(0);
  const table::testing::OnScopeExit reset([] { ByteBuffer::FailAllocationForTesting(-1); });
  bool threw = false;
  try {
    for (int32_t r = 2; r <= t.RowCount; ++r) t.D.SetHandle(2, r, 0);
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  EXPECT_TRUE(threw);
  EXPECT_TRUE(history_.EndStep(t, "Delete").takenBack);
  EXPECT_EQ(StoredOf(t), read);
  EXPECT_FALSE(history_.CanUndo());
}

// A command that says how many cells it is about to change has their record take its room at
// once. Told too many, or more than the budget, the step gives back what it did not use, is
// kept and undoes as the step of a command that said nothing.
TEST_F(UndoHistoryTest, ACommandThatSaysHowManyCellsItChangesIsKeptAsAnyOther) {
  const auto emptyAll = [](Table& t) {
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      CellHandle* row = t.D.RowHandles(r);
      std::fill(row, row + t.ColCount, CellHandle{0});
    }
    t.Dirty = 1;
  };
  Table plain;
  Load(plain);
  const Stored read = StoredOf(plain);
  Command(plain, [&] { emptyAll(plain); });
  const size_t plainBytes = history_.MemoryBytes();
  const uint64_t cells = uint64_t{6} * 5;
  for (const auto& [told, budget] :
       {std::pair{cells, size_t{0}}, std::pair{cells + 1'000'000, size_t{0}},
        std::pair{cells + 1'000'000, size_t{4096}}}) {
    SCOPED_TRACE(told);
    Table t;
    Load(t);
    UndoHistory history;
    history.SetBudgetForTesting(budget);
    history.BeginStep(t, false);
    history.ExpectCells(t, told, 6);
    emptyAll(t);
    (void)history.EndStep(t, "Delete");
    EXPECT_LE(history.MemoryBytes(), plainBytes);
    ASSERT_TRUE(history.CanUndo());
    (void)history.Undo(t);
    EXPECT_EQ(StoredOf(t), read);
  }
}

}  // namespace
}  // namespace table
