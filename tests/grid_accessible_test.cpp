// The grid as assistive technology reads it, through QAccessible in the process: the table
// interface, its cells and headers, the selection, and the events as the current cell moves
// or changes. Qt hands events on only while an accessibility bridge is active, which needs a
// display and the accessibility bus: scripts/check_accessibility runs this test so, and
// without them the events' test is skipped.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <vector>

#include "core/table.h"
#include "grid/widgets/grid_view.h"
#include "test_support.h"

namespace table {
namespace {

struct Heard {
  QAccessible::Event type;
  QAccessible::Role role;
  QString name;
  int row = -1;
  int col = -1;
};
std::vector<Heard> heard;

void Listen(QAccessibleEvent* event) {
  QAccessibleInterface* iface = event->accessibleInterface();
  if (iface == nullptr) return;
  Heard h{event->type(), iface->role(), iface->text(QAccessible::Name)};
  if (QAccessibleTableCellInterface* cell = iface->tableCellInterface()) {
    h.row = cell->rowIndex();
    h.col = cell->columnIndex();
  }
  heard.push_back(h);
}

class GridAccessibleTest : public ::testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    QAccessible::installUpdateHandler(Listen);
    heard.clear();
    // "café" in Windows-1252, and a cell of two lines.
    t_ = testing::MakeTable({"Name", "Caf\xE9"}, {{"a", "caf\xE9"}, {"b", "one\ntwo"}, {"c", "z"}});
    t_.CodePage = AnsiCodePage::Windows1252;
    grid_.resize(400, 300);
    grid_.SetSelectionProvider([this](int32_t top, int32_t left, int32_t bottom, int32_t right) {
      std::vector<QRect> hits;
      for (const QRect& b : blocks_)
        if (b.intersects(QRect(QPoint(left, top), QPoint(right, bottom)))) hits.push_back(b);
      return hits;
    });
    grid_.BindTable(&t_, {80, 80});
    grid_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  }
  void TearDown() override { QAccessible::installUpdateHandler(nullptr); }

  QAccessibleInterface* Grid() { return QAccessible::queryAccessibleInterface(&grid_); }
  QAccessibleTableInterface* TableOf() { return Grid()->tableInterface(); }

  bool Zellom() const { return GetParam() == Variant::Zellom; }

  Table t_;
  std::vector<QRect> blocks_;  // x = column, y = row
  GridView grid_{GetParam()};
};

TEST_P(GridAccessibleTest, CellsHeadersAndCountsReadAsTheGridShowsThem) {
  QAccessibleInterface* grid = Grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->role(), QAccessible::Table);
  QAccessibleTableInterface* table = TableOf();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->columnCount(), 2);
  EXPECT_EQ(grid->childCount(), 2 + 3 * 2);

  QAccessibleInterface* cafe = table->cellAt(0, 1);
  ASSERT_NE(cafe, nullptr);
  EXPECT_EQ(cafe->role(), QAccessible::Cell);
  EXPECT_EQ(cafe->text(QAccessible::Name), QStringLiteral("café"));
  EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name),
            Zellom() ? QStringLiteral("one ...") : QStringLiteral("one\ntwo"));
  // The same cell, asked again, is the same interface.
  EXPECT_EQ(table->cellAt(0, 1), cafe);
  EXPECT_EQ(table->cellAt(3, 0), nullptr);
  EXPECT_EQ(table->cellAt(0, 2), nullptr);

  const QList<QAccessibleInterface*> headers = cafe->tableCellInterface()->columnHeaderCells();
  ASSERT_EQ(headers.size(), 1);
  EXPECT_EQ(headers[0]->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(headers[0]->text(QAccessible::Name), QStringLiteral("Café"));
  EXPECT_EQ(table->columnDescription(0), QStringLiteral("Name"));
  EXPECT_EQ(grid->child(1), headers[0]);
  EXPECT_EQ(grid->child(2 + 2 * 2 + 0)->text(QAccessible::Name), QStringLiteral("c"));
  EXPECT_EQ(grid->indexOfChild(cafe), 2 + 0 * 2 + 1);
  EXPECT_EQ(cafe->parent(), grid);
  // A cell is where it is painted.
  EXPECT_EQ(grid->childAt(cafe->rect().center().x(), cafe->rect().center().y()), cafe);

  // Sorted, the cells read in display order.
  t_.DX = {0, 3, 1, 2};
  EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("c"));
}

TEST_P(GridAccessibleTest, MovesAndChangesOfTheCurrentCellAreTold) {
  // The bridge turns active once it has reached the accessibility bus.
  if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
    (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
  if (!QAccessible::isActive()) GTEST_SKIP() << "no accessibility bridge is active";
  // Asked for once, as a screen reader does when it starts.
  ASSERT_NE(Grid(), nullptr);
  grid_.activateWindow();
  grid_.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([this] { return grid_.hasFocus(); }));
  QApplication::processEvents();
  // On focus the current cell has it: the last focus told is the cell's.
  const auto lastFocus = std::find_if(heard.rbegin(), heard.rend(),
                                      [](const Heard& h) { return h.type == QAccessible::Focus; });
  ASSERT_NE(lastFocus, heard.rend());
  EXPECT_EQ(lastFocus->role, QAccessible::Cell);
  EXPECT_EQ(lastFocus->row, 0);
  EXPECT_EQ(Grid()->focusChild(), TableOf()->cellAt(0, 0));

  heard.clear();
  t_.CurrentRow = 2;
  t_.CurrentCol = 1;
  grid_.RedrawAll();
  QApplication::processEvents();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].type, QAccessible::Focus);
  EXPECT_EQ(heard[0].row, 2);
  EXPECT_EQ(heard[0].col, Zellom() ? 1 : 0);
  EXPECT_EQ(heard[0].name, Zellom() ? QStringLiteral("z") : QStringLiteral("c"));
  EXPECT_TRUE(TableOf()->cellAt(2, Zellom() ? 1 : 0)->state().focused);

  // A change of the current cell's text, as an editor writes it through.
  heard.clear();
  ASSERT_TRUE(t_.D.SetCell(Zellom() ? 2 : 1, 3, "zz"));
  grid_.RedrawRow(2);
  grid_.RedrawRow(2);
  QApplication::processEvents();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, QAccessible::NameChanged);
  EXPECT_EQ(heard[0].name, QStringLiteral("zz"));

  // Nothing changed, nothing told.
  heard.clear();
  grid_.RedrawAll();
  QApplication::processEvents();
  EXPECT_TRUE(heard.empty());

  // Without the focus a move is not a focus change.
  grid_.clearFocus();
  heard.clear();
  t_.CurrentRow = 1;
  grid_.RedrawAll();
  QApplication::processEvents();
  for (const Heard& h : heard) EXPECT_NE(h.type, QAccessible::Focus);

  if (!Zellom()) return;
  blocks_ = {QRect(QPoint(1, 1), QPoint(1, 2))};
  heard.clear();
  grid_.RedrawAll();
  QApplication::processEvents();
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(),
                          [](const Heard& h) { return h.type == QAccessible::SelectionWithin; }));
  // The current cell (1, 1) is in the new block.
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const Heard& h) {
    return h.type == QAccessible::Selection && h.row == 1 && h.col == 1;
  }));
}

TEST_P(GridAccessibleTest, TheSelectionIsZellomsBlocksOrPlankwrightsCurrentRow) {
  QAccessibleTableInterface* table = TableOf();
  if (!Zellom()) {
    t_.CurrentRow = 1;
    EXPECT_EQ(table->selectedRows(), QList<int>{1});
    EXPECT_EQ(table->selectedCellCount(), 2);
    EXPECT_TRUE(table->cellAt(1, 1)->tableCellInterface()->isSelected());
    EXPECT_FALSE(table->cellAt(0, 0)->tableCellInterface()->isSelected());
    return;
  }
  // Two overlapping blocks: rows 0 ... 1 whole, and column 0 of every row.
  blocks_ = {QRect(QPoint(0, 0), QPoint(1, 1)), QRect(QPoint(0, 0), QPoint(0, 2))};
  EXPECT_EQ(table->selectedCellCount(), 5);
  EXPECT_EQ(table->selectedRows(), (QList<int>{0, 1}));
  EXPECT_EQ(table->selectedRowCount(), 2);
  EXPECT_EQ(table->selectedColumns(), QList<int>{0});
  EXPECT_TRUE(table->isRowSelected(1));
  EXPECT_FALSE(table->isRowSelected(2));
  EXPECT_TRUE(table->isColumnSelected(0));
  EXPECT_TRUE(table->cellAt(2, 0)->state().selected);
  EXPECT_FALSE(table->cellAt(2, 1)->state().selected);
  EXPECT_EQ(table->selectedCells().size(), 5);
}

// A rebound table of another shape: the cells asked before are gone, the new ones read.
TEST_P(GridAccessibleTest, ANewBindingDropsTheOldCells) {
  QAccessibleInterface* old = TableOf()->cellAt(2, 1);
  ASSERT_NE(old, nullptr);
  const QAccessible::Id oldId = QAccessible::uniqueId(old);
  Table other = testing::MakeTable({"X"}, {{"only"}});
  grid_.BindTable(&other, {80});
  EXPECT_EQ(QAccessible::accessibleInterface(oldId), nullptr);
  EXPECT_EQ(TableOf()->rowCount(), 1);
  EXPECT_EQ(TableOf()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("only"));
  grid_.ReleaseTable();
  EXPECT_EQ(TableOf()->rowCount(), 0);
  EXPECT_EQ(Grid()->childCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, GridAccessibleTest,
                         ::testing::Values(Variant::Zellom, Variant::Plankwright),
                         [](const auto& info) {
                           return info.param == Variant::Zellom ? "Zellom" : "Plankwright";
                         });

}  // namespace
}  // namespace table
