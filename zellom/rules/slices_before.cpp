/*
 * Saves the handles and row records of cells before they are overwritten, and writes them back
 * when the change is undone. Keep stacks one slice per call, and both ways of putting back work
 * from the top of that stack. Rows are looked up through DX at each call, so the display order
 * must be the same at Keep and at PutBack.
 */
#include "zellom/rules/slices_before.h"

#include <new>

#include "core/table.h"

namespace zellom {

bool ExpectChangedCells(table::Table& t, const std::vector<BlockRect>& blocks) {
  table::CellWatch* watch = t.D.Watch();
  if (watch == nullptr) return true;
  // Each row of a block is a run of cells; one column runs down.
  uint64_t cells = 0;
  uint64_t runs = 0;
  for (const BlockRect& b : blocks) {
    // Needs normalized corners: a negative difference would become a huge unsigned count.
    const uint64_t rows = static_cast<uint64_t>(b.ToRow - b.FromRow) + 1;
    cells += rows * (static_cast<uint64_t>(b.ToCol - b.FromCol) + 1);
    // Three rows by two columns count as 6 cells in 3 runs, three rows by one column as 3 cells in
    // 1 run.
    runs += b.FromCol == b.ToCol ? 1 : rows;
  }
  try {
    watch->CellsExpected(t, cells, runs);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
namespace {

int32_t StorageRow(const table::Table& t, int32_t displayRow) {
  return t.DX[static_cast<size_t>(displayRow) + 1];
}

}  // namespace

void SlicesBefore::Keep(const table::Table& t, const BlockRect& b, int32_t top, int32_t bottom) {
  Slice slice{b, top, bottom, {}, {}};
  slice.handles.reserve(static_cast<size_t>(bottom - top + 1) *
                        static_cast<size_t>(b.ToCol - b.FromCol + 1));
  slice.records.reserve(static_cast<size_t>(bottom - top + 1));
  for (int32_t r = top; r <= bottom; ++r) {
    const int32_t row = StorageRow(t, r);
    slice.records.push_back(t.D.KeptRecord(row));
    for (int32_t c = b.FromCol; c <= b.ToCol; ++c) slice.handles.push_back(t.D.Handle(c + 1, row));
  }
  // Added only once complete, so running out of memory while filling it leaves the earlier slices
  // intact.
  slices_.push_back(std::move(slice));
}

void SlicesBefore::PutBack(table::Table& t) const {
  for (auto slice = slices_.rbegin(); slice != slices_.rend(); ++slice) PutBack(t, *slice);
}

bool SlicesBefore::PutBackNewest(table::Table& t) {
  if (slices_.empty()) return false;
  PutBack(t, slices_.back());
  slices_.pop_back();
  return true;
}

void SlicesBefore::PutBack(table::Table& t, const Slice& slice) {
  // Walks the handles in the order Keep pushed them, row by row; both loops must stay alike.
  size_t next = 0;
  for (int32_t r = slice.top; r <= slice.bottom; ++r) {
    const int32_t row = StorageRow(t, r);
    for (int32_t c = slice.b.FromCol; c <= slice.b.ToCol; ++c)
      t.D.SetHandle(c + 1, row, slice.handles[next++]);
    t.D.RestoreRecord(row, slice.records[static_cast<size_t>(r - slice.top)]);
  }
}

}  // namespace zellom
