// table_shape_bench [ROWS [COLS]]: how long one row or column insert, delete and move takes
// on a table of ROWS x COLS cells (default 10,000,000 x 10), dense and in short rows.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/table_shape.h"

namespace {

using table::ShapeChange;
using Kind = ShapeChange::Kind;

// Runs the same list of shape changes on a dense table and then on one with short rows, timing
// each change by itself. The changes act one after another on a single table, and each insert is
// followed by the delete that takes it out again, so later steps meet the original size. After the
// list the table is checked for consistency, outside the timings.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every cell holds one of a hundred texts; short rows hold only their first cell.
bool Fill(table::Table& t, int32_t rows, int32_t cols, bool shortRows) {
  t = table::Table();
  // For short rows the store starts with none, as their index and handles are built below and
  // handed over whole. The texts are added after this, so the reset can't drop them.
  if (!t.D.Reset(cols, shortRows ? 0 : rows)) return false;
  table::CellHandle texts[100];
  for (int i = 0; i < 100; ++i) texts[i] = t.D.AddText("cell " + std::to_string(i));
  if (shortRows) {
    // One 8-byte index entry per row: 80,000,000 bytes for the default ten million.
    table::ByteBuffer index(static_cast<size_t>(rows) * sizeof(uint64_t));
    table::ByteBuffer pool(static_cast<size_t>(rows) * sizeof(table::CellHandle));
    if (!index.Valid() || !pool.Valid()) return false;
    for (int32_t r = 0; r < rows; ++r) {
      // Row r owns one handle at pool position r, so entry 5 describes a run of length 1 starting
      // at 5. Rows count from 0 here, unlike in the dense branch.
      reinterpret_cast<uint64_t*>(index.data())[r] =
          table::CellStore::ShortRow(static_cast<uint64_t>(r), 1);
      reinterpret_cast<table::CellHandle*>(pool.data())[r] = texts[r % 100];
    }
    // Both buffers are moved into the store and must not be used here afterwards.
    t.D.AdoptShortRows(cols, rows, std::move(index), std::move(pool), static_cast<size_t>(rows));
  } else {
    for (int32_t r = 1; r <= rows; ++r) {
      table::CellHandle* row = t.D.RowHandles(r);
      for (int32_t c = 0; c < cols; ++c) row[c] = texts[(r + c) % 100];
    }
  }
  t.RowCount = rows;
  t.ColCount = cols;
  t.HeaderTitles.assign(static_cast<size_t>(cols) + 1, "T");
  table::ResetRowOrder(t);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t rows = argc > 1 ? std::atoi(argv[1]) : 10'000'000;
  const int32_t cols = argc > 2 ? std::atoi(argv[2]) : 10;
  // With two rows, rows / 2 is still 1, the first valid position, and moving row 1 down has a row
  // to pass.
  if (rows < 2 || cols < 2) {
    std::fprintf(stderr, "usage: table_shape_bench [ROWS >= 2 [COLS >= 2]]\n");
    return 2;
  }
  // The order matters. With 10 columns, "insert column last" adds column 11, and "delete column
  // last" names that same 11, which exists only after the insert.
  const struct {
    const char* name;
    ShapeChange change;
  } steps[] = {
      {"insert row at the top", {Kind::InsertRows, 1, 1}},
      {"delete row at the top", {Kind::DeleteRows, 1, 1}},
      {"insert row in the middle", {Kind::InsertRows, rows / 2, 1}},
      {"delete row in the middle", {Kind::DeleteRows, rows / 2, 1}},
      {"insert column first", {Kind::InsertColumns, 1, 1}},
      {"delete column first", {Kind::DeleteColumns, 1, 1}},
      {"insert column last", {Kind::InsertColumns, cols + 1, 1}},
      {"delete column last", {Kind::DeleteColumns, cols + 1, 1}},
      {"move row down", {Kind::MoveRow, 1, 1, 2}},
  };
  for (const bool shortRows : {false, true}) {
    // Declared inside the loop, so the dense table is freed before the short-row one is filled.
    table::Table t;
    const auto start = std::chrono::steady_clock::now();
    if (!Fill(t, rows, cols, shortRows)) {
      std::fprintf(stderr, "table_shape_bench: out of memory\n");
      return 1;
    }
    std::printf("%s, %d rows x %d columns (filled in %.3f s)\n", shortRows ? "short rows" : "dense",
                rows, cols, SecondsSince(start));
    for (const auto& step : steps) {
      const auto begin = std::chrono::steady_clock::now();
      const table::ShapeResult result = table::ApplyShapeChange(t, step.change);
      // Read before printing, so output time stays out of the figure.
      const double seconds = SecondsSince(begin);
      std::printf("  %-26s %8.3f s%s\n", step.name, seconds,
                  result == table::ShapeResult::Done ? "" : "  FAILED");
    }
    std::string why;
    // A change may report Done and still leave the table broken; this catches it and returns 1,
    // while a step marked FAILED alone doesn't stop the run.
    if (!table::TableIsConsistent(t, &why)) {
      std::fprintf(stderr, "table_shape_bench: %s\n", why.c_str());
      return 1;
    }
  }
  return 0;
}
