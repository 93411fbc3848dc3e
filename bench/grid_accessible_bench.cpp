// Times what a screen reader asks of the grid on a large table, headless:
//   grid_accessible_bench [ROWS]      (10,000,000 rows of 2 columns by default)
// the table interface made, a thousand cells read far apart, the selection of every row
// counted, and a move of the current cell told (redraw and event loop included).

#include <QAccessible>
#include <QApplication>
#include <QRect>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/table_shape.h"
#include "grid/widgets/grid_view.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int32_t rows = argc > 1 ? std::atoi(argv[1]) : 10'000'000;
  if (rows < 2) {
    std::fprintf(stderr, "usage: grid_accessible_bench [ROWS >= 2]\n");
    return 2;
  }
  table::Table t;
  if (!t.D.Reset(2, rows)) return 1;
  const table::CellHandle texts[] = {t.D.AddText("alpha"), t.D.AddText("beta")};
  for (int32_t r = 1; r <= rows; ++r) {
    table::CellHandle* row = t.D.RowHandles(r);
    row[0] = texts[r % 2];
    row[1] = texts[(r + 1) % 2];
  }
  t.RowCount = rows;
  t.ColCount = 2;
  t.HeaderTitles = {"", "A", "B"};
  table::ResetRowOrder(t);

  table::GridView grid(table::Variant::Zellom);
  // Every row selected (Ctrl+A), clipped to the area asked, as Zellom's blocks are.
  grid.SetSelectionProvider([](int32_t top, int32_t left, int32_t bottom, int32_t right) {
    return std::vector<QRect>{
        QRect(QPoint(std::max(0, left), top), QPoint(std::min(1, right), bottom))};
  });
  grid.resize(600, 400);
  grid.BindTable(&t, {100, 100});
  grid.show();
  QApplication::processEvents();

  auto start = std::chrono::steady_clock::now();
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
  QAccessibleTableInterface* table = iface->tableInterface();
  const int children = iface->childCount();
  std::printf("interface_ms %.3f (rows %d, children %d)\n", MsSince(start), table->rowCount(),
              children);

  start = std::chrono::steady_clock::now();
  size_t chars = 0;
  for (int i = 0; i < 1000; ++i)
    chars +=
        static_cast<size_t>(table->cellAt(static_cast<int>(int64_t{i} * (rows - 1) / 999), i % 2)
                                ->text(QAccessible::Name)
                                .size());
  std::printf("cells_1000_ms %.3f (%zu characters)\n", MsSince(start), chars);

  start = std::chrono::steady_clock::now();
  const int selected = table->selectedCellCount();
  const int selectedRows = table->selectedRowCount();
  const qsizetype listed = table->selectedRows().size();
  std::printf("selection_ms %.3f (cells %d, rows %d, listed %lld)\n", MsSince(start), selected,
              selectedRows, static_cast<long long>(listed));

  start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) {
    t.CurrentRow = rows - 1 - i;
    grid.RedrawAll();
    QApplication::processEvents();
  }
  std::printf("move_told_ms %.3f per move (redraw and events included)\n", MsSince(start) / 100);

  start = std::chrono::steady_clock::now();
  for (int i = 0; i < 30000; ++i) (void)table->cellAt(i, 0);
  std::printf("cells_30000_new_ms %.3f (kept at most 20000)\n", MsSince(start));
  return 0;
}
