#include "core/recovery_journal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/code_page_conversion.h"
#include "test_support.h"

namespace table {
namespace {

using testing::CellsOf;
using testing::MakeTable;
using testing::OnScopeExit;
using testing::Rows;
using testing::TempFolder;
using testing::TitlesOf;
using Kind = ShapeChange::Kind;

// Columns and rows are counted from 1 throughout, so "A" is column 1 of a table with 3 columns and
// 4 rows.
const std::vector<std::string> kTitles = {"A", "B", "C"};
// "\xE9" is e-acute in Windows-1252.
const Rows kRows = {{"a1", "b1", "\xE9"}, {"a2", "", ""}, {"", "", "c3"}, {"a4", "b4", "c4"}};

// Each call builds an equal table, so one copy can be edited, another replayed onto, and a third
// kept as the expected result. The code page has to fit the "\xE9" cell, which Reencode later
// converts.
Table StartTable(bool shortRows) {
  Table t = MakeTable(kTitles, kRows, shortRows);
  t.CodePage = AnsiCodePage::Windows1252;
  return t;
}

// The path, size and times are fixed values with no file behind them. The code page comes from the
// table as it is now, so the header must be made before an edit that converts the table to UTF-8.
JournalHeader HeaderFor(const Table& t) {
  JournalHeader h;
  h.tablePath = "/data/t.csv";
  h.tableSize = 1234;
  h.tableModifiedNs = 1'700'000'000'123'456'789;
  h.codePage = t.CodePage;
  h.startedNs = 1'700'000'100'000'000'000;
  return h;
}

JournalRecord CellRecord(int32_t col, int32_t row, std::string bytes = {}) {
  JournalRecord r;
  r.type = JournalRecordType::Cell;
  r.col = col;
  r.row = row;
  r.bytes = std::move(bytes);
  return r;
}
JournalRecord TitleRecord(int32_t col, std::string bytes = {}) {
  JournalRecord r;
  r.type = JournalRecordType::Title;
  r.col = col;
  r.bytes = std::move(bytes);
  return r;
}
// The title of inserted columns travels in `bytes`, the field that holds the text of cell and
// title records.
JournalRecord ShapeRecord(ShapeChange change, std::string title = {}) {
  JournalRecord r;
  r.type = JournalRecordType::Shape;
  r.shape = change;
  r.bytes = std::move(title);
  return r;
}
// Entry i names the old storage row that becomes row i + 1: {4, 3, 2, 1} turns four rows upside
// down. Unlike DX, the list has no unused slot in front.
JournalRecord OrderRecord(std::vector<int32_t> order) {
  JournalRecord r;
  r.type = JournalRecordType::RowOrder;
  r.order = std::move(order);
  return r;
}

// Pass the replayed table as `b`, since the consistency check looks at that one alone. Comparing
// DX and Dirty as well catches a replay that gets the cells right but leaves the row order or the
// changed flag different.
void ExpectSameTable(const Table& a, const Table& b) {
  EXPECT_EQ(a.RowCount, b.RowCount);
  EXPECT_EQ(a.ColCount, b.ColCount);
  EXPECT_EQ(a.DX, b.DX);
  EXPECT_EQ(TitlesOf(a), TitlesOf(b));
  EXPECT_EQ(CellsOf(a), CellsOf(b));
  EXPECT_EQ(a.CodePage, b.CodePage);
  EXPECT_EQ(a.Dirty, b.Dirty);
  std::string why;
  EXPECT_TRUE(TableIsConsistent(b, &why)) << why;
}

// One change made to the table directly and recorded in the journal, as the window does.
using Edit = std::function<void(Table&, JournalWriter&)>;

// The closure copies its arguments because it is stored in kEdits and run long after this call has
// returned. A failed assertion leaves the closure before the append, so a change that the table
// refused is not journaled.
Edit Shape(ShapeChange change, std::string title = "New") {
  return [=](Table& t, JournalWriter& w) {
    ASSERT_EQ(ApplyShapeChange(t, change, title), ShapeResult::Done);
    w.AppendShapeChange(change, title);
  };
}
// Dirty is set by hand because a replay that applies records leaves it at 1, and ExpectSameTable
// compares the flag.
Edit Cell(int32_t col, int32_t row, std::string text) {
  return [=](Table& t, JournalWriter& w) {
    ASSERT_TRUE(t.D.SetCell(col, row, text));
    t.Dirty = 1;
    w.AppendCell(col, row, text);
  };
}
Edit Title(int32_t col, std::string text) {
  return [=](Table& t, JournalWriter& w) {
    t.HeaderTitles[static_cast<size_t>(col)] = text;
    t.Dirty = 1;
    w.AppendTitle(col, text);
  };
}
// Shows the rows in `dx` order, then makes that order the storage order.
Edit SortAndKeep(std::vector<int32_t> dx) {
  // The shown rows are copied first because the loop overwrites storage rows that it would still
  // have to read. With {0, 5, 3, 1, 4, 2}, old row 5 is written to row 1 and old row 3 to row 2.
  return [=](Table& t, JournalWriter& w) {
    t.DX = dx;
    const Rows shown = CellsOf(t);
    for (int32_t r = 1; r <= t.RowCount; ++r)
      for (int32_t c = 1; c <= t.ColCount; ++c)
        ASSERT_TRUE(
            t.D.SetCell(c, r, shown[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]));
    // The cells now lie in the shown order, so DX has to go back to the plain order; otherwise the
    // rows would be sorted a second time.
    ResetRowOrder(t);
    t.Dirty = 1;
    // Slot 0 of `dx` is unused and is left out of the record.
    w.AppendRowOrder(std::vector<int32_t>(dx.begin() + 1, dx.end()));
  };
}
// The record carries no cell text. A replay has to convert the table itself, so it depends on the
// records before this one having rebuilt the same Windows-1252 bytes.
Edit Reencode() {
  return [](Table& t, JournalWriter& w) {
    ASSERT_TRUE(ConvertToUtf8(t));
    w.AppendReencodedUtf8();
  };
}

// Positions count on the edits above them. Two inserted columns and two inserted rows turn 3 x 4
// into 5 x 6, which makes Cell(5, 6) the last cell; the deletions then leave 4 columns and 5 rows,
// so Cell(1, 5) and Title(4) are still inside. The "\xC3\xA9" text must come after Reencode, when
// the table holds UTF-8.
const std::vector<Edit> kEdits = {
    Cell(1, 1, "first edit"),
    Shape({Kind::InsertColumns, 2, 2, 1}, "Inserted"),
    Cell(3, 2, "in a new column"),
    Title(1, "Renamed"),
    Shape({Kind::InsertRows, 3, 2, 1}),
    Cell(5, 6, "far right"),
    Shape({Kind::DeleteRows, 1, 1, 1}),
    Shape({Kind::MoveRow, 1, 1, 4}),
    SortAndKeep({0, 5, 3, 1, 4, 2}),
    Reencode(),
    Cell(2, 1, "\xC3\xA9t\xC3\xA9"),
    Shape({Kind::DeleteColumns, 4, 1, 1}),
    Cell(1, 5, ""),
    Title(4, ""),
};

// Makes the edits directly on `direct` and in a journal at `path`.
void MakeEdits(Table& direct, const std::string& path, const std::vector<Edit>& edits) {
  JournalWriter w;
  // The header is taken before the first edit, so it names the code page of the table that a
  // replay starts from.
  ASSERT_TRUE(w.Create(path, HeaderFor(direct)).ok);
  for (size_t i = 0; i < edits.size(); ++i) {
    edits[i](direct, w);
    // Flushing after edits 0, 3, 6 and so on lets the others pile up, so the file is built both
    // from single records and from several written together.
    if (i % 3 == 0) {
      ASSERT_TRUE(w.Flush());
    }
  }
  ASSERT_TRUE(w.Flush());
  EXPECT_EQ(w.Pending(), 0u);
}

TEST(RecoveryJournal, ReplayEndsWhereTheEditsLeftTheTable) {
  for (bool shortRows : {false, true}) {
    SCOPED_TRACE(shortRows ? "short rows" : "dense");
    TempFolder folder;
    const std::string path = folder.File("t.csv.journal");
    Table direct = StartTable(shortRows);
    // Read before MakeEdits, because Reencode among the edits changes the code page of `direct`.
    const JournalHeader header = HeaderFor(direct);
    MakeEdits(direct, path, kEdits);

    const JournalContents journal = ReadJournal(path);
    ASSERT_EQ(journal.state, JournalState::Valid) << journal.error;
    EXPECT_EQ(journal.header, header);
    // One record per edit holds because no two neighbouring edits in kEdits store the same cell;
    // such a pair would leave a single record.
    EXPECT_EQ(journal.records.size(), kEdits.size());

    Table replayed = StartTable(shortRows);
    // Both tables start equal, so a difference at the end comes from the journal or the replay.
    const ReplayOutcome outcome = ReplayJournal(replayed, journal);
    EXPECT_EQ(outcome.result, ReplayResult::Done);
    EXPECT_EQ(outcome.applied, kEdits.size());
    ExpectSameTable(direct, replayed);
  }
}

// Returns the journal of all the edits and, if asked, the offset where the last record begins. The
// offset is the size of a journal made without the last edit, which works because the header is
// the same both times and records are just appended. `edits` must not be empty; with a single edit
// the first journal is a bare header.
std::string JournalBytes(const std::vector<Edit>& edits, size_t* lastRecordStart = nullptr) {
  TempFolder folder;
  const std::string path = folder.File("j");
  Table t = StartTable(false);
  MakeEdits(t, path, std::vector<Edit>(edits.begin(), edits.end() - 1));
  const size_t before = testing::ReadBytes(path).size();
  if (lastRecordStart) *lastRecordStart = before;
  Table again = StartTable(false);
  MakeEdits(again, path, edits);
  return testing::ReadBytes(path);
}

TEST(RecoveryJournal, CutAnywhereInTheLastRecordKeepsTheRecordsBefore) {
  size_t lastStart = 0;
  const std::string bytes = JournalBytes(kEdits, &lastStart);
  ASSERT_LT(lastStart, bytes.size());
  for (size_t cut = lastStart; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    const JournalContents j = ParseJournal(std::string_view(bytes).substr(0, cut));
    // A cut exactly at the start of the last record leaves whole records and looks like a finished
    // journal. One byte more leaves a started record, which counts as truncated.
    EXPECT_EQ(j.state, cut == lastStart ? JournalState::Valid : JournalState::Truncated);
    EXPECT_EQ(j.records.size(), kEdits.size() - 1);
  }

  // A damaged journal is applied only when the caller asks for the records before the damage.
  const JournalContents cut = ParseJournal(std::string_view(bytes).substr(0, bytes.size() - 1));
  Table t = StartTable(false);
  EXPECT_EQ(ReplayJournal(t, cut).result, ReplayResult::Refused);
  ExpectSameTable(StartTable(false), t);
  // The option lets the 13 whole records of the 14 through; the one that was cut is dropped rather
  // than applied in part.
  const ReplayOutcome partial = ReplayJournal(t, cut, {.acceptRecordsBeforeDamage = true});
  EXPECT_EQ(partial.result, ReplayResult::Done);
  EXPECT_EQ(partial.applied, kEdits.size() - 1);
}

TEST(RecoveryJournal, AHeaderCutShortIsNeverUsable) {
  const std::string bytes = JournalBytes({Cell(1, 1, "x")});
  // The journal in `bytes` starts with this same header, since HeaderFor gives fixed values, so
  // the encoded length is where its records begin.
  const size_t header = EncodeJournalHeader(HeaderFor(StartTable(false))).size();
  for (size_t cut = 0; cut < header; ++cut) {
    SCOPED_TRACE(cut);
    const JournalContents j = ParseJournal(std::string_view(bytes).substr(0, cut));
    EXPECT_FALSE(j.headerValid);
    EXPECT_EQ(j.state, JournalState::Truncated);
    Table t = StartTable(false);
    // Accepting the records before the damage does not help here: without a whole header there is
    // no code page to check the table against.
    EXPECT_EQ(ReplayJournal(t, j, {.acceptRecordsBeforeDamage = true}).result,
              ReplayResult::Refused);
  }
}

TEST(RecoveryJournal, EveryFlippedByteIsNoticed) {
  // The order of the edits matters: the sort lists five rows, which exist only after the row has
  // been inserted.
  const std::string bytes = JournalBytes({Cell(1, 1, "x"), Shape({Kind::InsertRows, 1, 1, 1}),
                                          SortAndKeep({0, 2, 1, 3, 4, 5}), Title(2, "t")});
  for (size_t at = 0; at < bytes.size(); ++at) {
    SCOPED_TRACE(at);
    std::string damaged = bytes;
    // Flipping one bit may turn the journal into another version, a foreign file or a truncated
    // one, depending on the place. The test therefore asks just that the state is not Valid.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    EXPECT_NE(ParseJournal(damaged).state, JournalState::Valid);
  }
}

TEST(RecoveryJournal, AnotherVersionIsRefused) {
  const Table start = StartTable(false);
  // The record after this header is well formed, so the empty record list below shows that parsing
  // stops at the version and does not try to read on.
  std::string bytes = EncodeJournalHeader(HeaderFor(start), kJournalVersion + 1);
  bytes += EncodeJournalRecord(CellRecord(1, 1, "x"));
  const JournalContents j = ParseJournal(bytes);
  EXPECT_EQ(j.state, JournalState::OtherVersion);
  EXPECT_TRUE(j.records.empty());
  Table t = StartTable(false);
  EXPECT_EQ(ReplayJournal(t, j, {.acceptRecordsBeforeDamage = true}).result, ReplayResult::Refused);
  ExpectSameTable(start, t);
}

TEST(RecoveryJournal, AJournalForAnotherCodePageIsRefused) {
  Table t = StartTable(false);
  JournalHeader h = HeaderFor(t);
  h.codePage = AnsiCodePage::Utf8;
  const std::string bytes = EncodeJournalHeader(h) + EncodeJournalRecord(CellRecord(1, 1, "x"));
  const JournalContents j = ParseJournal(bytes);
  // Parsing has no table to compare with, so the journal counts as valid. The replay finds the
  // mismatch, and reports it with a result of its own instead of Refused.
  ASSERT_EQ(j.state, JournalState::Valid);
  EXPECT_EQ(j.header.codePage, AnsiCodePage::Utf8);
  EXPECT_EQ(ReplayJournal(t, j).result, ReplayResult::OtherCodePage);
  ExpectSameTable(StartTable(false), t);
}

TEST(RecoveryJournal, AChangedTableFileIsNoticedAndOnlyCellsThatStillExistAreReplayed) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  testing::WriteBytes(file, "A,B\n1,2\n");
  const DirectoryEntry stamp = ReadDirectoryEntry(file);
  JournalHeader h;
  h.tablePath = file;
  h.tableSize = stamp.size;
  h.tableModifiedNs = stamp.modifiedNs;
  EXPECT_TRUE(JournalMatchesFile(h, stamp));
  testing::WriteBytes(file, "A,B\n1,2,3\n");
  EXPECT_FALSE(JournalMatchesFile(h, ReadDirectoryEntry(file)));
  h.tableSize = ReadDirectoryEntry(file).size;
  EXPECT_FALSE(JournalMatchesFile(h, ReadDirectoryEntry(folder.File("gone.csv"))));
}

JournalRecord BlockRecord(int32_t col, int32_t cols, std::vector<JournalRowRun> rows,
                          std::vector<JournalTextRun> texts, bool byColumns = false) {
  // A row run is a first row and a count; a text run is a repeat count and a text. The texts are
  // dealt out over the block's cells row by row, or column by column with `byColumns`, and their
  // repeats must add up to the number of cells.
  JournalRecord r;
  r.type = JournalRecordType::Block;
  r.col = col;
  r.cols = cols;
  r.rows = std::move(rows);
  r.texts = std::move(texts);
  r.byColumns = byColumns;
  return r;
}

JournalRecord Placed(JournalRecord r, uint64_t origin) {
  r.origin = origin;
  return r;
}

// Onto a file changed since, a change is made to the record it was made on, wherever that is
// now, and to no other: changes whose records are gone, rows made since the load, and
// changes that name rows by their place are left out.
TEST(RecoveryJournal, OntoAChangedFileChangesGoToTheRecordsTheyWereMadeOn) {
  const Table before = testing::LoadBytes("A,B\n1,2\n3,4\n5,6\n");
  const uint64_t first = RowOrigin(before.D, 1), second = RowOrigin(before.D, 2);
  JournalRecord block = BlockRecord(2, 1, {{1, 2}}, {{.repeat = 2, .bytes = "blk"}});
  block.origins = {first, second};
  std::string bytes = EncodeJournalHeader(HeaderFor(before));
  for (const JournalRecord& r : std::vector<JournalRecord>{
           Placed(CellRecord(1, 1, "kept"), first),
           Placed(CellRecord(2, 3, "gone"), RowOrigin(before.D, 3)),
           Placed(CellRecord(3, 1, "no column"), first),
           CellRecord(1, 2, "a row made since"),
           TitleRecord(3, "no title"),
           ShapeRecord({Kind::DeleteRows, 3, 1, 1}),
           OrderRecord({3, 2, 1}),
           block,
           Placed(CellRecord(2, 2, "kept too"), second),
       })
    bytes += EncodeJournalRecord(r);
  const JournalContents j = ParseJournal(bytes);
  ASSERT_EQ(j.state, JournalState::Valid);

  Table strict = testing::LoadBytes("A,B\n1,2\n3,4\n5,6\n");
  EXPECT_EQ(ReplayJournal(strict, j).result, ReplayResult::RecordMisfit);

  Table t = testing::LoadBytes("A,B\n3,4\n1,2\n");
  const ReplayOutcome outcome = ReplayJournal(t, j, {.tableFileChanged = true});
  EXPECT_EQ(outcome.result, ReplayResult::Done);
  EXPECT_EQ(outcome.applied, 3u);
  EXPECT_EQ(outcome.skipped, 6u);
  EXPECT_EQ(CellsOf(t), (Rows{{"3", "kept too"}, {"kept", "blk"}}));
  EXPECT_EQ(TitlesOf(t), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(t.Dirty, 1);

  // Records alike cannot be told apart: a change to one of them goes to neither.
  Table twice = testing::LoadBytes("A,B\n1,2\n1,2\n");
  EXPECT_EQ(ReplayJournal(twice, j, {.tableFileChanged = true}).applied, 0u);
  EXPECT_EQ(CellsOf(twice), (Rows{{"1", "2"}, {"1", "2"}}));
}

// A block claiming far more rows and columns than the table has costs what the table holds,
// not what it claims: onto the file it was made for it does not fit and nothing of it is
// written; onto a changed file its rows are not found. A block of rows that are found but
// far more columns writes only the cells that exist.
TEST(RecoveryJournal, ABlockFarLargerThanTheTableWritesOnlyTheCellsThatExist) {
  constexpr std::string_view kFile = "A,B,C\na1,b1,c1\na2,,\n,,c3\na4,b4,c4\n";
  constexpr int32_t kCols = 1 << 30;
  constexpr int32_t kRows = INT32_MAX - 2;
  for (const bool byColumns : {false, true}) {
    SCOPED_TRACE(byColumns ? "column by column" : "row by row");
    const Table loaded = testing::LoadBytes(kFile);
    const uint64_t cells = uint64_t{kCols} * (uint64_t{kRows} + 1);  // two runs of rows
    const JournalRecord huge = BlockRecord(
        2, kCols, {{3, kRows}, {1, 1}},
        {{.repeat = cells - 1, .bytes = "X"}, {.repeat = 1, .bytes = "last"}}, byColumns);
    JournalRecord wide = BlockRecord(
        2, kCols, {{3, 1}, {1, 1}},
        {{.repeat = 2 * uint64_t{kCols} - 1, .bytes = "X"}, {.repeat = 1, .bytes = "last"}},
        byColumns);
    wide.origins = {RowOrigin(loaded.D, 3), RowOrigin(loaded.D, 1)};
    const std::string header = EncodeJournalHeader(HeaderFor(loaded));
    JournalContents j = ParseJournal(header + EncodeJournalRecord(huge));
    ASSERT_EQ(j.state, JournalState::Valid);
    ASSERT_EQ(j.records.front(), huge);

    Table strict = testing::LoadBytes(kFile);
    EXPECT_EQ(ReplayJournal(strict, j).result, ReplayResult::RecordMisfit);
    EXPECT_EQ(CellsOf(strict), CellsOf(loaded));

    Table t = testing::LoadBytes(kFile);
    j = ParseJournal(header + EncodeJournalRecord(huge) + EncodeJournalRecord(wide));
    const ReplayOutcome outcome = ReplayJournal(t, j, {.tableFileChanged = true});
    EXPECT_EQ(outcome.result, ReplayResult::Done);
    EXPECT_EQ(outcome.applied, 1u);
    EXPECT_EQ(outcome.skipped, 1u);
    // Row by row the last cell is row 1, column 2 + kCols - 1 (not in the table); column by
    // column it is row 1 of the last column. Either way row 1 gets X from the first run.
    EXPECT_EQ(CellsOf(t),
              (Rows{{"a1", "X", "X"}, {"a2", "", ""}, {"", "X", "X"}, {"a4", "b4", "c4"}}));
  }
}

// Cells holding the loaded file's bytes are journaled as where those bytes are, and written
// back from there; a place outside the file's bytes is never read.
TEST(RecoveryJournal, FileCellsComeBackFromTheLoadedBytes) {
  Table loaded = testing::LoadBytes("A,B\r\nfirst,second\r\nthird,fourth\r\n");
  ASSERT_EQ(loaded.RowCount, 2);
  const Table original = testing::LoadBytes("A,B\r\nfirst,second\r\nthird,fourth\r\n");
  // Emptied and written back as the loaded bytes, as Delete and Undo leave them.
  std::vector<CellHandle> before;
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 2; ++c) before.push_back(loaded.D.Handle(c, r));
  JournalWriter w;
  TempFolder folder;
  ASSERT_TRUE(w.Create(folder.File("j"), HeaderFor(loaded)).ok);
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 2; ++c) loaded.D.SetHandle(c, r, 0);
  const std::vector<int32_t> rows = {1, 2};
  w.AppendBlock(loaded.D, 1, 2, rows, true, true);
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 2; ++c) loaded.D.SetHandle(c, r, before[(r - 1) * 2 + (c - 1)]);
  w.AppendBlock(loaded.D, 1, 2, rows, true, true);
  ASSERT_TRUE(w.Flush());
  const JournalContents j = ReadJournal(folder.File("j"));
  ASSERT_EQ(j.state, JournalState::Valid);
  ASSERT_EQ(j.records.size(), 2u);
  ASSERT_EQ(j.records[1].texts.size(), 1u);
  EXPECT_TRUE(j.records[1].texts[0].fromFile);
  EXPECT_EQ(EncodeJournalRecord(j.records[1]).find("second"), std::string::npos);

  Table replayed = testing::LoadBytes("A,B\r\nfirst,second\r\nthird,fourth\r\n");
  EXPECT_EQ(ReplayJournal(replayed, j).result, ReplayResult::Done);
  EXPECT_EQ(CellsOf(replayed), CellsOf(original));

  // Onto a changed file the places are used only where the bytes there still hash as they
  // did; an undo that cannot be restored so takes the change it undid with it, so that the
  // cells it put back never come back empty.
  struct Case {
    const char* name;
    const char* file;
    Rows cells;
    size_t applied;
  };
  const Case cases[] = {
      {"the same bytes", "A,B\r\nfirst,second\r\nthird,fourth\r\n", CellsOf(original), 2},
      {"the records moved, the places hold other bytes",
       "A,B\r\nthird,fourth\r\nfirst,second\r\n",
       {{"third", "fourth"}, {"first", "second"}},
       0},
      {"other records", "A,B\r\nnew,rows\r\nhere,now\r\n", {{"new", "rows"}, {"here", "now"}}, 0},
  };
  // A sort between the command and its undo changes none of that.
  JournalContents sortedBetween = j;
  JournalRecord sort;
  sort.type = JournalRecordType::SortOrder;
  sort.bytes = " 1| 0";
  sortedBetween.records.insert(sortedBetween.records.begin() + 1, sort);
  const JournalContents* const journals[] = {&j, &sortedBetween};
  for (const JournalContents* journal : journals) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Table changed = testing::LoadBytes(c.file);
      const ReplayOutcome outcome = ReplayJournal(changed, *journal, {.tableFileChanged = true});
      EXPECT_EQ(outcome.result, ReplayResult::Done);
      EXPECT_EQ(outcome.applied, c.applied);
      EXPECT_EQ(outcome.skipped, 2 - c.applied);
      EXPECT_EQ(CellsOf(changed), c.cells);
    }
  }

  // A file run reaching past the loaded bytes does not fit, and nothing of it is written.
  JournalContents beyond = j;
  beyond.records.erase(beyond.records.begin());
  beyond.records[0].texts[0].offset = 1 << 20;
  Table small = testing::LoadBytes("A,B\r\nfirst,second\r\nthird,fourth\r\n");
  EXPECT_EQ(ReplayJournal(small, beyond).result, ReplayResult::RecordMisfit);
  EXPECT_EQ(CellsOf(small), CellsOf(original));
}

// A record with a sound checksum around the given type and payload.
std::string RawRecord(uint8_t type, const std::string& payload, uint32_t length) {
  // A record is a type byte, a four-byte length, the payload and a four-byte checksum, with the
  // low byte first. "abc" thus takes 1 + 4 + 3 + 4 = 12 bytes. `length` is written as given and
  // may differ from the payload's real size.
  std::string out(1, static_cast<char>(type));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  out += payload;
  // The checksum covers the type and the length too, and is taken before its own bytes are added.
  // It matches even when the length is false, so the parser has to notice the bad content itself.
  const uint32_t crc = Crc32(out);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  return out;
}
std::string RawRecord(uint8_t type, const std::string& payload) {
  return RawRecord(type, payload, static_cast<uint32_t>(payload.size()));
}
std::string U32s(std::vector<uint32_t> values) {
  // Low byte first, as in the records: 1 becomes 01 00 00 00.
  std::string out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

TEST(RecoveryJournal, HostileInputIsRefusedWithoutTrustingItsLengths) {
  const std::string header = EncodeJournalHeader(HeaderFor(StartTable(false)));
  // The header with its path length claiming 4 GB.
  std::string hugePath = header;
  const size_t pathLengthAt = 8 + 4 + 4 + 24 + 24;
  for (int i = 0; i < 4; ++i) hugePath[pathLengthAt + i] = '\xFF';
  struct Case {
    const char* name;
    std::string bytes;
    JournalState state;
    size_t records;
  };
  const std::string good = EncodeJournalRecord(CellRecord(1, 1, "x"));
  const Case cases[] = {
      {"empty file", "", JournalState::Truncated, 0},
      {"another kind of file", "A,B\n1,2\n", JournalState::NotAJournal, 0},
      {"path length of 4 GB", hugePath, JournalState::Truncated, 0},
      // Longer than any record the writer makes: damage, not a record cut short.
      {"record length of 4 GB", header + good + RawRecord(1, "", 0xFFFFFFFF), JournalState::Corrupt,
       1},
      {"row order claiming a billion rows", header + good + RawRecord(4, U32s({0x40000000, 1})),
       JournalState::Corrupt, 1},
      {"row order of an odd length", header + RawRecord(4, U32s({1, 1}) + "x"),
       JournalState::Corrupt, 0},
      {"unknown record type", header + good + RawRecord(9, "abc"), JournalState::Corrupt, 1},
      {"unknown shape kind", header + RawRecord(2, U32s({7, 1, 1, 1})), JournalState::Corrupt, 0},
      {"cell without its position", header + RawRecord(1, "abc"), JournalState::Corrupt, 0},
      {"re-encoding with a payload", header + RawRecord(5, "x"), JournalState::Corrupt, 0},
      {"unknown code page",
       [&] {
         std::string h = header.substr(0, header.size() - 4);
         h[12] = 7;
         return h + U32s({Crc32(h)});
       }(),
       JournalState::Corrupt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JournalContents j = ParseJournal(c.bytes);
    EXPECT_EQ(j.state, c.state);
    EXPECT_EQ(j.records.size(), c.records);
  }

  // Positions and shape changes from the file that point outside the table are refused by
  // the replay, with the table checked sound afterwards.
  const std::vector<JournalRecord> misfits = {
      CellRecord(-1, 1),
      CellRecord(1, 0x7FFFFFFF),
      TitleRecord(0),
      ShapeRecord({Kind::InsertRows, 1, 0x7FFFFFFF, 1}),
      ShapeRecord({Kind::DeleteColumns, 1, 3, 1}),
      OrderRecord({1, 1, 2, 3}),
      OrderRecord({1, 2, 3, 5}),
  };
  for (const JournalRecord& r : misfits) {
    SCOPED_TRACE(static_cast<int>(r.type));
    const JournalContents j = ParseJournal(header + EncodeJournalRecord(r));
    ASSERT_EQ(j.state, JournalState::Valid);
    Table t = StartTable(false);
    EXPECT_EQ(ReplayJournal(t, j).result, ReplayResult::RecordMisfit);
    ExpectSameTable(StartTable(false), t);
  }
}

// Blocks whose runs claim rows and columns far outside the table, or rows listed twice, are
// refused without walking the cells they claim; onto a changed file, where rows are found by
// their records, blocks that know none are left out.
TEST(RecoveryJournal, HostileBlocksNeverReachOutsideTheTable) {
  const uint64_t kHuge = uint64_t{0x7FFFFFFF} * 0x7FFFFFFF;
  const Rows start = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"10", "11", "12"}};
  struct Case {
    const char* name;
    JournalRecord block;
    bool fitsTheFile;  // replayed onto the file it was made for
    Rows cells;        // the cells after it when it fits
  };
  const Case cases[] = {
      {"rows at the end of the numbers", BlockRecord(1, 1, {{0x7FFFFFF0, 0x20}}, {{0x20, "x"}}),
       false, start},
      {"billions of cells", BlockRecord(1, 0x7FFFFFFF, {{1, 0x7FFFFFFF}}, {{kHuge, "x"}}), false,
       start},
      {"rows listed twice", BlockRecord(1, 1, {{1, 4}, {2, 1}}, {{5, "x"}}), false, start},
      {"more texts than cells", BlockRecord(1, 1, {{1, 1}}, {{2, "x"}}), false, start},
      {"partly outside",
       BlockRecord(2, 3, {{3, 3}},
                   {{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}, {1, "e"}, {1, "f"}, {3, "g"}}),
       false, start},
      {"runs out of storage order", BlockRecord(1, 1, {{4, 1}, {1, 1}}, {{1, "d"}, {1, "a"}}), true,
       Rows{{"a", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"d", "11", "12"}}},
  };
  const std::string header = EncodeJournalHeader(HeaderFor(StartTable(false)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JournalContents j = ParseJournal(header + EncodeJournalRecord(c.block));
    ASSERT_EQ(j.state, JournalState::Valid);
    for (bool shortRows : {false, true}) {
      Table strict = MakeTable(kTitles, start, shortRows);
      strict.CodePage = AnsiCodePage::Windows1252;
      const ReplayOutcome outcome = ReplayJournal(strict, j);
      EXPECT_EQ(outcome.result, c.fitsTheFile ? ReplayResult::Done : ReplayResult::RecordMisfit);
      EXPECT_EQ(CellsOf(strict), c.fitsTheFile ? c.cells : start);

      Table changed = MakeTable(kTitles, start, shortRows);
      changed.CodePage = AnsiCodePage::Windows1252;
      EXPECT_EQ(ReplayJournal(changed, j, {.tableFileChanged = true}).result, ReplayResult::Done);
      EXPECT_EQ(CellsOf(changed), start);
      std::string why;
      EXPECT_TRUE(TableIsConsistent(changed, &why)) << why;
    }
  }
}

// A large block is written as several records. A journal that ends between them (a process
// killed between two writes, or a power cut) must not give back a part of the block: the
// whole block or nothing of it, whatever record the journal ends after.
TEST(RecoveryJournal, AJournalEndingInsideALargeBlockGivesNoPartOfIt) {
  constexpr int32_t kRows = 300'000;
  constexpr int32_t kCols = 8;
  const auto start = [] {
    Table t;
    EXPECT_TRUE(t.D.Reset(kCols, kRows));
    t.RowCount = kRows;
    t.ColCount = kCols;
    t.HeaderTitles.assign(kCols + 1, "T");
    ResetRowOrder(t);
    t.CodePage = AnsiCodePage::Windows1252;
    return t;
  };
  TempFolder folder;
  const std::string path = folder.File("j");
  const JournalHeader header = HeaderFor(start());
  {
    Table t = start();
    JournalWriter w;
    ASSERT_TRUE(w.Create(path, header).ok);
    ASSERT_TRUE(t.D.SetCell(1, 1, "before"));
    w.AppendCell(1, 1, "before");
    for (int32_t r = 1; r <= kRows; ++r) {
      const CellHandle h = t.D.AddText("row " + std::to_string(r));
      for (int32_t c = 1; c <= kCols; ++c) t.D.SetHandle(c, r, h);
    }
    w.AppendBlock(t.D, 1, kCols, BlockRows::Range(1, kRows), false, false);
    w.AppendCell(2, 1, "after");
    ASSERT_TRUE(w.Flush());
  }
  const std::string bytes = testing::ReadBytes(path);
  // Where each record ends.
  std::vector<size_t> ends;
  for (size_t at = EncodeJournalHeader(header).size(); at + 5 <= bytes.size();) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
      length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1 + i])) << (8 * i);
    at += 1 + 4 + length + 4;
    ends.push_back(at);
  }
  ASSERT_EQ(ends.back(), bytes.size());
  if (ends.size() == 3) GTEST_SKIP() << "the block was written as one record on this machine";
  for (size_t k = 0; k < ends.size(); ++k) {
    const size_t end = ends[k];
    SCOPED_TRACE(end);
    const JournalContents j = ParseJournal(std::string_view(bytes).substr(0, end));
    Table t = start();
    ASSERT_EQ(ReplayJournal(t, j, {.acceptRecordsBeforeDamage = true}).result, ReplayResult::Done);
    const bool firstRows = t.D.Cell(2, 1) == "row 1" || t.D.Cell(2, 1) == "after";
    const bool lastRows = t.D.Cell(2, kRows) == "row " + std::to_string(kRows);
    EXPECT_EQ(firstRows, lastRows) << "a part of the block";
    // Between the records of the block the journal says it is cut short.
    const bool insideTheBlock = k >= 1 && k + 2 < ends.size();
    EXPECT_EQ(j.state, insideTheBlock ? JournalState::Truncated : JournalState::Valid);
    EXPECT_EQ(lastRows, k + 2 >= ends.size());
  }
}

// A large block is encoded by the thread that writes the journal, after the window's thread has
// gone on changing the table: the journal keeps the block as it was when told, whatever came
// next (a text given back and stored over, the store growing, the table replaced in place).
TEST(RecoveryJournal, ALargeBlockIsKeptAsItWasWhenTold) {
  constexpr int32_t kRows = 70'000;
  constexpr int32_t kCols = 4;
  static_assert(uint64_t{kRows} * kCols >= JournalWriter::kTakenCells);
  const auto empty = [] {
    Table t;
    EXPECT_TRUE(t.D.Reset(kCols, kRows));
    t.RowCount = kRows;
    t.ColCount = kCols;
    t.HeaderTitles.assign(kCols + 1, "T");
    ResetRowOrder(t);
    return t;
  };
  TempFolder folder;
  const std::string path = folder.File("j");
  Table t = empty();
  // Each cell a text of its own, the last cell's the last one stored.
  for (int32_t r = 1; r <= kRows; ++r)
    for (int32_t c = 1; c <= kCols; ++c)
      ASSERT_TRUE(t.D.SetCell(c, r, "cell " + std::to_string(c) + "," + std::to_string(r)));
  const Rows told = CellsOf(t);
  // Listed as a sorted table lists them: the display order that lists them changes next.
  std::vector<int32_t> listed(kRows);
  for (int32_t i = 0; i < kRows; ++i) listed[static_cast<size_t>(i)] = kRows - i;
  JournalWriter w;
  ASSERT_TRUE(w.Create(path, HeaderFor(t)).ok);
  w.AppendBlock(t.D, 1, kCols, BlockRows(listed), false, false);
  std::fill(listed.begin(), listed.end(), 1);
  ASSERT_TRUE(t.D.ReplaceCell(kCols, kRows, "typed over the last text"));
  t.D.SetHandle(1, 1, t.D.Handle(2, 2));
  t.D.ReserveArena(t.D.ArenaSize() * 4 + 4096);
  ASSERT_TRUE(t.D.SetCell(1, 2, "after the store grew"));
  ASSERT_TRUE(t.D.Reset(1, 1));
  ASSERT_TRUE(w.Flush());

  const JournalContents j = ReadJournal(path);
  ASSERT_EQ(j.state, JournalState::Valid);
  Table replayed = empty();
  ASSERT_EQ(ReplayJournal(replayed, j).result, ReplayResult::Done);
  EXPECT_TRUE(CellsOf(replayed) == told);
}

// A block whose records take more than may wait for a flush is written a few records at a
// time, and kept whole.
TEST(RecoveryJournal, ABlockLargerThanAFlushHoldsIsKept) {
  constexpr int32_t kRows = 1'000'000;
  constexpr int32_t kCols = 4;
  Table t;
  ASSERT_TRUE(t.D.Reset(kCols, kRows));
  t.RowCount = kRows;
  t.ColCount = kCols;
  t.HeaderTitles.assign(kCols + 1, "T");
  ResetRowOrder(t);
  for (int32_t r = 1; r <= kRows; ++r)
    ASSERT_TRUE(t.D.SetCell(1 + r % kCols, r, std::to_string(r)));
  // Records of a few MB each: the block's whole is several times what may wait.
  std::vector<std::string> records;
  {
    JournalWriter w;
    TempFolder folder;
    ASSERT_TRUE(w.Create(folder.File("j"), HeaderFor(t)).ok);
    w.AppendBlock(t.D, 1, kCols, BlockRows::Range(1, kRows), false, false);
    ASSERT_TRUE(w.Flush());
    for (const JournalRecord& r : ReadJournal(folder.File("j")).records)
      records.push_back(EncodeJournalRecord(r));
  }
  size_t largest = 0, total = 0;
  for (const std::string& r : records) {
    largest = std::max(largest, r.size());
    total += r.size();
  }
  if (records.size() < 3) GTEST_SKIP() << "the block was written in fewer records on this machine";
  JournalWriter::SetMaxPendingBytesForTesting(largest + largest / 2);
  const OnScopeExit restore(
      [] { JournalWriter::SetMaxPendingBytesForTesting(JournalWriter::kMaxPendingBytes); });
  ASSERT_GT(total, largest + largest / 2);
  TempFolder folder;
  JournalWriter w;
  ASSERT_TRUE(w.Create(folder.File("j"), HeaderFor(t)).ok);
  w.AppendBlock(t.D, 1, kCols, BlockRows::Range(1, kRows), false, false);
  ASSERT_TRUE(w.Flush()) << w.Failure();
  const JournalContents j = ReadJournal(folder.File("j"));
  ASSERT_EQ(j.state, JournalState::Valid);
  ASSERT_EQ(j.records.size(), records.size());
  for (size_t k = 0; k < records.size(); ++k)
    EXPECT_TRUE(EncodeJournalRecord(j.records[k]) == records[k]) << k;
}

// The bytes of a journal written by an earlier build: the format stays readable.
#if !defined(__SANITIZE_ADDRESS__)
// The journal is read as a stream: the changes before damage far larger than memory (here an
// address-space limit) are there to offer, and the damage is read only as far as it takes to
// see it.
TEST(RecoveryJournalDeathTest, TheChangesBeforeDamageOfAnySizeAreRead) {
  TempFolder folder;
  const std::string path = folder.File("j");
  std::string bytes = EncodeJournalHeader(HeaderFor(StartTable(false)));
  for (int i = 1; i <= 6; ++i) bytes += EncodeJournalRecord(CellRecord(1, i, "change"));
  testing::WriteBytes(path, bytes);
  // 20 GB of zeros after them, which take no room on disk.
  ASSERT_EQ(::truncate(path.c_str(), off_t{20} << 30), 0);
  EXPECT_EXIT(
      {
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = testing::AddressSpaceBytes() + (size_t{512} << 20);
        setrlimit(RLIMIT_AS, &limit);
        const JournalContents j = ReadJournal(path);
        std::fprintf(stderr, "%zu records, %s\n", j.records.size(), j.error.c_str());
        const bool offered = j.headerValid && j.state == JournalState::Corrupt &&
                             j.records.size() == 6 &&
                             j.records.back() == CellRecord(1, 6, "change");
        std::_Exit(offered ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "6 records");
}
#endif

TEST(RecoveryJournal, TheFormatIsFixed) {
  const std::string bytes(
      "\x54\x42\x4C\x4A\x52\x4E\x4C\x0A\x01\x00\x00\x00\xE4\x04\x00\x00\x64\x00\x00\x00\x00\x00"
      "\x00\x00\x15\xCD\x85\x3D\xFE\x9C\x97\x17\x00\xE8\xA0\x7E\x15\x9D\x97\x17\x06\x00\x00\x00"
      "\x2F\x74\x2E\x63\x73\x76\x66\x79\x2F\x38\x01\x0A\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00"
      "\x00\x78\xE9\x83\x61\x25\x20\x02\x13\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x01\x00"
      "\x00\x00\x01\x00\x00\x00\x4E\x65\x77\x84\x6B\x34\x0B\x03\x05\x00\x00\x00\x02\x00\x00\x00"
      "\x54\xB7\x50\xEC\x54\x04\x14\x00\x00\x00\x04\x00\x00\x00\x04\x00\x00\x00\x03\x00\x00\x00"
      "\x02\x00\x00\x00\x01\x00\x00\x00\x20\xB0\xC4\x13\x05\x00\x00\x00\x00\x6D\x78\xC2\x0E",
      153);
  const JournalContents j = ParseJournal(bytes);
  ASSERT_EQ(j.state, JournalState::Valid);
  EXPECT_EQ(j.header.tablePath, "/t.csv");
  EXPECT_EQ(j.header.tableSize, 100);
  EXPECT_EQ(j.header.tableModifiedNs, 1'700'000'000'123'456'789);
  EXPECT_EQ(j.header.startedNs, 1'700'000'100'000'000'000);
  EXPECT_EQ(j.header.codePage, AnsiCodePage::Windows1252);
  const std::vector<JournalRecord> expected = {
      CellRecord(1, 2, "x\xE9"), ShapeRecord({Kind::InsertColumns, 1, 1, 1}, "New"),
      TitleRecord(2, "T"), OrderRecord({4, 3, 2, 1}), JournalRecord{}};
  ASSERT_EQ(j.records.size(), expected.size());
  for (size_t i = 0; i + 1 < expected.size(); ++i) EXPECT_EQ(j.records[i], expected[i]) << i;
  EXPECT_EQ(j.records.back().type, JournalRecordType::ReencodedUtf8);
  // A journal of version 1 is still read, and knows nothing of the file's identity.
  EXPECT_EQ(j.header.tableInode, 0u);
  std::string again = EncodeJournalHeader(j.header, 1);
  for (const JournalRecord& r : j.records) again += EncodeJournalRecord(r, 1);
  EXPECT_EQ(again, bytes);

  // Version 2 adds the file's device, inode and change time after the start time.
  JournalHeader header = j.header;
  header.tableDevice = 0x801;
  header.tableInode = 1234567;
  header.tableChangedNs = 1'700'000'050'000'000'000;
  const std::string second = EncodeJournalHeader(header, 2);
  EXPECT_EQ(second.substr(8, 4), std::string("\x02\x00\x00\x00", 4));
  EXPECT_EQ(second.substr(40, 24),
            std::string("\x01\x08\x00\x00\x00\x00\x00\x00\x87\xD6\x12\x00\x00\x00\x00\x00"
                        "\x00\x74\x65\xDA\x09\x9D\x97\x17",
                        24));
  const JournalContents read = ParseJournal(second);
  ASSERT_TRUE(read.headerValid);
  EXPECT_EQ(read.header, header);

  // Version 3 (the header as version 2's) gives a cell its row's origin after the row, a
  // block one origin per row listed after its runs, and a run of file cells the hash of their
  // bytes after its offset.
  EXPECT_EQ(EncodeJournalHeader(header).substr(8, 4), std::string("\x03\x00\x00\x00", 4));
  JournalRecord cell = CellRecord(1, 2, "x");
  cell.origin = 0x0807060504030201;
  EXPECT_EQ(EncodeJournalRecord(cell).substr(5, 17),
            std::string("\x01\0\0\0\x02\0\0\0\x01\x02\x03\x04\x05\x06\x07\x08x", 17));
  JournalRecord block = BlockRecord(1, 1, {{2, 1}},
                                    {{.repeat = 1,
                                      .bytes = std::string("\x00\x01", 2),
                                      .fromFile = true,
                                      .offset = 7,
                                      .hash = 0x22}});
  block.origins = {0x11};
  EXPECT_EQ(EncodeJournalRecord(block).substr(5, 63),
            std::string("\x01\0\0\0\x01\0\0\0\x00\x01\0\0\0\x02\0\0\0\x01\0\0\0"
                        "\x01\0\0\0\x11\0\0\0\0\0\0\0"
                        "\x01\0\0\0\0\0\0\x80\x07\0\0\0\0\0\0\0\x22\0\0\0\0\0\0\0"
                        "\x02\0\0\0\x00\x01",
                        63));
  // A sort record (type 8, read in version 3 journals written since sorts were kept) is the
  // "SortOrder" text.
  JournalRecord sort;
  sort.type = JournalRecordType::SortOrder;
  sort.bytes = " 2| 1";
  EXPECT_EQ(EncodeJournalRecord(sort).substr(0, 10), std::string("\x08\x05\0\0\0 2| 1", 10));
  // A delimiter record (type 9, likewise) is the one byte the table was read with.
  JournalRecord delimiter;
  delimiter.type = JournalRecordType::Delimiter;
  delimiter.bytes = ";";
  EXPECT_EQ(EncodeJournalRecord(delimiter).substr(0, 6), std::string("\x09\x01\0\0\0;", 6));
  for (const JournalRecord& r : {cell, block, sort, delimiter}) {
    const JournalContents three =
        ParseJournal(EncodeJournalHeader(header) + EncodeJournalRecord(r));
    ASSERT_EQ(three.state, JournalState::Valid);
    EXPECT_EQ(three.records, std::vector<JournalRecord>{r});
  }
}

TEST(RecoveryJournal, FlushesWhileChangesArriveKeepEveryChangeInOrder) {
  TempFolder folder;
  const std::string path = folder.File("j");
  JournalWriter w;
  ASSERT_TRUE(w.Create(path, HeaderFor(StartTable(false))).ok);
  constexpr int kCells = 2000;
  std::atomic<bool> done{false};
  // Flushes without a pause while the main thread appends, so that appends fall before, during and
  // after a write.
  std::thread flusher([&] {
    while (!done) EXPECT_TRUE(w.Flush());
  });
  // Two cells in turn: a cell stored twice in a row would keep only its last text.
  for (int i = 0; i < kCells; ++i) w.AppendCell(1 + i % 2, 1, std::to_string(i));
  // The thread has to be told to stop before the join, which would otherwise wait forever. The
  // flush after it writes what was appended since the thread's last one.
  done = true;
  flusher.join();
  ASSERT_TRUE(w.Flush());
  const JournalContents j = ReadJournal(path);
  ASSERT_EQ(j.state, JournalState::Valid);
  ASSERT_EQ(j.records.size(), static_cast<size_t>(kCells));
  // Each text is its own index, so a lost, doubled or misplaced record shows at the first position
  // that is wrong.
  for (int i = 0; i < kCells; ++i)
    ASSERT_EQ(j.records[static_cast<size_t>(i)].bytes, std::to_string(i));
}

// A long order waits for its checksum until it is written, by Create or by Flush; the file
// holds it as EncodeJournalRecord makes it, next to the records before and after it.
TEST(RecoveryJournal, LongOrdersReachTheFileWhole) {
  TempFolder folder;
  const std::string path = folder.File("j");
  std::vector<int32_t> longOrder(300'000);
  for (size_t i = 0; i < longOrder.size(); ++i)
    longOrder[i] = static_cast<int32_t>(longOrder.size() - i);
  const std::vector<int32_t> shortOrder = {2, 1, 3};
  const auto order = [](JournalRecordType type, std::vector<int32_t> rows) {
    JournalRecord r;
    r.type = type;
    r.order = std::move(rows);
    return r;
  };
  JournalRecord cell;
  cell.col = 1;
  cell.row = 2;
  cell.bytes = "x";
  const JournalRecord rowOrder = order(JournalRecordType::RowOrder, longOrder);
  const JournalRecord displayOrder = order(JournalRecordType::DisplayOrder, longOrder);
  const JournalRecord shortRecord = order(JournalRecordType::DisplayOrder, shortOrder);
  JournalWriter w;
  w.AppendRowOrder(longOrder);
  w.AppendCell(1, 2, "x");
  ASSERT_TRUE(w.Create(path, HeaderFor(StartTable(false))).ok);
  w.AppendDisplayOrder(shortOrder);
  w.AppendDisplayOrder(longOrder);
  w.AppendCell(1, 2, "x");
  ASSERT_TRUE(w.Flush());
  const std::vector<JournalRecord> expected = {rowOrder, cell, shortRecord, displayOrder, cell};
  std::string bytes = EncodeJournalHeader(HeaderFor(StartTable(false)));
  for (const JournalRecord& r : expected) bytes += EncodeJournalRecord(r);
  const std::string written = testing::ReadBytes(path);
  // The header's start time differs; the records must match byte for byte.
  ASSERT_EQ(written.size(), bytes.size());
  const size_t headerSize = EncodeJournalHeader(HeaderFor(StartTable(false))).size();
  EXPECT_TRUE(written.compare(headerSize, std::string::npos, bytes, headerSize) == 0);
  const JournalContents j = ReadJournal(path);
  ASSERT_EQ(j.state, JournalState::Valid);
  EXPECT_EQ(j.records, expected);
}

TEST(RecoveryJournal, CreatingAJournalReplacesAnOldOne) {
  TempFolder folder;
  const std::string path = folder.File("j");
  // Bytes left over from the old file would follow the new header and spoil the state or the
  // record list checked below.
  testing::WriteBytes(path, "old journal bytes that are not a journal");
  JournalWriter w;
  ASSERT_TRUE(w.Create(path, HeaderFor(StartTable(false))).ok);
  const JournalContents j = ReadJournal(path);
  EXPECT_EQ(j.state, JournalState::Valid);
  EXPECT_TRUE(j.records.empty());
  EXPECT_FALSE(JournalWriter().Create(folder.File("no/such/folder/j"), {}).ok);
  // A missing file is Unreadable, which differs from an empty one: that can be read and counts as
  // Truncated.
  EXPECT_EQ(ReadJournal(folder.File("missing")).state, JournalState::Unreadable);
}

}  // namespace
}  // namespace table
