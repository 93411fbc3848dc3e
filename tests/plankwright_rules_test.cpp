// Plankwright's window-free rules: the recent list, New's file name, and the record and row
// commands over a state, sorted and unsorted.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/shown_rows.h"
#include "core/table_shape.h"
#include "grid/rules/window_texts.h"
#include "plankwright/rules/new_file.h"
#include "plankwright/rules/recent_files.h"
#include "plankwright/rules/record_commands.h"
#include "plankwright/rules/refresh.h"
#include "test_support.h"

namespace plankwright {
namespace {

using table::testing::CellsOf;
using table::testing::MakeTable;
using table::testing::Rows;
using table::testing::TempFolder;
using table::testing::TitlesOf;
using table::testing::WriteBytes;

// Fills the slots from the front and leaves the rest empty, so comparing two lists also checks
// that nothing stays behind in the tail. The slots are written without a bounds check: a caller
// must not give more names than RecentTexts holds.
RecentTexts Names(std::initializer_list<const char*> names) {
  RecentTexts r;
  size_t i = 0;
  for (const char* n : names) r[i++] = n;
  return r;
}

// The four lists are parallel: slot i of widths, sorts and delimiters belongs to the name in slot
// i. Each case runs AddFileName on lists whose texts are derived from the names, so a text that
// did not move with its name shows up as a mismatch.
TEST(RecentFilesTest, AddFileNameKeepsOneEntryPerExactName) {
  struct Case {
    const char* name;
    RecentTexts before;
    const char* added;
    RecentTexts after;
  };
  const Case cases[] = {
      {"new name goes first", Names({"a", "b"}), "c", Names({"c", "a", "b"})},
      {"a listed name moves to the front, the others keep their order", Names({"a", "b", "c", "d"}),
       "c", Names({"c", "a", "b", "d"})},
      {"letter case makes another name", Names({"/t/A.csv"}), "/t/a.csv",
       Names({"/t/a.csv", "/t/A.csv"})},
      {"the eleventh name drops the oldest",
       Names({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}), "x",
       Names({"x", "0", "1", "2", "3", "4", "5", "6", "7", "8"})},
      {"the last entry moves up without losing another",
       Names({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}), "9",
       Names({"9", "0", "1", "2", "3", "4", "5", "6", "7", "8"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecentTexts rf = c.before;
    RecentTexts rw, rs, rd;
    // For the name "a" the companions become "wa", "sa" and ";|a". Empty slots get empty
    // companions, as the checks after the call expect the same pairing.
    for (size_t i = 0; i < rw.size(); ++i) rw[i] = rf[i].empty() ? "" : "w" + rf[i];
    for (size_t i = 0; i < rs.size(); ++i) rs[i] = rf[i].empty() ? "" : "s" + rf[i];
    for (size_t i = 0; i < rd.size(); ++i) rd[i] = rf[i].empty() ? "" : ";|" + rf[i];
    // Must be worked out before the call, because AddFileName rewrites rf and puts the added name
    // in it in each case.
    const bool listed = std::find(rf.begin(), rf.end(), c.added) != rf.end();
    AddFileName(rf, rw, rs, rd, c.added, "new widths", "new sort");
    EXPECT_EQ(rf, c.after);
    // Widths and sorts travel with their names; the added name takes the ones given, and keeps
    // the delimiter chosen for it.
    EXPECT_EQ(rw[0], "new widths");
    EXPECT_EQ(rs[0], "new sort");
    // By now rf[0] is the added name. Moving "c" forward must bring ";|c" along, while a name that
    // was not listed starts with no delimiter instead of taking over the one former entry 0 had.
    EXPECT_EQ(rd[0], listed ? ";|" + rf[0] : "");
    // Starts at 1 because slot 0 took the widths and sort passed in, not the ones derived from its
    // name.
    for (size_t i = 1; i < rf.size(); ++i) {
      EXPECT_EQ(rw[i], rf[i].empty() ? "" : "w" + rf[i]);
      EXPECT_EQ(rs[i], rf[i].empty() ? "" : "s" + rf[i]);
      EXPECT_EQ(rd[i], rf[i].empty() ? "" : ";|" + rf[i]);
    }
  }
}

// Eight spellings of "/t/abc" and two of the ".csv" name fill the ten slots exactly. A comparison
// that ignored letter case would fold them into two entries.
TEST(RecentFilesTest, TenNamesDifferingInCaseAreTenEntries) {
  RecentTexts rf, rw, rs, rd;
  for (const char* name : {"/t/abc", "/t/abC", "/t/aBc", "/t/aBC", "/t/Abc", "/t/AbC", "/t/ABc",
                           "/t/ABC", "/t/abc.csv", "/t/ABC.csv"}) {
    AddFileName(rf, rw, rs, rd, name, "", "");
  }
  EXPECT_EQ(RecentMenuItems(rf).size(), 10u);
}

// The command is 1000 plus the slot, not the position in the menu: "d" is the second item but sits
// in slot 3, so it gets 1003. Numbering the items after skipping the gaps would make a command
// open the wrong entry.
TEST(RecentFilesTest, MenuSkipsGapsAndKeepsIdentifiers) {
  RecentTexts rf = Names({"a", "", "", "d"});
  const std::vector<RecentMenuItem> items = RecentMenuItems(rf);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].command, 1000);
  EXPECT_EQ(items[1].command, 1003);
  EXPECT_EQ(items[1].text, "d");
}

TEST(RecentFilesTest, ClearKeepsOnlyTheOpenFile) {
  RecentTexts rf = Names({"a", "b", "c"}), rw = Names({"1", "2", "3"}), rs = Names({"x", "y"}),
              rd = Names({";|a", "TAB|b"});
  // The open file "b" moves from slot 1 to slot 0. Its widths and sort come from the arguments, in
  // place of the stored "2" and "y", but its delimiter is carried over from its old slot.
  ClearRecentFiles(rf, rw, rs, rd, "b", " 80|", " 1| 0");
  EXPECT_EQ(rf, Names({"b"}));
  EXPECT_EQ(rw, Names({" 80|"}));
  EXPECT_EQ(rs, Names({" 1| 0"}));
  EXPECT_EQ(rd, Names({"TAB|b"}));
}

// The delimiter kept in an entry counts only where it names the entry's file: an older version
// that reordered the list without RD never gives one file another's delimiter.
TEST(RecentFilesTest, AnEntrysDelimiterIsItsFilesOnly) {
  // A delimiter entry is the delimiter, a bar and the file's name. Slot 0 pairs the name "a" with
  // ";|b", so "a" has no delimiter; slot 1 matches its name, so "b" gets the tab that the word TAB
  // stands for.
  RecentTexts rf = Names({"a", "b"}), rw, rs, rd = Names({";|b", "TAB|b"});
  EXPECT_EQ(EntryDelimiter(rf, rd, "a"), std::nullopt);
  EXPECT_EQ(EntryDelimiter(rf, rd, "b"), '\t');
  EXPECT_EQ(EntryDelimiter(rf, rd, "c"), std::nullopt);
  // Replaces the mismatched ";|b" in slot 0 without reordering the list, since "a" is already
  // there.
  KeepEntryDelimiter(rf, rw, rs, rd, "a", '|');
  EXPECT_EQ(EntryDelimiter(rf, rd, "a"), '|');
  // A file not listed yet goes first with it.
  KeepEntryDelimiter(rf, rw, rs, rd, "c", ';');
  EXPECT_EQ(rf, Names({"c", "a", "b"}));
  // In "||a" the first bar is the delimiter itself and the second one separates it from the name,
  // so an entry cannot be read by taking everything before the first bar.
  EXPECT_EQ(rd, Names({";|c", "||a", "TAB|b"}));
}

// Each file keeps the widths and the sort it was shown with, and only its own entry gets them.
TEST(RecentFilesTest, EachEntryKeepsItsFilesWidthsAndSort) {
  // Entry "a" has widths but no sort, and "c" has neither. The cases below rely on both gaps to
  // tell the fallback for entry 0 from a file that was never sorted.
  RecentTexts rf = Names({"a", "b", "c"}), rw = Names({" 10|", " 20|", ""}),
              rs = Names({"", " 1| 1"});
  KeepFileView(rf, rw, rs, "b", {" 25| 30|", " 2| 0"});
  KeepFileView(rf, rw, rs, "", {" 1|", " 1| 0"});           // the sample, under no name
  KeepFileView(rf, rw, rs, "elsewhere", {" 1|", " 1| 0"});  // not in the list
  // Only slot 1 has changed. Unlike KeepEntryDelimiter, KeepFileView does not add a name that is
  // missing from the list, and the empty name must not match the empty slots at the end.
  EXPECT_EQ(rw, Names({" 10|", " 25| 30|", ""}));
  EXPECT_EQ(rs, Names({"", " 2| 0"}));

  struct Case {
    const char* name;
    const char* file;
    std::string widths;
    std::string sort;
  };
  // The setting " 3| 1" passed below is used for entry 0 when its own sort is empty. So "a" gets
  // it, while "c" in slot 2, with an equally empty sort, stays unsorted.
  const Case cases[] = {
      {"its own widths and sort", "b", " 25| 30|", " 2| 0"},
      {"never sorted, whatever another file was", "c", "", ""},
      {"entry 0 of older settings: the SortOrder setting", "a", " 10|", " 3| 1"},
      {"not in the list", "d", "", ""},
      {"no name", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileView view = StoredFileView(rf, rw, rs, " 3| 1", c.file);
    EXPECT_EQ(view.colWidths, c.widths);
    EXPECT_EQ(view.sortOrder, c.sort);
  }
}

TEST(NewFileTest, DefaultNameFollowsTheOpenFileAndSkipsFilesWithData) {
  TempFolder folder;
  // The slash at the end is needed: the names expected below are this text with "files/..."
  // appended directly.
  const std::string program = folder.path() + "/";
  const std::string tsv = folder.File("t.tsv");
  WriteBytes(tsv, "a\tb\r\n");
  // The extension follows the open file while that file exists. A path with no file behind it and
  // an empty name both give ".csv".
  EXPECT_EQ(NewFileExtension(tsv), ".tsv");
  EXPECT_EQ(NewFileExtension(folder.File("missing.psv")), ".csv");
  EXPECT_EQ(NewFileExtension(""), ".csv");

  // Missing "files" folder and file: the plain default name, and both get made.
  EXPECT_EQ(FreeNewFileName(program, ".csv"), program + "files/default.csv");
  ASSERT_TRUE(CreateEmptyFile(program + "files/default.csv").ok);
  // An empty default is taken again; one that holds data never is.
  EXPECT_EQ(FreeNewFileName(program, ".csv"), program + "files/default.csv");
  // With data in both default.csv and default-2.csv the search goes on to default-3.csv. The
  // numbers start at 2, the plain name counting as the first.
  WriteBytes(program + "files/default.csv", "keep,me\r\n");
  WriteBytes(program + "files/default-2.csv", "and,me\r\n");
  EXPECT_EQ(FreeNewFileName(program, ".csv"), program + "files/default-3.csv");
  ASSERT_TRUE(CreateEmptyFile(program + "files/default-3.csv").ok);
  // Creating the third file must leave the data in the first one as it was.
  EXPECT_EQ(table::testing::ReadBytes(program + "files/default.csv"), "keep,me\r\n");
  // A folder in the way is not a free name.
  ASSERT_EQ(mkdir((program + "files/default.tsv").c_str(), 0755), 0);
  // Numbers are counted for each extension on its own: default-2.csv holds data, yet default-2.tsv
  // is free.
  EXPECT_EQ(FreeNewFileName(program, ".tsv"), program + "files/default-2.tsv");
}

// A plain file named "files" takes the folder's place, so the folder cannot be made whatever
// rights the test runs with. The error must name that path, so that the user can see what is in
// the way.
TEST(NewFileTest, CreateEmptyFileSaysWhyItCannot) {
  TempFolder folder;
  WriteBytes(folder.File("files"), "a file where the folder should be");
  const table::FileResult made = CreateEmptyFile(folder.File("files/default.csv"));
  EXPECT_FALSE(made.ok);
  EXPECT_NE(made.error.find(folder.File("files")), std::string::npos) << made.error;
}

// A state over a 5-row table: column 1 holds the row's number, column 2 a letter that sorts
// the other way round.
PlankwrightState FiveRows() {
  // In these rows the number equals the storage row, so a test can tell from column 1 which stored
  // row is shown where. Sorting by "L" gives 5, 4, 3, 2, 1.
  PlankwrightState s;
  s.table = MakeTable({"N", "L", "X", "Y"}, {{"1", "e", "x1", "y1"},
                                             {"2", "d", "x2", "y2"},
                                             {"3", "c", "x3", "y3"},
                                             {"4", "b", "x4", "y4"},
                                             {"5", "a", "x5", "y5"}});
  // The types must be taken after the table is filled, since they are worked out from its cells;
  // SortBy hands them to SortRows.
  s.sort.Types = table::ClassifyColumns(s.table, table::Variant::Plankwright);
  return s;
}

// Sets the sort in the state and also applies it. Both are needed: the row commands re-sort by the
// Spec they find, and the tests expect the table to be in that order already.
void SortBy(PlankwrightState& s, int32_t column) {
  s.sort.Spec = {{column, table::SortDirection::Ascending}};
  (void)table::SortRows(s.table, s.sort.Spec, s.sort.Types, false, table::Variant::Plankwright);
}

// Values come in display order, hidden rows after the shown ones. `col` counts from 0, while
// SortBy and ContextColumn count from 1: "L" is Column(t, 1) but SortBy(s, 2).
std::vector<std::string> Column(const table::Table& t, size_t col) {
  std::vector<std::string> values;
  for (const auto& row : CellsOf(t)) values.push_back(row[col]);
  return values;
}

void ExpectConsistent(const table::Table& t) {
  std::string why;
  EXPECT_TRUE(table::TableIsConsistent(t, &why)) << why;
}

TEST(RecordCommandsTest, InsertRowUnsortedAndSorted) {
  PlankwrightState s = FiveRows();
  // Display rows count from 0, so this is the row showing 3. The blank row takes its place and
  // pushes it down, giving 1, 2, blank, 3, 4, 5.
  s.table.CurrentRow = 2;
  const RecordChange change = InsertRecordRow(s);
  ASSERT_FALSE(change.refused);
  ASSERT_EQ(s.table.RowCount, 6);
  EXPECT_EQ(Column(s.table, 0), (std::vector<std::string>{"1", "2", "", "3", "4", "5"}));
  EXPECT_EQ(s.table.Dirty, 1);
  ExpectConsistent(s.table);

  // Sorted by the number column: the blank row sorts first, without a date or number error.
  PlankwrightState sorted = FiveRows();
  SortBy(sorted, 1);
  // The blank row is inserted at the row showing 4, but the sort in force then moves it to the
  // top.
  sorted.table.CurrentRow = 3;
  const RecordChange inserted = InsertRecordRow(sorted);
  ASSERT_EQ(sorted.table.RowCount, 6);
  EXPECT_EQ(inserted.sortReport.invalidDates, 0);
  EXPECT_EQ(Column(sorted.table, 0), (std::vector<std::string>{"", "1", "2", "3", "4", "5"}));
  ExpectConsistent(sorted.table);
}

// A blank cell in a date column must not count as an invalid date, or each insert into a table
// sorted by date would report one. The blank sorts ahead of 1/1/2020.
TEST(RecordCommandsTest, InsertRowIntoSortedDateColumnAsksNothing) {
  PlankwrightState s;
  s.table = MakeTable({"D"}, {{"3/1/2020"}, {"1/1/2020"}, {"2/1/2020"}});
  s.sort.Types = table::ClassifyColumns(s.table, table::Variant::Plankwright);
  SortBy(s, 1);
  s.table.CurrentRow = 1;
  const RecordChange change = InsertRecordRow(s);
  EXPECT_EQ(change.sortReport.invalidDates, 0) << change.sortReport.firstInvalidDate;
  EXPECT_EQ(Column(s.table, 0), (std::vector<std::string>{"", "1/1/2020", "2/1/2020", "3/1/2020"}));
}

TEST(RecordCommandsTest, DeleteRowRemovesTheRowShown) {
  PlankwrightState s = FiveRows();
  s.table.CurrentRow = 4;
  ASSERT_FALSE(DeleteRecordRow(s).refused);
  ASSERT_EQ(s.table.RowCount, 4);
  EXPECT_EQ(s.table.CurrentRow, 3);  // the new last row
  EXPECT_EQ(Column(s.table, 0), (std::vector<std::string>{"1", "2", "3", "4"}));

  // Sorted by letter: display row 1 shows number 5, which goes, not storage row 1.
  PlankwrightState sorted = FiveRows();
  SortBy(sorted, 2);
  sorted.table.CurrentRow = 0;
  ASSERT_FALSE(DeleteRecordRow(sorted).refused);
  EXPECT_EQ(Column(sorted.table, 0), (std::vector<std::string>{"4", "3", "2", "1"}));
  ExpectConsistent(sorted.table);
}

TEST(RecordCommandsTest, RefusedRowCommands) {
  struct Case {
    const char* name;
    int32_t rows;
    int32_t currentRow;
    // A plain function pointer, so that commands can stand in the table directly; the lambdas
    // below convert to it because they capture nothing.
    RecordChange (*run)(PlankwrightState&);
    int32_t dirtyAfter;
  };
  const auto up = [](PlankwrightState& s) { return MoveRecordRow(s, false); };
  const auto down = [](PlankwrightState& s) { return MoveRecordRow(s, true); };
  const Case cases[] = {
      {"delete the only row (marks the table changed)", 1, 0, DeleteRecordRow, 1},
      {"delete with no row selected", 5, -1, DeleteRecordRow, 0},
      {"insert with no row selected", 5, -1, InsertRecordRow, 0},
      {"move up from the first row", 5, 0, up, 0},
      {"move down from the last row", 5, 4, down, 0},
      {"move with no row selected", 5, -1, down, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlankwrightState s = FiveRows();
    // Removes four rows from row 2 on, which leaves the first row alone.
    if (c.rows == 1) (void)table::DeleteRows(s.table, 2, 4);
    // Reset after the setup, so that the flag read at the end comes from the command alone.
    s.table.Dirty = 0;
    s.table.CurrentRow = c.currentRow;
    const Rows before = CellsOf(s.table);
    EXPECT_TRUE(c.run(s).refused);
    // Refused means that the cells stay as they were, not that the flag does: deleting the only
    // row is refused and still sets Dirty to 1.
    EXPECT_EQ(CellsOf(s.table), before);
    EXPECT_EQ(s.table.Dirty, c.dirtyAfter);
  }
}

TEST(RecordCommandsTest, MoveRowCarriesTheRowAndMarksTheTableChanged) {
  PlankwrightState s = FiveRows();
  s.table.CurrentRow = 1;
  // CurrentRow follows the moved row, so each pass carries the same one further: 1 3 2 4 5, then 1
  // 3 4 2 5, then 1 3 4 5 2.
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(MoveRecordRow(s, true).refused);
  EXPECT_EQ(s.table.CurrentRow, 4);
  EXPECT_EQ(Column(s.table, 0), (std::vector<std::string>{"1", "3", "4", "5", "2"}));
  // A move changes the order written to the file: it must not be lost at close.
  EXPECT_EQ(s.table.Dirty, 1);
  // Up as often goes back.
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(MoveRecordRow(s, false).refused);
  EXPECT_EQ(Column(s.table, 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(RecordCommandsTest, InsertColumnMovesTheSortWithItsColumn) {
  PlankwrightState s = FiveRows();
  SortBy(s, 3);
  // The new column goes in at the context column, in front of "L".
  s.ContextColumn = 2;
  ASSERT_FALSE(InsertRecordColumn(s).refused);
  ASSERT_EQ(s.table.ColCount, 5);
  EXPECT_EQ(TitlesOf(s.table), (std::vector<std::string>{"N", "New", "L", "X", "Y"}));
  EXPECT_EQ(Column(s.table, 1), (std::vector<std::string>(5, "")));
  ASSERT_EQ(s.sort.Spec.size(), 1u);
  // The sort was on "X", which the insert pushed from column 3 to 4. A Spec left at 3 would make
  // the next re-sort go by "L".
  EXPECT_EQ(s.sort.Spec[0].column, 4);
  ExpectConsistent(s.table);
}

TEST(RecordCommandsTest, DeleteColumnKeepsTheSortOnItsData) {
  // Sorted by column 4; deleting column 2 keeps the sort on the same data, now column 3.
  PlankwrightState s = FiveRows();
  SortBy(s, 4);
  s.ContextColumn = 2;
  ASSERT_FALSE(DeleteRecordColumn(s).refused);
  EXPECT_EQ(TitlesOf(s.table), (std::vector<std::string>{"N", "X", "Y"}));
  ASSERT_EQ(s.sort.Spec.size(), 1u);
  // An unshifted 4 would point past the three columns that are left.
  EXPECT_EQ(s.sort.Spec[0].column, 3);

  // Deleting the only sorted column empties the sort and keeps the last sorted order.
  PlankwrightState byLetter = FiveRows();
  SortBy(byLetter, 2);
  byLetter.ContextColumn = 2;
  ASSERT_FALSE(DeleteRecordColumn(byLetter).refused);
  EXPECT_TRUE(byLetter.sort.Spec.empty());
  EXPECT_EQ(Column(byLetter.table, 0), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  ExpectConsistent(byLetter.table);
}

// ContextColumn 0 means that no header was chosen. The column commands then report neither a
// refusal nor a shape, so `refused` alone does not tell a caller whether the table changed.
TEST(RecordCommandsTest, ColumnCommandsNeedAHeader) {
  PlankwrightState s = FiveRows();
  s.ContextColumn = 0;
  const Rows before = CellsOf(s.table);
  for (auto run : {InsertRecordColumn, DeleteRecordColumn}) {
    const RecordChange change = run(s);
    EXPECT_FALSE(change.refused);
    EXPECT_FALSE(change.shape.has_value());
  }
  EXPECT_EQ(SetHeaderTitle(s, "T"), table::TitleOutcome::Unchanged);
  EXPECT_EQ(CellsOf(s.table), before);
  EXPECT_EQ(s.table.Dirty, 0);

  // The last column cannot be deleted, even with a header chosen; here the command does report a
  // refusal.
  PlankwrightState one;
  one.table = MakeTable({"only"}, {{"a"}});
  one.ContextColumn = 1;
  EXPECT_TRUE(DeleteRecordColumn(one).refused);
  EXPECT_EQ(one.table.ColCount, 1);
}

// A title holding the separator or a line break is written quoted, so it is taken as it is.
TEST(RecordCommandsTest, SetHeaderTitleOutcomes) {
  struct Case {
    const char* name;
    std::string answer;
    table::TitleOutcome outcome;
    std::string title;
  };
  const Case cases[] = {
      {"a new title", "Renamed", table::TitleOutcome::Set, "Renamed"},
      {"empty keeps the title", "", table::TitleOutcome::Unchanged, "X"},
      {"cut to 29 units", std::string(40, 'z'), table::TitleOutcome::Set, std::string(29, 'z')},
      {"the separator", "a,b", table::TitleOutcome::Set, "a,b"},
      {"a line break", "a\nb", table::TitleOutcome::Set, "a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlankwrightState s = FiveRows();
    s.table.FileName = "/t/t.csv";
    // Column 3 is "X". HeaderTitles is indexed from 1 like ContextColumn, so the same 3 finds the
    // title below.
    s.ContextColumn = 3;
    EXPECT_EQ(SetHeaderTitle(s, c.answer), c.outcome);
    EXPECT_EQ(s.table.HeaderTitles[3], c.title);
    // Holds for the empty answer too: it leaves the title "X" and returns Unchanged, but the table
    // is still marked changed.
    EXPECT_EQ(s.table.Dirty, 1);
  }
}

TEST(RecordCommandsTest, GoToRowTargets) {
  const table::Table t = FiveRows().table;
  struct Case {
    const char* answer;
    std::optional<int32_t> row;
  };
  // Answers count from 1 and targets from 0, so "3" gives 2. Numbers below the first row and text
  // that is no number go to row 0; numbers that are too large, even beyond 64 bits, go to the last
  // row, 4. A blank answer gives no target at all. "2.9" loses its fraction, and the prefix in
  // "&H2" is accepted.
  const Case cases[] = {{"3", 2},   {" 3 ", 2}, {"0", 0},   {"-7", 0},
                        {"abc", 0}, {"5", 4},   {"6", 4},   {"99999999999999999999", 4},
                        {"", {}},   {"  ", {}}, {"2.9", 1}, {"&H2", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(GoToRowTarget(t, c.answer), c.row);
  }
}

TEST(RecordCommandsTest, ClampCurrentRowBringsStoredRowsIntoTheTable) {
  table::Table t = FiveRows().table;
  // The first element spells out std::pair so that the braces after it can take their type from
  // it.
  for (const auto& [stored, clamped] : {std::pair{-3, 0}, {2, 2}, {99, 4}}) {
    t.CurrentRow = stored;
    ClampCurrentRow(t);
    EXPECT_EQ(t.CurrentRow, clamped) << stored;
  }
}

// FiveRows with only the rows whose number is in `shown` on view, in storage order.
PlankwrightState FiveRowsShowing(std::initializer_list<int32_t> shown) {
  PlankwrightState s = FiveRows();
  // The mask is indexed by storage row, which counts from 1: five rows need six entries, and entry
  // 0 stays unused.
  std::vector<uint8_t> mask(6);
  for (const int32_t row : shown) mask[static_cast<size_t>(row)] = 1;
  // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and so do
  // not compile in a function that returns one.
  EXPECT_TRUE(table::ShowOnlyRows(s.table, mask));
  s.table.CurrentRow = 0;
  return s;
}

// Column 1 of every stored row, in storage order: what a save writes.
std::vector<std::string> StoredNumbers(const table::Table& t) {
  // Reads the cells by storage row, past any sort or filter, where Column follows the display
  // order. Cell takes the column first, then the row.
  std::vector<std::string> values;
  for (int32_t r = 1; r <= t.RowCount; ++r) values.emplace_back(t.D.Cell(1, r));
  return values;
}

TEST(RecordCommandsUnderFilterTest, RowsShownBoundTheCurrentRowAndGoToRow) {
  PlankwrightState s = FiveRowsShowing({1, 3, 5});
  // Three rows are shown, so the current row must lie in 0 to 2. Display row 3 exists but is
  // hidden, and is brought back to 2 like 99.
  for (const auto& [stored, clamped] : {std::pair{-3, 0}, {2, 2}, {3, 2}, {99, 2}}) {
    s.table.CurrentRow = stored;
    ClampCurrentRow(s.table);
    EXPECT_EQ(s.table.CurrentRow, clamped) << stored;
  }
  EXPECT_EQ(GoToRowTarget(s.table, "5"), 2);
  // The answer counts the rows shown, not the numbers in column 1: "2" goes to display row 1,
  // which shows 3. The "5" above is past the three shown rows and goes to the last of them.
  EXPECT_EQ(GoToRowTarget(s.table, "2"), 1);
}

TEST(RecordCommandsUnderFilterTest, RowCommandsStayAmongTheRowsShown) {
  const auto up = [](PlankwrightState& s) { return MoveRecordRow(s, false); };
  const auto down = [](PlankwrightState& s) { return MoveRecordRow(s, true); };
  struct Case {
    const char* name;
    int32_t currentRow;
    RecordChange (*run)(PlankwrightState&);
  };
  // Display row 3 and on are the hidden rows 2 and 4.
  const Case refused[] = {
      {"move down from the last row shown", 2, down},
      {"move a hidden row", 3, up},
      {"delete a hidden row", 3, DeleteRecordRow},
      {"insert at a hidden row", 4, InsertRecordRow},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    PlankwrightState s = FiveRowsShowing({1, 3, 5});
    s.table.CurrentRow = c.currentRow;
    EXPECT_TRUE(c.run(s).refused);
    EXPECT_EQ(StoredNumbers(s.table), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // A refused command must also leave the filter in place, with the same three rows on view.
    EXPECT_EQ(ShownRowCount(s.table), 3);
  }

  // A move exchanges two rows shown; the hidden rows between them keep their places.
  PlankwrightState moved = FiveRowsShowing({1, 3, 5});
  ASSERT_FALSE(MoveRecordRow(moved, true).refused);
  ASSERT_FALSE(MoveRecordRow(moved, true).refused);
  EXPECT_EQ(moved.table.CurrentRow, 2);
  // The first move exchanges storage rows 1 and 3, giving 3 2 1 4 5; the second exchanges rows 3
  // and 5, giving 3 2 5 4 1. Rows 2 and 4 are never touched.
  EXPECT_EQ(StoredNumbers(moved.table), (std::vector<std::string>{"3", "2", "5", "4", "1"}));
  EXPECT_EQ(ShownRowCount(moved.table), 3);
  ExpectConsistent(moved.table);

  // An inserted row is shown, in the current row's place.
  PlankwrightState inserted = FiveRowsShowing({1, 3, 5});
  inserted.table.CurrentRow = 2;
  ASSERT_FALSE(InsertRecordRow(inserted).refused);
  EXPECT_EQ(ShownRowCount(inserted.table), 4);
  // Display row 2 showed 5, so the blank goes in front of it. The hidden rows 2 and 4 still follow
  // after all the shown ones.
  EXPECT_EQ(Column(inserted.table, 0), (std::vector<std::string>{"1", "3", "", "5", "2", "4"}));
  ExpectConsistent(inserted.table);
}

TEST(RecordCommandsUnderFilterTest, DeleteTakesTheRowShownAndKeepsTheFilter) {
  // Sorted by letter, so that the rows shown run 5, 3, 1 and a re-sort must keep to them.
  PlankwrightState s = FiveRowsShowing({1, 3, 5});
  SortBy(s, 2);
  // The sort orders the shown rows only. By letter the hidden 4 (b) would come before 2 (d), but
  // the hidden rows stay in storage order.
  ASSERT_EQ(Column(s.table, 0), (std::vector<std::string>{"5", "3", "1", "2", "4"}));
  s.table.CurrentRow = 2;
  const RecordChange change = DeleteRecordRow(s);
  ASSERT_FALSE(change.refused);
  EXPECT_FALSE(change.filterEmptied);
  // Number 1 was the last row shown, so the current row steps back to the new last one. Staying at
  // 2 would put it on the hidden row 2.
  EXPECT_EQ(s.table.CurrentRow, 1);
  EXPECT_EQ(Column(s.table, 0), (std::vector<std::string>{"5", "3", "2", "4"}));
  EXPECT_EQ(ShownRowCount(s.table), 2);
  // The status text appears when a delete empties the filter; with two rows still on view there is
  // nothing to report.
  EXPECT_FALSE(RecordChangeOutcome(change).status.has_value());
  ExpectConsistent(s.table);
}

// Row 4 is the only one on view and is the current row. Once it is gone the filter would show
// nothing while four rows remain, so the filter is dropped and the rest are shown.
TEST(RecordCommandsUnderFilterTest, DeletingTheLastRowShownShowsTheRest) {
  PlankwrightState s = FiveRowsShowing({4});
  const RecordChange change = DeleteRecordRow(s);
  ASSERT_FALSE(change.refused);
  EXPECT_TRUE(change.filterEmptied);
  EXPECT_EQ(s.table.HiddenRows, 0);
  EXPECT_EQ(s.table.CurrentRow, 0);
  EXPECT_EQ(Column(s.table, 0), (std::vector<std::string>{"1", "2", "3", "5"}));
  const table::CommandResult shown = RecordChangeOutcome(change);
  EXPECT_EQ(shown.status, std::string(table::window_texts::kFilterEmptied));
  // `refresh` is a set of bits, tested with & because other bits may be set along with this one.
  EXPECT_TRUE(shown.refresh & kRefreshFilterCleared);
  ExpectConsistent(s.table);
}

}  // namespace
}  // namespace plankwright
