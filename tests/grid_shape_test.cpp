// The grid follows a shape change of its table without a new binding.

#include <gtest/gtest.h>

#include <QScrollBar>

#include "core/table_shape.h"
#include "grid/widgets/grid_view.h"
#include "test_support.h"

namespace table {
namespace {

using Kind = ShapeChange::Kind;

TEST(GridShape, WidthsArrowsAndRowsFollowTheTable) {
  Table t = testing::MakeTable({"A", "B", "C"}, testing::Rows(50, {"x", "y", "z"}));
  GridView grid(Variant::Zellom);
  grid.resize(400, 300);
  grid.show();
  grid.BindTable(&t, {10, 20, 30});
  // Arrow columns count from 1, as do the positions in a ShapeChange, while DisplayText counts
  // from 0.
  grid.SetHeaderSortImage(1, SortDirection::Ascending);
  grid.SetHeaderSortImage(3, SortDirection::Descending);
  // The scroll bar's maximum is the rows that don't fit, so the difference is how many do,
  // whatever the font or style.
  const int rowsShown = 50 - grid.verticalScrollBar()->maximum();

  const ShapeChange insertColumn{Kind::InsertColumns, 2, 1};
  // The table changes first, then the grid is told of the same change; 100 is the width for an
  // inserted column.
  ASSERT_EQ(ApplyShapeChange(t, insertColumn), ShapeResult::Done);
  grid.ApplyShapeChange(insertColumn, 100);
  EXPECT_EQ(grid.ColumnWidths(), (std::vector<int>{10, 100, 20, 30}));
  EXPECT_EQ(grid.HeaderSortImage(1), SortDirection::Ascending);
  EXPECT_EQ(grid.HeaderSortImage(2), SortDirection::None);
  // The arrow set on column 3 moves with its column to 4.
  EXPECT_EQ(grid.HeaderSortImage(4), SortDirection::Descending);
  EXPECT_EQ(grid.DisplayText(0, 3), QStringLiteral("z"));

  // Column 4 is the old C, which carries the descending arrow: the arrow must go with it, not
  // slide to column 3.
  const ShapeChange deleteColumn{Kind::DeleteColumns, 4, 1};
  ASSERT_EQ(ApplyShapeChange(t, deleteColumn), ShapeResult::Done);
  grid.ApplyShapeChange(deleteColumn, 100);
  EXPECT_EQ(grid.ColumnWidths(), (std::vector<int>{10, 100, 20}));
  EXPECT_EQ(grid.HeaderSortImage(4), SortDirection::None);
  EXPECT_EQ(grid.HeaderSortImage(3), SortDirection::None);
  EXPECT_EQ(grid.HeaderSortImage(1), SortDirection::Ascending);

  const ShapeChange insertRows{Kind::InsertRows, 1, 20};
  ASSERT_EQ(ApplyShapeChange(t, insertRows), ShapeResult::Done);
  grid.ApplyShapeChange(insertRows, 100);
  EXPECT_EQ(grid.verticalScrollBar()->maximum(), 70 - rowsShown);
  // The 20 new rows take 0 to 19, so the old first row is now row 20.
  EXPECT_EQ(grid.DisplayText(20, 0), QStringLiteral("x"));
}

// A huge cell is shown from its start, converted only as far as a column could show it, and
// never cut inside a character.
TEST(GridShape, AHugeCellIsConvertedOnlyAsFarAsItShows) {
  std::string huge;
  while (huge.size() < (size_t{4} << 20)) huge += "caf\xC3\xA9 ";
  Table t = testing::MakeTable({"A"}, {{huge}});
  GridView grid(Variant::Zellom);
  grid.BindTable(&t, {100});
  const QString shown = grid.DisplayText(0, 0);
  EXPECT_GE(shown.size(), 4000);
  // size() counts UTF-16 units, and é is one unit from two bytes, so the byte limit bounds it.
  EXPECT_LE(static_cast<size_t>(shown.size()), GridView::kShownBytes);
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("caf\xC3\xA9 caf\xC3\xA9")));
  // A cut between the two bytes of é would decode to the replacement character.
  EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
}

}  // namespace
}  // namespace table
