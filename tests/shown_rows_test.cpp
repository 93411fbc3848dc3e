// The rows a row filter shows: DX lists them first and the hidden rows after them, through the
// shape operations, Sort Original Data and undo.

#include "core/shown_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_stubs.h"
#include "core/table_shape.h"
#include "core/undo_history.h"
#include "grid/rules/sort_cycle.h"
#include "test_support.h"

namespace table {
namespace {

using testing::NoArrows;

using Texts = std::vector<std::string>;

// Column A of display rows 1 ... ShownRowCount.
Texts ShownOf(const Table& t) {
  Texts out;
  for (int32_t r = 1; r <= ShownRowCount(t); ++r)
    out.emplace_back(t.D.Cell(1, t.DX[static_cast<size_t>(r)]));
  return out;
}

// Column A of the hidden rows, as DX lists them.
Texts HiddenOf(const Table& t) {
  Texts out;
  for (int32_t r = ShownRowCount(t) + 1; r <= t.RowCount; ++r)
    out.emplace_back(t.D.Cell(1, t.DX[static_cast<size_t>(r)]));
  return out;
}

// Column A in storage order.
Texts StoredOf(const Table& t) {
  Texts out;
  for (int32_t s = 1; s <= t.RowCount; ++s) out.emplace_back(t.D.Cell(1, s));
  return out;
}

std::vector<uint8_t> Mask(const Table& t, const std::vector<int32_t>& rows) {
  std::vector<uint8_t> shown(static_cast<size_t>(t.RowCount) + 1);
  for (const int32_t s : rows) shown[static_cast<size_t>(s)] = 1;
  return shown;
}

// Six rows, "1" ... "6" in column A; the filter shows storage rows 2, 4 and 5.
Table Filtered() {
  Table t = testing::MakeTable(
      {"A", "B"}, {{"1", "b"}, {"2", "b"}, {"3", "b"}, {"4", "b"}, {"5", "b"}, {"6", "b"}});
  EXPECT_TRUE(ShowOnlyRows(t, Mask(t, {2, 4, 5})));
  return t;
}

// The shown rows in the order storage rows 6, 5, ... 1 would have: "5", "4", "2".
void ShowReversed(Table& t) {
  std::vector<int32_t> order = {0};
  for (int32_t s = t.RowCount; s >= 1; --s) order.push_back(s);
  ShowInOrder(t, order);
}

using Kind = ShapeChange::Kind;

struct Case {
  const char* name;
  std::function<bool(Table&)> change;  // false when the change is refused
  bool done;
  Texts shown, hidden, stored;
};

const Texts kStored = {"1", "2", "3", "4", "5", "6"};

// clang-format off
const Case kCases[] = {
    {"the filter shows the rows that pass in storage order", [](Table&) { return true; }, true,
     {"2", "4", "5"}, {"1", "3", "6"}, kStored},
    {"a filter every row passes hides none",
     [](Table& t) { return ShowOnlyRows(t, Mask(t, {1, 2, 3, 4, 5, 6})); }, true,
     kStored, {}, kStored},
    {"a filter no row passes changes nothing", [](Table& t) { return ShowOnlyRows(t, Mask(t, {})); },
     false, {"2", "4", "5"}, {"1", "3", "6"}, kStored},
    {"a mask of another size changes nothing",
     [](Table& t) { return ShowOnlyRows(t, std::vector<uint8_t>(4, 1)); }, false,
     {"2", "4", "5"}, {"1", "3", "6"}, kStored},
    {"the rows shown take a sort's order, the hidden rows stay in storage order",
     [](Table& t) { return ShowReversed(t), true; }, true, {"5", "4", "2"}, {"1", "3", "6"}, kStored},
    {"back to storage order", [](Table& t) { return ShowReversed(t), ShowInStorageOrder(t), true; },
     true, {"2", "4", "5"}, {"1", "3", "6"}, kStored},
    {"an empty order is storage order",
     [](Table& t) { std::vector<int32_t> none; return ShowReversed(t), ShowInOrder(t, none), true; },
     true, {"2", "4", "5"}, {"1", "3", "6"}, kStored},
    {"without a filter the order is taken whole",
     [](Table& t) { return ResetRowOrder(t), ShowReversed(t), true; }, true,
     {"6", "5", "4", "3", "2", "1"}, {}, kStored},
    // A new row goes into storage in front of the row shown where it goes.
    {"rows inserted at the first row shown are shown",
     [](Table& t) { return InsertRows(t, 1, 2) == ShapeResult::Done; }, true,
     {"", "", "2", "4", "5"}, {"1", "3", "6"}, {"1", "", "", "2", "3", "4", "5", "6"}},
    {"a row inserted among the rows shown is shown",
     [](Table& t) { return ShowReversed(t), InsertRows(t, 2, 1) == ShapeResult::Done; }, true,
     {"5", "", "4", "2"}, {"1", "3", "6"}, {"1", "2", "3", "", "4", "5", "6"}},
    // In front of the row DX lists next: the first hidden row.
    {"a row inserted right after the last row shown is shown",
     [](Table& t) { return InsertRows(t, 4, 1) == ShapeResult::Done; }, true,
     {"2", "4", "5", ""}, {"1", "3", "6"}, {"", "1", "2", "3", "4", "5", "6"}},
    {"a row inserted among the hidden rows is hidden",
     [](Table& t) { return InsertRows(t, 5, 1) == ShapeResult::Done; }, true,
     {"2", "4", "5"}, {"1", "", "3", "6"}, {"1", "2", "", "3", "4", "5", "6"}},
    {"rows inserted after every row are hidden",
     [](Table& t) { return InsertRows(t, 7, 2) == ShapeResult::Done; }, true,
     {"2", "4", "5"}, {"1", "3", "6", "", ""}, {"1", "2", "3", "4", "5", "6", "", ""}},
    {"a row inserted before no row is refused",
     [](Table& t) { return InsertRows(t, 8, 1) == ShapeResult::Done; }, false,
     {"2", "4", "5"}, {"1", "3", "6"}, kStored},
    {"a shown row deleted", [](Table& t) { return DeleteRows(t, 2, 1) == ShapeResult::Done; }, true,
     {"2", "5"}, {"1", "3", "6"}, {"1", "2", "3", "5", "6"}},
    {"shown rows of a sorted view deleted",
     [](Table& t) { return ShowReversed(t), DeleteRows(t, 1, 2) == ShapeResult::Done; }, true,
     {"2"}, {"1", "3", "6"}, {"1", "2", "3", "6"}},
    {"deleting every row shown shows the rest",
     [](Table& t) { return DeleteRows(t, 1, 3) == ShapeResult::Done; }, true,
     {"1", "3", "6"}, {}, {"1", "3", "6"}},
    {"a delete across the end of the rows shown",
     [](Table& t) { return DeleteRows(t, 3, 2) == ShapeResult::Done; }, true,
     {"2", "4"}, {"3", "6"}, {"2", "3", "4", "6"}},
    {"hidden rows deleted", [](Table& t) { return DeleteRows(t, 5, 2) == ShapeResult::Done; }, true,
     {"2", "4", "5"}, {"1"}, {"1", "2", "4", "5"}},
    {"deleting every row is refused", [](Table& t) { return DeleteRows(t, 1, 6) == ShapeResult::Done; },
     false, {"2", "4", "5"}, {"1", "3", "6"}, kStored},
    // The cells move along the rows shown; the hidden rows keep theirs.
    {"a shown row moved down two places",
     [](Table& t) { return MoveRow(t, 1, 3) == ShapeResult::Done; }, true,
     {"4", "5", "2"}, {"1", "3", "6"}, {"1", "4", "3", "5", "2", "6"}},
    {"a new column keeps the filter",
     [](Table& t) { return InsertColumns(t, 1, 1, "N") == ShapeResult::Done && DeleteColumns(t, 1, 1) == ShapeResult::Done; },
     true, {"2", "4", "5"}, {"1", "3", "6"}, kStored},
};
// clang-format on

TEST(ShownRows, EachChangeKeepsTheRowsShownFirst) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Table t = Filtered();
    EXPECT_EQ(c.change(t), c.done);
    std::string why;
    EXPECT_TRUE(TableIsConsistent(t, &why)) << why;
    EXPECT_EQ(t.HiddenRows, static_cast<int32_t>(c.hidden.size()));
    EXPECT_EQ(ShownOf(t), c.shown);
    EXPECT_EQ(HiddenOf(t), c.hidden);
    EXPECT_EQ(StoredOf(t), c.stored);
    std::vector<uint8_t> mask(static_cast<size_t>(t.RowCount) + 1);
    for (int32_t r = 1; r <= ShownRowCount(t); ++r)
      mask[static_cast<size_t>(t.DX[static_cast<size_t>(r)])] = 1;
    EXPECT_EQ(ShownMask(t), mask);
  }
}

// Keeping the order shown stores the rows shown as shown, in the places where rows shown are
// stored; the hidden rows keep theirs.
TEST(ShownRows, SortOriginalDataKeepsTheHiddenRowsWhereTheyAreStored) {
  Table t = Filtered();
  ShowReversed(t);
  EXPECT_EQ(StorageOrderAsShown(t), (std::vector<int32_t>{0, 1, 5, 3, 4, 2, 6}));
  SortState s;
  NoArrows arrows;
  ASSERT_EQ(SortOriginalData(t, s, arrows), KeptOrder::Kept);
  std::string why;
  EXPECT_TRUE(TableIsConsistent(t, &why)) << why;
  EXPECT_EQ(StoredOf(t), (Texts{"1", "5", "3", "4", "2", "6"}));
  EXPECT_EQ(ShownOf(t), (Texts{"5", "4", "2"}));
  EXPECT_EQ(HiddenOf(t), (Texts{"1", "3", "6"}));
  EXPECT_EQ(t.Dirty, 1);
  // Without a filter the order is DX itself.
  ResetRowOrder(t);
  ShowReversed(t);
  EXPECT_EQ(StorageOrderAsShown(t), t.DX);
}

// Undo and redo through the history put the rows back where they were stored, shown where they
// were shown and hidden where they were hidden, whatever the view did between.
struct UndoCase {
  const char* name;
  std::function<void(Table&)> command;
  std::function<void(Table&)> between;  // after the command, before the undo and the redo
  Texts shownUndone, hiddenUndone;      // after the undo
  Texts shownRedone, hiddenRedone;      // after the redo
};

const auto kNothing = [](Table&) {};

void Apply(Table& t, const ShapeChange& change) {
  ASSERT_EQ(ApplyShapeChange(t, change), ShapeResult::Done);
}

// clang-format off
const UndoCase kUndoCases[] = {
    {"shown rows of a sorted view deleted",
     [](Table& t) { ShowReversed(t); Apply(t, {Kind::DeleteRows, 1, 2}); }, kNothing,
     {"5", "4", "2"}, {"1", "3", "6"}, {"2"}, {"1", "3", "6"}},
    // They come back at the display rows they had, not sorted in.
    {"shown rows deleted, undone and redone after a sort",
     [](Table& t) { Apply(t, {Kind::DeleteRows, 2, 2}); }, ShowReversed,
     {"2", "4", "5"}, {"1", "3", "6"}, {"2"}, {"1", "3", "6"}},
    // The filter went with the rows it showed: they come back shown, first, the rest after.
    {"every row shown deleted",
     [](Table& t) { Apply(t, {Kind::DeleteRows, 1, 3}); }, kNothing,
     {"2", "4", "5", "1", "3", "6"}, {}, {"1", "3", "6"}, {}},
    // Undone under another filter, the rows come back at their display rows, shown there.
    {"rows deleted, undone under a filter that shows more",
     [](Table& t) { Apply(t, {Kind::DeleteRows, 2, 2}); },
     [](Table& t) { ASSERT_TRUE(ShowOnlyRows(t, Mask(t, {1, 2, 3}))); },
     {"1", "4", "5", "2", "3"}, {"6"}, {"1", "2", "3"}, {"6"}},
    // Undone under a filter that shows others, they come back shown where they were; redone
    // under one that hides one of them, they are gathered across the end of the rows shown and
    // deleted, the other hidden rows staying hidden.
    {"rows deleted, redone when one of them is hidden",
     [](Table& t) { Apply(t, {Kind::DeleteRows, 2, 2}); },
     [](Table& t) { ASSERT_TRUE(ShowOnlyRows(t, Mask(t, {1, 2, std::min(4, t.RowCount)}))); },
     {"1", "4", "5", "2", "6"}, {"3"}, {"1", "2"}, {"3", "6"}},
    // Their place is past the rows shown now: they come back hidden, in storage order.
    {"a row deleted, undone under a filter that shows less",
     [](Table& t) { Apply(t, {Kind::DeleteRows, 3, 1}); },
     [](Table& t) { ASSERT_TRUE(ShowOnlyRows(t, Mask(t, {1}))); },
     {"1"}, {"2", "3", "4", "5", "6"}, {"1"}, {"2", "3", "4", "6"}},
    {"hidden rows deleted", [](Table& t) { Apply(t, {Kind::DeleteRows, 5, 2}); }, kNothing,
     {"2", "4", "5"}, {"1", "3", "6"}, {"2", "4", "5"}, {"1"}},
    {"rows inserted among the rows shown",
     [](Table& t) { ShowReversed(t); Apply(t, {Kind::InsertRows, 2, 2}); }, kNothing,
     {"5", "4", "2"}, {"1", "3", "6"}, {"5", "", "", "4", "2"}, {"1", "3", "6"}},
    {"rows inserted, undone and redone after a sort",
     [](Table& t) { Apply(t, {Kind::InsertRows, 2, 1}); }, ShowReversed,
     {"5", "4", "2"}, {"1", "3", "6"}, {"5", "", "4", "2"}, {"1", "3", "6"}},
    {"a shown row moved",
     [](Table& t) { Apply(t, {Kind::MoveRow, 3, 1, 1}); }, ShowReversed,
     {"5", "4", "2"}, {"1", "3", "6"}, {"4", "2", "5"}, {"1", "3", "6"}},
};
// clang-format on

TEST(ShownRows, UndoAndRedoKeepTheRowsShownAndHidden) {
  for (const UndoCase& c : kUndoCases) {
    SCOPED_TRACE(c.name);
    Table t = Filtered();
    const Texts stored = StoredOf(t);
    UndoHistory history;
    history.BeginStep(t, false);
    c.command(t);
    history.EndStep(t, "Change");
    const Texts changed = StoredOf(t);
    std::string why;
    c.between(t);
    ASSERT_EQ(history.Undo(t).result, UndoOutcome::Result::Done);
    EXPECT_TRUE(TableIsConsistent(t, &why)) << why;
    EXPECT_EQ(StoredOf(t), stored);
    EXPECT_EQ(ShownOf(t), c.shownUndone);
    EXPECT_EQ(HiddenOf(t), c.hiddenUndone);
    c.between(t);
    ASSERT_EQ(history.Redo(t).result, UndoOutcome::Result::Done);
    EXPECT_TRUE(TableIsConsistent(t, &why)) << why;
    EXPECT_EQ(StoredOf(t), changed);
    EXPECT_EQ(ShownOf(t), c.shownRedone);
    EXPECT_EQ(HiddenOf(t), c.hiddenRedone);
  }
}

}  // namespace
}  // namespace table
