// Zellom's row and column commands and Ctrl+G on a state built directly.

#include "zellom/commands/row_column_commands.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/byte_buffer.h"
#include "core/table_shape.h"
#include "grid/rules/column_types.h"
#include "grid/rules/held_characters.h"
#include "test_support.h"
#include "zellom/commands/window_texts.h"

namespace zellom {
namespace {

using Outcome = ShapeCommandResult::Outcome;
using table::SortDirection;
using table::SortSpec;
using table::testing::CellsOf;
using table::testing::Rows;
using table::testing::TitlesOf;

// Six rows whose names sort differently from their storage order.
const std::vector<std::string> kTitles = {"Name", "N", "City"};
const Rows kRows = {{"d", "4", "x"}, {"b", "2", "y"}, {"f", "6", "z"},
                    {"a", "1", "x"}, {"e", "5", "y"}, {"c", "3", "z"}};
const std::vector<std::string> kEmpty = {"", "", ""};

ZellomState MakeState(const std::vector<std::string>& titles, const Rows& rows) {
  ZellomState state;
  state.table = table::testing::MakeTable(titles, rows);
  state.sort.Types = table::ClassifyColumns(state.table, table::Variant::Zellom);
  return state;
}

void SortBy(ZellomState& state, const SortSpec& spec) {
  state.sort.Spec = spec;
  (void)table::SortRows(state.table, spec, state.sort.Types, false, table::Variant::Zellom);
}

void ExpectConsistent(const ZellomState& state) {
  std::string why;
  EXPECT_TRUE(table::TableIsConsistent(state.table, &why)) << why;
  for (size_t i = 1; i < state.selection.Blocks.size(); ++i) {
    const BlockRect b = NormalizeBlock(state.selection.Blocks[i]);
    EXPECT_GE(b.FromCol, 0);
    EXPECT_GE(b.FromRow, 0);
    EXPECT_LT(b.ToCol, state.table.ColCount) << "block " << i;
    EXPECT_LT(b.ToRow, state.table.RowCount) << "block " << i;
  }
}

// The rows a save writes: storage order.
Rows StorageOf(const table::Table& t) {
  Rows out;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    std::vector<std::string> row;
    for (int32_t c = 1; c <= t.ColCount; ++c) row.emplace_back(t.D.Cell(c, r));
    out.push_back(row);
  }
  return out;
}

// The rows the user sees are the rows the commands act on, sorted or not.
TEST(RowCommands, InsertAndDeleteActOnTheRowsShown) {
  const SortSpec byName = {{1, SortDirection::Ascending}};
  struct Case {
    const char* name;
    SortSpec sort;
    ShapeCommandResult (*command)(ZellomState&);
    int32_t top, bottom;  // the last block's display rows
    Rows shown;           // display order afterwards
  };
  const Rows& r = kRows;
  // One case a line.
  // clang-format off
  const Case cases[] = {
      {"insert unsorted", {}, InsertBlockRows, 1, 2, {r[0], kEmpty, kEmpty, r[1], r[2], r[3], r[4], r[5]}},
      {"insert before the first row", {}, InsertBlockRows, 0, 0, {kEmpty, r[0], r[1], r[2], r[3], r[4], r[5]}},
      {"insert at the last row", {}, InsertBlockRows, 5, 5, {r[0], r[1], r[2], r[3], r[4], kEmpty, r[5]}},
      // Shown: a b c d e f.
      {"insert sorted", byName, InsertBlockRows, 1, 2, {r[3], kEmpty, kEmpty, r[1], r[5], r[0], r[4], r[2]}},
      {"delete unsorted", {}, DeleteBlockRows, 1, 2, {r[0], r[3], r[4], r[5]}},
      {"delete the last rows", {}, DeleteBlockRows, 4, 5, {r[0], r[1], r[2], r[3]}},
      // b and c are shown at rows 1 and 2, stored at 2 and 6.
      {"delete sorted", byName, DeleteBlockRows, 1, 2, {r[3], r[0], r[4], r[2]}},
      {"delete the first row shown, sorted", byName, DeleteBlockRows, 0, 0, {r[1], r[5], r[0], r[4], r[2]}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZellomState state = MakeState(kTitles, kRows);
    SortBy(state, c.sort);
    state.table.CurrentRow = c.top;
    state.table.CurrentCol = 1;
    // Another block on the last row and column, and the last block upside down.
    state.selection.Blocks = {{}, {2, 5, 2, 5}, {1, c.bottom, 0, c.top}};
    const ShapeCommandResult result = c.command(state);
    ASSERT_EQ(result.outcome, Outcome::Done);
    ASSERT_EQ(result.changes.size(), 1u);
    ASSERT_EQ(state.table.RowCount, static_cast<int32_t>(c.shown.size()));
    EXPECT_EQ(CellsOf(state.table), c.shown);
    EXPECT_EQ(state.table.Dirty, 1);
    EXPECT_EQ(state.sort.Spec, c.sort);  // rows are not re-sorted
    ExpectConsistent(state);
    // The last block is the current cell, which stays on its row where there still is one.
    EXPECT_EQ(state.table.CurrentRow, std::min(c.top, state.table.RowCount - 1));
    EXPECT_EQ(state.table.CurrentCol, 1);
    ASSERT_EQ(state.selection.LastBlock(), 2);
    EXPECT_EQ(state.selection.Blocks[2],
              (BlockRect{1, state.table.CurrentRow, 1, state.table.CurrentRow}));
    // The other block keeps its place inside the table.
    const int32_t lastRow = state.table.RowCount - 1;
    EXPECT_EQ(state.selection.Blocks[1],
              (BlockRect{2, std::min(5, lastRow), 2, std::min(5, lastRow)}));
  }
}

// An unsorted table writes its rows in the order shown: the new rows are where the user put
// them in the file too.
TEST(RowCommands, AnUnsortedTableSavesTheRowsAsShown) {
  ZellomState state = MakeState(kTitles, kRows);
  state.selection.Blocks = {{}, {0, 3, 2, 3}};
  ASSERT_EQ(InsertBlockRows(state).outcome, Outcome::Done);
  EXPECT_EQ(StorageOf(state.table), CellsOf(state.table));
  state.selection.Blocks = {{}, {0, 0, 0, 1}};
  ASSERT_EQ(DeleteBlockRows(state).outcome, Outcome::Done);
  EXPECT_EQ(StorageOf(state.table), (Rows{kRows[2], kEmpty, kRows[3], kRows[4], kRows[5]}));
}

TEST(RowCommands, ADeleteOfEveryRowIsRefusedButMarksTheTableChanged) {
  struct Case {
    const char* name;
    Rows rows;
    BlockRect block;
  };
  const Case cases[] = {
      {"one-row table", {kRows[0]}, {0, 0, 0, 0}},
      {"block over every row", kRows, {1, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZellomState state = MakeState(kTitles, c.rows);
    state.selection.Blocks = {{}, c.block};
    EXPECT_EQ(DeleteBlockRows(state).outcome, Outcome::Refused);
    ASSERT_EQ(state.table.RowCount, static_cast<int32_t>(c.rows.size()));
    EXPECT_EQ(CellsOf(state.table), c.rows);
    EXPECT_EQ(state.table.Dirty, 1);
    ExpectConsistent(state);
  }
  // A one-row table takes new rows.
  ZellomState one = MakeState(kTitles, {kRows[0]});
  ASSERT_EQ(InsertBlockRows(one).outcome, Outcome::Done);
  EXPECT_EQ(CellsOf(one.table), (Rows{kEmpty, kRows[0]}));
}

TEST(ColumnCommands, ADeletedSortKeyLeavesTheSortAndTheRestSortsAgain) {
  struct Case {
    const char* name;
    SortSpec sort;
    int32_t deleted;  // 0-based, the last block's column
    SortSpec after;
    bool resorted;
    std::vector<std::string> namesShown;
  };
  // By City ascending, then by Name descending: d a e b f c.
  const SortSpec cityThenName = {{3, SortDirection::Ascending}, {1, SortDirection::Descending}};
  const Case cases[] = {
      // Without the Name key the cities keep storage order among themselves.
      {"the second key",
       cityThenName,
       0,
       {{2, SortDirection::Ascending}},
       true,
       {"4", "1", "2", "5", "6", "3"}},
      {"the first key",
       cityThenName,
       2,
       {{1, SortDirection::Descending}},
       true,
       {"f", "e", "d", "c", "b", "a"}},
      // N goes, the City key moves left with its column and still sorts the same rows.
      {"a column left of the key",
       cityThenName,
       1,
       {{2, SortDirection::Ascending}, {1, SortDirection::Descending}},
       false,
       {"d", "a", "e", "b", "f", "c"}},
      // The only key goes: the rows stay as they were shown.
      {"the only key",
       {{2, SortDirection::Descending}},
       1,
       {},
       false,
       {"f", "e", "d", "c", "b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZellomState state = MakeState(kTitles, kRows);
    SortBy(state, c.sort);
    state.table.CurrentRow = 4;
    state.selection.Blocks = {{}, {1, 1, 1, 1}, {c.deleted, 2, c.deleted, 3}};
    const ShapeCommandResult result = DeleteBlockColumns(state);
    ASSERT_EQ(result.outcome, Outcome::Done);
    ASSERT_EQ(state.table.ColCount, 2);
    EXPECT_EQ(state.sort.Spec, c.after);
    EXPECT_EQ(result.resorted, c.resorted);
    ASSERT_EQ(state.table.RowCount, 6);
    std::vector<std::string> shown;
    for (int32_t row = 0; row < 6; ++row)
      shown.emplace_back(table::DisplayCell(state.table, row, 0));
    EXPECT_EQ(shown, c.namesShown);
    EXPECT_EQ(state.sort.Types.size(), 3u);
    // One block, at the first row of the column that took the deleted one's place.
    EXPECT_EQ(state.table.CurrentCol, std::min(c.deleted, 1));
    EXPECT_EQ(state.table.CurrentRow, 0);
    EXPECT_EQ(state.selection.Blocks,
              (std::vector<BlockRect>{{}, {state.table.CurrentCol, 0, state.table.CurrentCol, 0}}));
    ExpectConsistent(state);
  }
}

void ExpectTypesOfTheCells(const ZellomState& state) {
  const table::ColumnTypes fresh = table::ClassifyColumns(state.table, table::Variant::Zellom);
  ASSERT_EQ(state.sort.Types.size(), fresh.size());
  for (size_t c = 1; c < fresh.size(); ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(state.sort.Types[c].type, fresh[c].type);
    EXPECT_EQ(state.sort.Types[c].keyWidth, fresh[c].keyWidth);
  }
}

// The sort that follows a deleted key reads the cells as they are now, not as they were
// typed when the table was loaded.
TEST(ColumnCommands, TheSortAfterADeletedKeyTypesTheEditedColumns) {
  ZellomState state = MakeState({"Name", "N"}, {{"a", "10"}, {"b", "9"}, {"c", "100"}});
  ASSERT_TRUE(state.table.D.SetCell(2, 3, "x100"));  // N is a text column now
  SortBy(state, {{1, SortDirection::Descending}, {2, SortDirection::Ascending}});
  state.selection.Blocks = {{}, {0, 0, 0, 0}};
  ASSERT_TRUE(DeleteBlockColumns(state).resorted);
  ExpectTypesOfTheCells(state);
  EXPECT_EQ(CellsOf(state.table), (Rows{{"10"}, {"9"}, {"x100"}}));
}

TEST(ColumnCommands, InsertsPutNewColumnsInFrontOfTheBlock) {
  ZellomState state = MakeState(kTitles, kRows);
  SortBy(state, {{2, SortDirection::Descending}});
  const std::vector<int32_t> sortedOrder = state.table.DX;
  state.table.CurrentRow = 3;
  state.selection.Blocks = {{}, {0, 0, 0, 0}, {2, 1, 1, 4}};
  const ShapeCommandResult result = InsertBlockColumns(state);
  ASSERT_EQ(result.outcome, Outcome::Done);
  ASSERT_EQ(result.changes.size(), 1u);
  EXPECT_EQ(result.changes[0], (table::ShapeChange{table::ShapeChange::Kind::InsertColumns, 2, 2}));
  EXPECT_EQ(TitlesOf(state.table), (std::vector<std::string>{"Name", "New", "New", "N", "City"}));
  EXPECT_EQ(state.sort.Spec, (SortSpec{{4, SortDirection::Descending}}));
  EXPECT_EQ(state.table.DX, sortedOrder);
  ExpectTypesOfTheCells(state);
  EXPECT_EQ(state.selection.HeaderColumn, 1);
  EXPECT_EQ(state.table.CurrentCol, 1);
  EXPECT_EQ(state.table.CurrentRow, 3);
  EXPECT_EQ(state.selection.Blocks, (std::vector<BlockRect>{{}, {1, 3, 1, 3}}));
  EXPECT_EQ(state.table.Dirty, 1);
  ExpectConsistent(state);

  // The header menu then works on that column: one more in front of it.
  ASSERT_EQ(InsertHeaderColumn(state).outcome, Outcome::Done);
  EXPECT_EQ(state.table.ColCount, 6);
  EXPECT_EQ(state.table.CurrentCol, 1);
  ASSERT_EQ(DeleteHeaderColumn(state).outcome, Outcome::Done);
  ASSERT_EQ(DeleteHeaderColumn(state).outcome, Outcome::Done);
  EXPECT_EQ(TitlesOf(state.table), (std::vector<std::string>{"Name", "New", "N", "City"}));
  EXPECT_EQ(state.sort.Spec, (SortSpec{{3, SortDirection::Descending}}));
  ExpectTypesOfTheCells(state);
  ExpectConsistent(state);
}

TEST(ColumnCommands, ARefusedOrFailedChangeLeavesEverything) {
  struct Case {
    const char* name;
    std::vector<std::string> titles;
    BlockRect block;
    int32_t headerColumn;
    ShapeCommandResult (*command)(ZellomState&);
    Outcome outcome;
    bool failAllocation;
  };
  const Case cases[] = {
      {"block over every column",
       kTitles,
       {2, 0, 0, 0},
       1,
       DeleteBlockColumns,
       Outcome::Refused,
       false},
      {"block delete on one column",
       {"Name"},
       {0, 0, 0, 0},
       0,
       DeleteBlockColumns,
       Outcome::Refused,
       false},
      {"header delete on one column",
       {"Name"},
       {0, 0, 0, 0},
       0,
       DeleteHeaderColumn,
       Outcome::Refused,
       false},
      {"no header column: insert",
       kTitles,
       {0, 0, 0, 0},
       -1,
       InsertHeaderColumn,
       Outcome::NoColumn,
       false},
      {"no header column: delete",
       kTitles,
       {0, 0, 0, 0},
       -1,
       DeleteHeaderColumn,
       Outcome::NoColumn,
       false},
      // What a header column left behind after its column went points at no column.
      {"header column past the last",
       kTitles,
       {0, 0, 0, 0},
       3,
       DeleteHeaderColumn,
       Outcome::NoColumn,
       false},
      {"out of memory", kTitles, {1, 0, 1, 0}, 1, InsertBlockColumns, Outcome::OutOfMemory, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rows rows;
    for (const auto& row : kRows) rows.emplace_back(row.begin(), row.begin() + c.titles.size());
    ZellomState state = MakeState(c.titles, rows);
    SortBy(state, {{1, SortDirection::Ascending}});
    const std::vector<int32_t> order = state.table.DX;
    state.selection.Blocks = {{}, c.block};
    state.selection.HeaderColumn = c.headerColumn;
    if (c.failAllocation) table::ByteBuffer::FailAllocationForTesting(0);
    const ShapeCommandResult result = c.command(state);
    table::ByteBuffer::FailAllocationForTesting(-1);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_TRUE(result.changes.empty());
    EXPECT_EQ(TitlesOf(state.table), c.titles);
    EXPECT_EQ(CellsOf(state.table).size(), rows.size());
    EXPECT_EQ(state.table.DX, order);
    EXPECT_EQ(state.sort.Spec, (SortSpec{{1, SortDirection::Ascending}}));
    EXPECT_EQ(state.selection.Blocks, (std::vector<BlockRect>{{}, c.block}));
    EXPECT_EQ(state.table.Dirty, 0);
    ExpectConsistent(state);
  }
}

// Any sequence of commands on any blocks and sorts keeps the table sound, every block and the
// current cell inside it, and the sort on existing columns; a row delete removes exactly the
// rows shown in the block.
TEST(RowColumnCommands, RandomSequencesKeepEverythingInsideTheTable) {
  std::mt19937 random(20261221);
  const auto below = [&](int32_t n) {
    return static_cast<int32_t>(random() % static_cast<uint32_t>(std::max(n, 1)));
  };
  ZellomState state = MakeState(kTitles, kRows);
  int next = 0;  // every cell of an inserted row gets its own text, so rows can be told apart
  for (int step = 0; step < 2000; ++step) {
    table::Table& t = state.table;
    Selection& s = state.selection;
    s.Blocks = {{}};
    for (int32_t b = below(3); b >= 0; --b)
      s.Blocks.push_back(
          {below(t.ColCount), below(t.RowCount), below(t.ColCount), below(t.RowCount)});
    s.HeaderColumn = below(t.ColCount + 2) - 1;
    t.CurrentRow = below(t.RowCount);
    t.CurrentCol = below(t.ColCount);
    if (below(4) == 0) {
      SortSpec spec;
      for (int32_t k = below(3); k > 0; --k)
        spec.push_back({below(t.ColCount) + 1,
                        below(2) == 0 ? SortDirection::Ascending : SortDirection::Descending});
      SortBy(state, spec);
    }
    const Rows shownBefore = CellsOf(t);
    const BlockRect last = NormalizeBlock(s.Blocks.back());
    const int32_t command = below(8);
    SCOPED_TRACE("step " + std::to_string(step) + ", command " + std::to_string(command));
    ShapeCommandResult result;
    switch (command) {
      case 0:
        result = InsertBlockRows(state);
        break;
      case 1:
        result = DeleteBlockRows(state);
        break;
      case 2:
        result = InsertBlockColumns(state);
        break;
      case 3:
        result = DeleteBlockColumns(state);
        break;
      case 4:
        result = InsertHeaderColumn(state);
        break;
      case 5:
        result = DeleteHeaderColumn(state);
        break;
      case 6:
        (void)GoToCell(state, std::to_string(below(12) - 3) + "," + std::to_string(below(20) - 5));
        break;
      default:
        (void)SelectHeaderColumn(state);
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectConsistent(state));
    EXPECT_GE(t.CurrentRow, 0);
    EXPECT_LT(t.CurrentRow, t.RowCount);
    EXPECT_GE(t.CurrentCol, 0);
    EXPECT_LT(t.CurrentCol, t.ColCount);
    EXPECT_EQ(state.sort.Types.size(), static_cast<size_t>(t.ColCount) + 1);
    for (const auto& e : state.sort.Spec) {
      EXPECT_GE(e.column, 1);
      EXPECT_LE(e.column, t.ColCount);
    }
    if (command == 1 && result.outcome == Outcome::Done) {
      Rows kept = shownBefore;
      kept.erase(kept.begin() + last.FromRow, kept.begin() + last.ToRow + 1);
      ASSERT_EQ(CellsOf(t), kept);
    }
    if (command == 0 && result.outcome == Outcome::Done) {
      for (int32_t r = last.FromRow; r <= last.ToRow; ++r) {
        for (int32_t c = 1; c <= t.ColCount; ++c)
          ASSERT_TRUE(
              t.D.SetCell(c, t.DX[static_cast<size_t>(r) + 1], "r" + std::to_string(next++)));
      }
    }
    // Keep the table small.
    if (t.RowCount > 12) {
      s.Blocks = {{}, {0, 0, 0, t.RowCount - 7}};
      ASSERT_EQ(DeleteBlockRows(state).outcome, Outcome::Done);
    }
    if (t.ColCount > 6) {
      s.Blocks = {{}, {0, 0, t.ColCount - 4, 0}};
      ASSERT_EQ(DeleteBlockColumns(state).outcome, Outcome::Done);
    }
  }
}

TEST(SelectCommands, BlocksSpreadOverWholeRowsOrColumns) {
  ZellomState state = MakeState(kTitles, kRows);
  state.table.CurrentRow = 2;
  state.table.CurrentCol = 1;
  state.selection.Blocks = {{}, {0, 0, 0, 0}, {2, 4, 1, 2}};
  SelectBlockColumns(state);
  EXPECT_EQ(state.selection.Blocks, (std::vector<BlockRect>{{}, {2, 0, 1, 5}}));
  state.selection.Blocks = {{}, {0, 0, 0, 0}, {2, 4, 1, 2}};
  SelectBlockRows(state);
  EXPECT_EQ(state.selection.Blocks, (std::vector<BlockRect>{{}, {0, 4, 2, 2}}));
  EXPECT_EQ(state.table.CurrentRow, 2);
  EXPECT_EQ(state.table.CurrentCol, 1);

  state.selection.HeaderColumn = 2;
  ASSERT_TRUE(SelectHeaderColumn(state));
  EXPECT_EQ(state.selection.Blocks, (std::vector<BlockRect>{{}, {2, 0, 2, 5}}));
  EXPECT_EQ(state.table.CurrentCol, 2);
  EXPECT_EQ(state.table.CurrentRow, 0);

  state.selection.HeaderColumn = -1;
  EXPECT_FALSE(SelectHeaderColumn(state));
  EXPECT_EQ(state.selection.Blocks, (std::vector<BlockRect>{{}, {2, 0, 2, 5}}));
}

// A title holding the separator or a line break is written quoted and reads back the same.
TEST(SetHeaderText, CutsToTwentyNineUnitsAndTakesTitlesTheFileQuotes) {
  const std::string forty(40, 'x');
  // 28 letters and an emoji: the emoji takes two units and does not fit.
  const std::string emoji = std::string(28, 'y') + "\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    const char* file;
    std::string answer;
    HeaderTextOutcome outcome;
    std::string title;  // afterwards
  };
  const Case cases[] = {
      {"forty characters", "t.csv", forty, HeaderTextOutcome::Set, std::string(29, 'x')},
      {"not inside a character", "t.csv", emoji, HeaderTextOutcome::Set, std::string(28, 'y')},
      {"blanks are a title", "t.csv", "  ", HeaderTextOutcome::Set, "  "},
      {"empty", "t.csv", "", HeaderTextOutcome::Unchanged, "N"},
      {"comma in a csv", "t.csv", "a,b", HeaderTextOutcome::Set, "a,b"},
      {"pipe in a psv", "t.psv", "a|b", HeaderTextOutcome::Set, "a|b"},
      {"tab in a tsv", "t.tsv", "a\tb", HeaderTextOutcome::Set, "a\tb"},
      {"pipe in a csv", "t.csv", "a|b", HeaderTextOutcome::Set, "a|b"},
      {"quotes", "t.csv", "say \"hi\"", HeaderTextOutcome::Set, "say \"hi\""},
      {"line break", "t.csv", "a\r\nb", HeaderTextOutcome::Set, "a\r\nb"},
      // Cut first: what is stored is what is checked.
      {"separator past the cut", "t.csv", forty + ",", HeaderTextOutcome::Set,
       std::string(29, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZellomState state = MakeState(kTitles, kRows);
    state.table.FileName = std::string("/tmp/") + c.file;
    state.selection.HeaderColumn = 1;
    EXPECT_EQ(HeaderTitle(state), "N");
    EXPECT_EQ(SetHeaderText(state, c.answer), c.outcome);
    EXPECT_EQ(TitlesOf(state.table), (std::vector<std::string>{"Name", c.title, "City"}));
    EXPECT_EQ(state.table.Dirty, 1);
    const std::string_view file = c.file;
    const table::Table back =
        table::testing::LoadBytes(table::FormatTable(state.table, file.ends_with("psv")   ? '|'
                                                                  : file.ends_with("tsv") ? '\t'
                                                                                          : ','),
                                  file);
    EXPECT_EQ(TitlesOf(back), TitlesOf(state.table));
  }

  // A cancel marks the table changed, as an answer does.
  ZellomState cancelled = MakeState(kTitles, kRows);
  cancelled.selection.HeaderColumn = 2;
  CancelHeaderText(cancelled);
  EXPECT_EQ(TitlesOf(cancelled.table), kTitles);
  EXPECT_EQ(cancelled.table.Dirty, 1);

  ZellomState none = MakeState(kTitles, kRows);
  none.selection.HeaderColumn = -1;
  EXPECT_FALSE(HasHeaderColumn(none));
  EXPECT_EQ(SetHeaderText(none, "Title"), HeaderTextOutcome::NoColumn);
  CancelHeaderText(none);
  EXPECT_EQ(TitlesOf(none.table), kTitles);
  EXPECT_EQ(none.table.Dirty, 0);
}

TEST(SetHeaderText, StoresTheTitleInTheTablesCodePage) {
  ZellomState state = MakeState(kTitles, kRows);
  state.table.CodePage = table::AnsiCodePage::Windows1252;
  state.selection.HeaderColumn = 0;
  EXPECT_EQ(SetHeaderText(state, "Caf\xC3\xA9"), HeaderTextOutcome::Set);
  EXPECT_EQ(state.table.HeaderTitles[1], "Caf\xE9");
  // A character it has no byte for would be written as "?": the title stays.
  EXPECT_EQ(SetHeaderText(state, "Caf\xE6\xBC\xA2"), HeaderTextOutcome::NotHeld);
  EXPECT_EQ(state.table.HeaderTitles[1], "Caf\xE9");
  EXPECT_EQ(HeaderTextNotHeld(state, "Caf\xE6\xBC\xA2"),
            table::CharacterNotHeldText(0x6F22, table::AnsiCodePage::Windows1252));
}

// The byte-order mark a file starts with is read into the first title; a new first title keeps
// it, so the file still starts with it.
TEST(SetHeaderText, TheFirstTitleKeepsTheByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    int32_t column;
    std::string answer;
    std::vector<std::string> titles;  // afterwards
  };
  const Case cases[] = {
      {"typed over", 0, "Who", {bom + "Who", "N", "City"}},
      {"left in the answer", 0, bom + "Who", {bom + "Who", "N", "City"}},
      {"another column", 1, "No", {bom + "Name", "No", "City"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZellomState state = MakeState({bom + "Name", "N", "City"}, kRows);
    state.selection.HeaderColumn = c.column;
    EXPECT_EQ(SetHeaderText(state, c.answer), HeaderTextOutcome::Set);
    EXPECT_EQ(TitlesOf(state.table), c.titles);
  }
}

TEST(SetHeaderText, TheRefusalNamesTheSeparator) {
  table::Table t;
  t.Delimiter = '\t';
  EXPECT_EQ(HeaderTextRefusal(t),
            std::string(window_texts::kTitleRefused) + "TAB" + window_texts::kTitleRefusedEnd);
  t.Delimiter = '|';
  EXPECT_EQ(HeaderTextRefusal(t),
            std::string(window_texts::kTitleRefused) + "\"|\"" + window_texts::kTitleRefusedEnd);
}

TEST(GoToCell, LandsOnACellOfTheTableWhateverTheAnswer) {
  struct Case {
    const char* answer;
    int32_t col, row;  // 0-based afterwards; -1: nothing happens
  };
  const Case cases[] = {
      {"3,12", 2, 11},
      {"999,999", 4, 19},
      {"3", 2, 0},
      {" 3, 12", 2, 11},
      {"3,12,7", 2, 11},
      {"&H3,&HC", 2, 11},
      {"", -1, -1},
      {"   ", -1, -1},
      {"abc,def", 0, 0},
      {"-5,-7", 0, 0},
      {"nan,nan", 0, 0},
      {"inf,-inf", 0, 0},
      {"1e308,1e308", 4, 19},
      {"1e999,-1e999", 4, 0},
      {"99999999999999999999,3", 4, 2},
      // Clamped, then rounded with halves to even.
      {"2.5,3.5", 2, 2},
      {"4.5,1.5", 4, 0},
      {",5", 0, 4},
  };
  Rows rows(20, std::vector<std::string>(5, "v"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ZellomState state = MakeState({"a", "b", "c", "d", "e"}, rows);
    state.table.CurrentCol = 1;
    state.table.CurrentRow = 1;
    state.selection.Blocks = {{}, {0, 0, 1, 1}, {3, 3, 4, 4}};
    const bool moved = GoToCell(state, c.answer);
    EXPECT_EQ(moved, c.col >= 0);
    if (!moved) {
      EXPECT_EQ(state.table.CurrentCol, 1);
      EXPECT_EQ(state.selection.LastBlock(), 2);
      continue;
    }
    EXPECT_EQ(state.table.CurrentCol, c.col);
    EXPECT_EQ(state.table.CurrentRow, c.row);
    EXPECT_EQ(state.selection.Blocks, (std::vector<BlockRect>{{}, {c.col, c.row, c.col, c.row}}));
  }
  // A one-cell table has one place to go.
  ZellomState one = MakeState({"a"}, {{"v"}});
  ASSERT_TRUE(GoToCell(one, "7,7"));
  EXPECT_EQ(one.table.CurrentCol, 0);
  EXPECT_EQ(one.table.CurrentRow, 0);
}

TEST(GoToCell, TheAnswerStartsWithTheCurrentCell) {
  table::Table t;
  t.CurrentCol = 2;
  t.CurrentRow = 11;
  EXPECT_EQ(GoToCellDefault(t), " 3, 12");
}

}  // namespace
}  // namespace zellom
