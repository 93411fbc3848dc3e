/*
 * Checks that inserting, deleting and moving rows or columns keeps a table's cells, counts, row
 * order, titles and Dirty mark in step. The first test runs a list of changes on a small fixed
 * table, once with a dense store and once with short rows, and compares the outcome, also where
 * the change is refused. The tests lean on TableIsConsistent, so the second one breaks a sound
 * table in several ways to see that it reports the right fault. The last takes the operations
 * through a loaded and saved file.
 */
#include "core/table_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace table {
namespace {

using testing::Rows;
using Kind = ShapeChange::Kind;

// Storage rows 1 ... RowCount, every column, ignoring DX.
Rows StorageOf(const Table& t) {
  // D.Cell takes the column before the row, both from 1. Reading up to ColCount makes the cells a
  // short row does not hold come out as empty text, as in the dense store.
  Rows out;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    std::vector<std::string> row;
    for (int32_t c = 1; c <= t.ColCount; ++c) row.emplace_back(t.D.Cell(c, r));
    out.push_back(row);
  }
  return out;
}

const std::vector<std::string> kTitles = {"A", "B", "C"};
// Rows of different widths, so that short rows hold 2, 1, 3 and 3 handles.
const Rows kRows = {{"a1", "b1", ""}, {"a2", "", ""}, {"", "", "c3"}, {"a4", "b4", "c4"}};
// Entry i is the storage row shown at display row i. Entry 0 stands for no row and lets rows count
// from 1, so the list is one longer than the table has rows.
const std::vector<int32_t> kIdentity = {0, 1, 2, 3, 4};
// Display order: storage rows 3, 1, 4, 2.
const std::vector<int32_t> kSorted = {0, 3, 1, 4, 2};

const std::vector<std::string> kEmpty3 = {"", "", ""};

// Every case starts from kTitles over kRows. The change gives its kind, the first place, the count
// and, for a move, the target; row places are display rows.
struct Case {
  const char* name;
  std::vector<int32_t> dx;  // the row order before the change
  ShapeChange change;
  ShapeResult result;
  // After the change; for a refused change the table as it was.
  Rows storage;
  // Rows left keep their display order while their storage numbers close up. Deleting display rows
  // 2 and 3 of 0, 3, 1, 4, 2 takes out storage rows 1 and 4; the rows left, 3 and 2, become 2 and
  // 1, giving 0, 2, 1.
  std::vector<int32_t> expectedDx;
  std::vector<std::string> titles;
  bool failAllocation = false;
};

// One case a line.
// clang-format off
const Case kCases[] = {
    {"insert a row at the top", kIdentity, {Kind::InsertRows, 1, 1}, ShapeResult::Done,
     {kEmpty3, kRows[0], kRows[1], kRows[2], kRows[3]}, {0, 1, 2, 3, 4, 5}, kTitles},
    {"insert two rows in the middle", kIdentity, {Kind::InsertRows, 3, 2}, ShapeResult::Done,
     {kRows[0], kRows[1], kEmpty3, kEmpty3, kRows[2], kRows[3]}, {0, 1, 2, 3, 4, 5, 6}, kTitles},
    {"insert after the last row", kIdentity, {Kind::InsertRows, 5, 1}, ShapeResult::Done,
     {kRows[0], kRows[1], kRows[2], kRows[3], kEmpty3}, {0, 1, 2, 3, 4, 5}, kTitles},
    // Display row 2 shows storage row 1: the new row goes into storage before it and is
    // shown at display row 2.
    {"insert a row into a sorted table", kSorted, {Kind::InsertRows, 2, 1}, ShapeResult::Done,
     {kEmpty3, kRows[0], kRows[1], kRows[2], kRows[3]}, {0, 4, 1, 2, 5, 3}, kTitles},
    {"delete two rows", kIdentity, {Kind::DeleteRows, 2, 2}, ShapeResult::Done, {kRows[0], kRows[3]}, {0, 1, 2},
     kTitles},
    {"delete the last row", kIdentity, {Kind::DeleteRows, 4, 1}, ShapeResult::Done, {kRows[0], kRows[1], kRows[2]},
     {0, 1, 2, 3}, kTitles},
    // Display rows 2 and 3 show storage rows 1 and 4: those go, not storage rows 2 and 3.
    {"delete the rows shown in a sorted table", kSorted, {Kind::DeleteRows, 2, 2}, ShapeResult::Done,
     {kRows[1], kRows[2]}, {0, 2, 1}, kTitles},
    {"delete the first row shown in a sorted table", kSorted, {Kind::DeleteRows, 1, 1}, ShapeResult::Done,
     {kRows[0], kRows[1], kRows[3]}, {0, 1, 3, 2}, kTitles},
    {"insert a first column", kIdentity, {Kind::InsertColumns, 1, 1}, ShapeResult::Done,
     {{"", "a1", "b1", ""}, {"", "a2", "", ""}, {"", "", "", "c3"}, {"", "a4", "b4", "c4"}}, kIdentity,
     {"New", "A", "B", "C"}},
    {"insert two columns before the last", kIdentity, {Kind::InsertColumns, 3, 2}, ShapeResult::Done,
     {{"a1", "b1", "", "", ""}, {"a2", "", "", "", ""}, {"", "", "", "", "c3"}, {"a4", "b4", "", "", "c4"}},
     kIdentity, {"A", "B", "New", "New", "C"}},
    {"insert a column after the last", kSorted, {Kind::InsertColumns, 4, 1}, ShapeResult::Done,
     {{"a1", "b1", "", ""}, {"a2", "", "", ""}, {"", "", "c3", ""}, {"a4", "b4", "c4", ""}}, kSorted,
     {"A", "B", "C", "New"}},
    {"delete a middle column", kSorted, {Kind::DeleteColumns, 2, 1}, ShapeResult::Done,
     {{"a1", ""}, {"a2", ""}, {"", "c3"}, {"a4", "c4"}}, kSorted, {"A", "C"}},
    {"delete the first two columns", kIdentity, {Kind::DeleteColumns, 1, 2}, ShapeResult::Done,
     {{""}, {""}, {"c3"}, {"c4"}}, kIdentity, {"C"}},
    {"move a row down two places", kIdentity, {Kind::MoveRow, 1, 1, 3}, ShapeResult::Done,
     {kRows[1], kRows[2], kRows[0], kRows[3]}, kIdentity, kTitles},
    {"move a row up one place", kIdentity, {Kind::MoveRow, 4, 1, 3}, ShapeResult::Done,
     {kRows[0], kRows[1], kRows[3], kRows[2]}, kIdentity, kTitles},
    // The rows shown first and second are storage rows 3 and 1: their cells change places
    // and DX stays, so the display shows them exchanged.
    {"move a row in a sorted table", kSorted, {Kind::MoveRow, 1, 1, 2}, ShapeResult::Done,
     {kRows[2], kRows[1], kRows[0], kRows[3]}, kSorted, kTitles},

    {"move a row onto itself", kIdentity, {Kind::MoveRow, 2, 1, 2}, ShapeResult::Done, kRows, kIdentity, kTitles},
    {"insert rows before the first", kIdentity, {Kind::InsertRows, 0, 1}, ShapeResult::BadRange, kRows, kIdentity,
     kTitles},
    {"insert rows past the end", kIdentity, {Kind::InsertRows, 6, 1}, ShapeResult::BadRange, kRows, kIdentity,
     kTitles},
    {"insert no rows", kIdentity, {Kind::InsertRows, 1, 0}, ShapeResult::BadRange, kRows, kIdentity, kTitles},
    {"delete every row", kSorted, {Kind::DeleteRows, 1, 4}, ShapeResult::BadRange, kRows, kSorted, kTitles},
    {"delete rows past the end", kIdentity, {Kind::DeleteRows, 4, 2}, ShapeResult::BadRange, kRows, kIdentity,
     kTitles},
    {"delete a huge count", kIdentity, {Kind::DeleteRows, 2, INT32_MAX}, ShapeResult::BadRange, kRows, kIdentity,
     kTitles},
    {"insert a column past the end", kIdentity, {Kind::InsertColumns, 5, 1}, ShapeResult::BadRange, kRows,
     kIdentity, kTitles},
    {"delete every column", kIdentity, {Kind::DeleteColumns, 1, 3}, ShapeResult::BadRange, kRows, kIdentity,
     kTitles},
    {"delete column 0", kIdentity, {Kind::DeleteColumns, 0, 1}, ShapeResult::BadRange, kRows, kIdentity, kTitles},
    {"move a row past the end", kIdentity, {Kind::MoveRow, 4, 1, 5}, ShapeResult::BadRange, kRows, kIdentity,
     kTitles},
    {"insert rows without memory", kSorted, {Kind::InsertRows, 2, 3}, ShapeResult::OutOfMemory, kRows, kSorted,
     kTitles, true},
    {"insert a column without memory", kSorted, {Kind::InsertColumns, 2, 1}, ShapeResult::OutOfMemory, kRows,
     kSorted, kTitles, true},
};
// clang-format on

class TableShape : public ::testing::TestWithParam<bool> {};

// The refused cases pin down the bounds. With 4 rows an insert may start at 5, just past the end,
// but not at 6; a delete must leave at least one row or column; and INT32_MAX rows from row 2 are
// refused although first plus count does not fit in 32 bits.
TEST_P(TableShape, EachOperationKeepsTheShapeInStep) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Table t = testing::MakeTable(kTitles, kRows, GetParam());
    // Without this the parameter could go unheeded and both runs would test the same store.
    ASSERT_EQ(t.D.HasShortRows(), GetParam());
    t.DX = c.dx;
    // Set only after the table is built, so that the failure falls in the change under test and
    // not in MakeTable.
    if (c.failAllocation) ByteBuffer::FailAllocationForTesting(0);
    EXPECT_EQ(ApplyShapeChange(t, c.change), c.result);
    // Taken back before the checks below write a cell. The check above is an EXPECT because an
    // ASSERT would leave the test there and carry the failure setting into later tests.
    ByteBuffer::FailAllocationForTesting(-1);

    std::string why;
    EXPECT_TRUE(TableIsConsistent(t, &why)) << why;
    ASSERT_EQ(t.RowCount, static_cast<int32_t>(c.storage.size()));
    EXPECT_EQ(StorageOf(t), c.storage);
    EXPECT_EQ(t.DX, c.expectedDx);
    EXPECT_EQ(testing::TitlesOf(t), c.titles);
    // A move onto the same row is Done yet changes nothing, so Dirty has to stay 0, as it does
    // after a refused change.
    const bool changed = c.result == ShapeResult::Done &&
                         !(c.change.kind == Kind::MoveRow && c.change.first == c.change.to);
    EXPECT_EQ(t.Dirty, changed ? 1 : 0);

    // Cells past a short row's old end take text after the change, like any other.
    ASSERT_TRUE(t.D.SetCell(t.ColCount, t.RowCount, "z"));
    EXPECT_EQ(t.D.Cell(t.ColCount, t.RowCount), "z");
    EXPECT_TRUE(TableIsConsistent(t, &why)) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(DenseAndShortRows, TableShape, ::testing::Bool());

TEST(TableShape, ConsistencyCheckNamesWhatDisagrees) {
  struct Broken {
    const char* name;
    void (*breakIt)(Table&);
    // The full message is compared, so a case fails if another check speaks up first. The counts
    // in it include entry 0: three titles, that entry and the added X make 5.
    const char* why;
  };
  // A break can upset two things. With RowCount raised to 5, DX is one entry short as well, and
  // the message expected means that the size of D is checked before DX.
  const Broken cases[] = {
      {"DX too short", [](Table& t) { t.DX.pop_back(); }, "DX has 4 entries for 4 rows"},
      {"DX repeats a row", [](Table& t) { t.DX[2] = 1; }, "DX[2] = 1 is not part of a permutation"},
      {"DX names no row", [](Table& t) { t.DX[4] = 5; }, "DX[4] = 5 is not part of a permutation"},
      {"a title too many", [](Table& t) { t.HeaderTitles.emplace_back("X"); },
       "HeaderTitles has 5 entries for 3 columns"},
      {"counts off the store", [](Table& t) { ++t.RowCount; }, "D is 3 x 4, the counts say 3 x 5"},
      {"Dirty out of range", [](Table& t) { t.Dirty = 2; }, "Dirty is 2"},
      {"hidden rows below none", [](Table& t) { t.HiddenRows = -1; }, "HiddenRows is -1 of 4 rows"},
      {"every row hidden", [](Table& t) { t.HiddenRows = 4; }, "HiddenRows is 4 of 4 rows"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = testing::MakeTable(kTitles, kRows);
    std::string why;
    ASSERT_TRUE(TableIsConsistent(t, &why)) << why;
    c.breakIt(t);
    EXPECT_FALSE(TableIsConsistent(t, &why));
    EXPECT_EQ(why, c.why);
  }
}

// Inserting and deleting a column and saving writes one title per column, the cells read
// from the file staying as they were.
TEST(TableShape, SavedTableKeepsOneTitlePerColumn) {
  testing::TempFolder folder;
  const std::string path = folder.File("t.csv");
  testing::WriteBytes(path, "A,B,C,D,E\r\n1,2,3,4,5\r\n\"x,y\",,,,z\r\n");
  Table t;
  // LoadFile and SaveFile both take the path from FileName, so the save replaces the file that was
  // loaded.
  t.FileName = path;
  ASSERT_TRUE(LoadFile(t).ok);
  // The titles go from A,B,C,D,E to A,C,D,E and then to A,C,D,New,E, as the second call counts
  // columns after the deletion. The inserted row is saved as four commas, five empty cells.
  ASSERT_EQ(DeleteColumns(t, 2, 1), ShapeResult::Done);
  ASSERT_EQ(InsertColumns(t, 4, 1, "New"), ShapeResult::Done);
  ASSERT_EQ(InsertRows(t, 2, 1), ShapeResult::Done);
  std::string why;
  ASSERT_TRUE(TableIsConsistent(t, &why)) << why;
  ASSERT_TRUE(SaveFile(t).ok);
  EXPECT_EQ(testing::ReadBytes(path), "A,C,D,New,E\r\n1,3,4,,5\r\n,,,,\r\n\"x,y\",,,,z\r\n");
}

}  // namespace
}  // namespace table
