// undo_bench [ROWS [STEPS [UNDO_ROWS]]]: the undo history's memory after STEPS whole-column
// changes of a table of ROWS rows (default 1,000,000 and 1,000), each recorded as the runner
// records a command; then the time to undo and redo one whole-column format at UNDO_ROWS rows
// (default 10,000,000), without a journal and with one; and with the journal, what telling it
// of a reorder of every row and of a block over the whole table costs the calling thread.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/journal_keeper.h"
#include "core/table.h"
#include "core/undo_history.h"
#include "zellom/rules/cell_content.h"

namespace {

constexpr int32_t kCols = 10;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Amounts and words, shared by many cells, as a file's repeated values are.
bool Fill(table::Table& t, int32_t rows) {
  if (!t.D.Reset(kCols, rows)) return false;
  table::CellHandle texts[100];
  for (int i = 0; i < 100; ++i) texts[i] = t.D.AddText(std::to_string(i * 1234.5));
  for (int32_t r = 1; r <= rows; ++r) {
    table::CellHandle* row = t.D.RowHandles(r);
    for (int32_t c = 0; c < kCols; ++c) row[c] = texts[(r + c) % 100];
  }
  t.RowCount = rows;
  t.ColCount = kCols;
  t.HeaderTitles.assign(kCols + 1, "T");
  table::ResetRowOrder(t);
  return true;
}

size_t TableBytes(const table::Table& t) {
  return t.D.ContentSize() + t.D.ArenaSize() + t.D.HandleBytes();
}

// Column `col` (from 0), every row, as the last block.
zellom::Selection Column(const table::Table& t, int32_t col) {
  zellom::Selection s;
  s.Blocks = {{}, {col, 0, col, t.RowCount - 1}};
  return s;
}

// Formats column `col` (one not formatted before) and undoes and redoes it.
void TimeUndo(table::Table& t, table::UndoHistory& history, int32_t col, const char* with) {
  const zellom::Selection column = Column(t, col);
  auto begin = std::chrono::steady_clock::now();
  history.BeginStep(t, false);
  (void)zellom::FormatCells(t, column, zellom::FormatKind::Currency,
                            std::chrono::system_clock::now());
  history.EndStep(t, "Format As Currency");
  const double format = SecondsSince(begin);
  begin = std::chrono::steady_clock::now();
  const bool undone = history.Undo(t).result == table::UndoOutcome::Result::Done;
  const double undo = SecondsSince(begin);
  begin = std::chrono::steady_clock::now();
  const bool redone = history.Redo(t).result == table::UndoOutcome::Result::Done;
  const double redo = SecondsSince(begin);
  std::printf("  %s: format %.3f s, undo %.3f s%s, redo %.3f s%s, step %.1f MB\n", with, format,
              undo, undone ? "" : " FAILED", redo, redone ? "" : " FAILED",
              static_cast<double>(history.MemoryBytes()) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int32_t undoRows = argc > 3 ? std::atoi(argv[3]) : 10'000'000;
  if (rows < 1 || steps < 1 || undoRows < 1) {
    std::fprintf(stderr, "usage: undo_bench [ROWS [STEPS [UNDO_ROWS]]]\n");
    return 2;
  }
  {
    table::Table t;
    if (!Fill(t, rows)) return 1;
    table::UndoHistory history;
    const table::CellHandle text = t.D.AddText("filled");
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
      const int32_t col = 1 + i % kCols;
      // A fill of a whole column with a text of its own each time, as the runner records it.
      history.BeginStep(t, false);
      const table::CellHandle h = (i / kCols) % 2 == 0 ? text : 0;
      for (int32_t r = 1; r <= t.RowCount; ++r) t.D.SetHandle(col, r, h);
      history.EndStep(t, "Fill");
    }
    const double seconds = SecondsSince(begin);
    std::printf("%d whole-column steps at %d rows x %d columns (table %.1f MB):\n", steps, rows,
                kCols, static_cast<double>(TableBytes(t)) / 1e6);
    std::printf(
        "  stacks %.1f MB in %zu steps kept (budget: a quarter of the table, at least "
        "%zu MB), %.2f ms a step\n",
        static_cast<double>(history.MemoryBytes()) / 1e6, history.UndoCount(),
        table::UndoHistory::kLeastBudget >> 20, seconds * 1000 / steps);
  }
  table::Table t;
  if (!Fill(t, undoRows)) return 1;
  std::printf("a whole-column format at %d rows x %d columns:\n", undoRows, kCols);
  {
    table::UndoHistory history;
    TimeUndo(t, history, 1, "without a journal");
  }
  // The journal of the table as a file: the changes are encoded on this thread and written on
  // the keeper's own. Loaded from the file, the cells an undo puts back are the file's bytes,
  // which the journal names by their places in the file.
  char folder[] = "/tmp/undo_bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  t.FileName = std::string(folder) + "/t.csv";
  t.Delimiter = ',';
  if (!table::SaveFile(t).ok) return 1;
  t = table::Table();
  t.FileName = std::string(folder) + "/t.csv";
  if (!table::LoadFile(t).ok) return 1;
  {
    table::JournalKeeper keeper(std::string(folder) + "/journals/");
    keeper.Restart(t, true);
    t.Changes = &keeper;
    table::UndoHistory history;
    TimeUndo(t, history, 2, "loaded, with the journal");
    // What the window's thread spends telling the journal of a reorder of every row (Sort
    // Original Data) and of a block over the whole table.
    std::vector<int32_t> order(static_cast<size_t>(t.RowCount) + 1, 0);
    for (int32_t r = 1; r <= t.RowCount; ++r) order[static_cast<size_t>(r)] = t.RowCount + 1 - r;
    auto begin = std::chrono::steady_clock::now();
    keeper.RowsReordered(order);
    const double reorder = SecondsSince(begin);
    begin = std::chrono::steady_clock::now();
    keeper.BlockChanged(t, 1, t.ColCount, 1, t.RowCount);
    const double block = SecondsSince(begin);
    std::printf("  journal: every row reordered %.3f s, the whole table as a block %.3f s\n",
                reorder, block);
    t.Changes = nullptr;
    keeper.Discard();
  }
  std::remove(t.FileName.c_str());
  rmdir((std::string(folder) + "/journals").c_str());
  rmdir(folder);
  return 0;
}
