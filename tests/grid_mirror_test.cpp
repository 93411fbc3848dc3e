// Right to left (the -reverse option, a right-to-left language) the grid runs its columns from
// the right: column 1 is the rightmost, and hit-testing finds the cells and titles where they
// are painted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include "grid/widgets/grid_colors.h"
#include "grid/widgets/grid_view.h"
#include "test_support.h"

namespace table {
namespace {

// How many pixels of `area` stand out from `background` as text does.
int InkIn(const QImage& image, const QRect& area, const QColor& background) {
  int ink = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      ink += ContrastRatio(QColor(image.pixel(x, y)), background) >= 3;
  return ink;
}

TEST(GridMirror, ColumnOneIsOnTheRightWherePaintingAndHitTestingAgree) {
  Table t = testing::MakeTable({"HH", "", ""}, testing::Rows(6, {"HHH", "", ""}));
  t.CurrentRow = 3;  // the current cell's frame away from the rows looked at
  GridView grid(Variant::Plankwright);
  grid.setLayoutDirection(Qt::RightToLeft);
  grid.resize(420, 240);
  grid.BindTable(&t, {100, 80, 60});
  grid.show();
  QApplication::processEvents();
  const int width = grid.viewport()->width();
  EXPECT_EQ(grid.CellRect(0, 0).right(), width - 1);
  EXPECT_EQ(grid.CellRect(0, 1).right(), width - 101);
  EXPECT_EQ(grid.CellRect(0, 2).left(), width - 240);
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t col = 0; col < 3; ++col) {
      SCOPED_TRACE(::testing::Message() << row << ", " << col);
      const QRect cell = grid.CellRect(row, col);
      for (const QPoint at : {cell.center(), QPoint(cell.left(), cell.center().y()),
                              QPoint(cell.right(), cell.center().y())})
        EXPECT_EQ(grid.CellAt(at), std::make_pair(row, col));
    }
  }
  // Left of the last column is no cell.
  EXPECT_EQ(grid.CellAt(QPoint(width - 250, 5)).second, -1);

  // The text of column 1 is painted in column 1's cells, and nowhere else.
  const QColor base = grid.palette().color(QPalette::Base);
  const QImage cells = grid.viewport()->grab().toImage();
  for (int32_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(InkIn(cells, grid.CellRect(row, 0).adjusted(2, 2, -2, -2), base), 0);
    EXPECT_EQ(InkIn(cells,
                    QRect(0, grid.CellRect(row, 0).top() + 2, grid.CellRect(row, 0).left() - 2,
                          grid.RowHeight() - 4),
                    base),
              0);
  }
  // So is its title, and a press there hits it.
  QWidget* header = grid.HeaderWidget();
  const QImage titles = header->grab().toImage();
  const QColor button = header->palette().color(QPalette::Button);
  const QRect first = grid.CellRect(0, 0);
  EXPECT_GT(
      InkIn(titles, QRect(first.left() + 2, 2, first.width() - 4, header->height() - 4), button),
      0);
  EXPECT_EQ(InkIn(titles, QRect(0, 2, first.left() - 2, header->height() - 4), button), 0);
  for (int col = 0; col < 3; ++col) {
    const QPoint at = header->geometry().topLeft() +
                      QPoint(grid.CellRect(0, col).center().x(), header->height() / 2);
    EXPECT_EQ(grid.HeaderHitTest(at), col);
  }

  // Column 1's border is on its left: dragged further left, the column grows.
  const int border = grid.CellRect(0, 0).left();
  QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, QPoint(border, header->height() / 2));
  QTest::mouseMove(header, QPoint(border - 20, header->height() / 2));
  QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier,
                      QPoint(border - 20, header->height() / 2));
  EXPECT_EQ(grid.ColumnWidth(0), 120);

  // Scrolled sideways, the columns move the other way, and still hit where they show.
  grid.SetColumnWidths({300, 300, 300});
  grid.horizontalScrollBar()->setValue(100);
  EXPECT_EQ(grid.CellRect(0, 0).right(), width - 1 + 100);
  EXPECT_EQ(grid.CellAt(grid.CellRect(0, 1).center()), std::make_pair(int32_t{0}, int32_t{1}));
}

}  // namespace
}  // namespace table
