#include "grid/rules/column_shape.h"

#include <gtest/gtest.h>

#include <vector>

#include "command_stubs.h"
#include "grid/rules/column_types.h"
#include "grid/rules/sort.h"
#include "test_support.h"

namespace table {
namespace {

using testing::NoArrows;

using Kind = ShapeChange::Kind;

TEST(ColumnShape, WidthsFollowTheColumns) {
  struct Case {
    const char* name;
    ShapeChange change;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {"insert two in front", {Kind::InsertColumns, 1, 2}, {100, 100, 10, 20, 30}},
      {"insert after the last", {Kind::InsertColumns, 4, 1}, {10, 20, 30, 100}},
      {"delete the middle", {Kind::DeleteColumns, 2, 1}, {10, 30}},
      {"delete the last two", {Kind::DeleteColumns, 2, 2}, {10}},
      {"rows leave widths alone", {Kind::DeleteRows, 1, 1}, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> widths = {10, 20, 30};
    AdjustColumnWidths(widths, c.change, 100);
    EXPECT_EQ(widths, c.widths);
  }
}

// The sort keeps naming the same data; a deleted sort column leaves the sort and says so.
// After a column change the types match a fresh typing of the changed table in both
// programs; a row change keeps them as they were (rows are not re-typed).
TEST(ColumnShape, SortAndTypesFollowTheColumns) {
  constexpr SortDirection kUp = SortDirection::Ascending;
  constexpr SortDirection kDown = SortDirection::Descending;
  struct Case {
    const char* name;
    ShapeChange change;
    SortSpec spec;
    bool dropped;
  };
  const Case cases[] = {
      {"insert before a key", {Kind::InsertColumns, 2, 1}, {{1, kUp}, {4, kDown}}, false},
      {"insert after every key", {Kind::InsertColumns, 4, 2}, {{1, kUp}, {3, kDown}}, false},
      {"delete a column left of a key", {Kind::DeleteColumns, 2, 1}, {{1, kUp}, {2, kDown}}, false},
      {"delete the second key", {Kind::DeleteColumns, 3, 1}, {{1, kUp}}, true},
      {"delete both keys", {Kind::DeleteColumns, 1, 3}, {}, true},
      {"rows change nothing", {Kind::InsertRows, 1, 1}, {{1, kUp}, {3, kDown}}, false},
  };
  for (const Variant variant : {Variant::Zellom, Variant::Plankwright}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Table t = testing::MakeTable(
          {"Name", "Age", "Born", "Note"},
          {{"b", "12", "1/2/2000", ""}, {"a", "7", "3/4/1999", "^x"}, {"c", "", "5/6/2001", "y"}});
      SortState s;
      s.Spec = {{1, kUp}, {3, kDown}};
      s.SavedSortSpec = s.Spec;
      s.Types = ClassifyColumns(t, variant);
      const ColumnTypes before = s.Types;
      ASSERT_EQ(ApplyShapeChange(t, c.change), ShapeResult::Done);
      EXPECT_EQ(AdjustSortForShapeChange(s, c.change, variant), c.dropped);
      EXPECT_EQ(s.Spec, c.spec);
      EXPECT_EQ(s.SavedSortSpec, c.spec);
      const bool rows = c.change.kind == Kind::InsertRows;
      const ColumnTypes fresh = rows ? before : ClassifyColumns(t, variant);
      ASSERT_EQ(s.Types.size(), fresh.size());
      for (size_t i = 1; i < fresh.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.Types[i].type, fresh[i].type);
        EXPECT_EQ(s.Types[i].keyWidth, fresh[i].keyWidth);
        EXPECT_EQ(s.Types[i].blank, fresh[i].blank);
      }
    }
  }
}

// Column commands type the columns again, as of the cells at the time: the next sort reads
// an edit made before the command, however the typing is put off.
TEST(ColumnShape, TheSortAfterAColumnChangeReadsTheEditedCells) {
  for (const Variant variant : {Variant::Zellom, Variant::Plankwright}) {
    Table t = testing::MakeTable({"Name", "N"}, {{"b", "12"}, {"a", "7"}, {"c", "100"}});
    SortState s;
    s.Types = ClassifyColumns(t, variant);
    ASSERT_TRUE(t.D.SetCell(2, 2, "7x"));  // N holds text now
    const ShapeChange insert{ShapeChange::Kind::InsertColumns, 1, 1};
    ASSERT_EQ(ApplyShapeChange(t, insert), ShapeResult::Done);
    AdjustSortForShapeChange(s, insert, variant);
    NoArrows header;
    OnColumnHeaderClick(t, s, 3, false, variant, header);
    EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 3, 1, 2}));  // "100" < "12" < "7x" as texts
  }
}

}  // namespace
}  // namespace table
