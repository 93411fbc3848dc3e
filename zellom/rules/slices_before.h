#pragma once

// What a long command that writes the cells of a block a slice of rows at a time keeps, so that
// ESC can put the table back as it was: each slice's cells as they were before it was written.

#include <cstdint>
#include <vector>

#include "core/cell_store.h"
#include "zellom/rules/selection.h"

namespace table {
struct Table;
}

namespace zellom {

// Tells the table's watch (its undo step) that the cells of `blocks` (inside the table) are
// about to change a slice at a time, so that it takes its room for them at once and no slice
// waits while the step's record copies itself to grow. False when there is no room: nothing may
// change. On the window's thread, as every change the watch hears of.
[[nodiscard]] bool ExpectChangedCells(table::Table& t, const std::vector<BlockRect>& blocks);

class SlicesBefore {
 public:
  // Keeps display rows top ... bottom of `b`'s columns (inside the table) as they are now: their
  // handles in row and column order and their rows' records. Throws std::bad_alloc when there
  // is no room for them.
  void Keep(const table::Table& t, const BlockRect& b, int32_t top, int32_t bottom);
  // Gives every slice kept its cells and records back, the newest first, so that a cell written
  // by two slices (two overlapping blocks) ends with its oldest handle.
  void PutBack(table::Table& t) const;
  // The same a slice at a time: gives the newest slice kept its cells and records back and
  // forgets it. False when there was none left.
  bool PutBackNewest(table::Table& t);

 private:
  struct Slice {
    BlockRect b;
    int32_t top;
    int32_t bottom;
    std::vector<table::CellHandle> handles;
    std::vector<table::CellStore::RecordSpan> records;
  };
  static void PutBack(table::Table& t, const Slice& slice);

  std::vector<Slice> slices_;
};

}  // namespace zellom
