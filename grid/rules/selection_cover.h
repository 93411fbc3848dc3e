#pragma once

// What a set of selected cell blocks covers, as assistive technology asks of a table: how
// many cells, which rows and columns are selected whole, the cells themselves. The blocks may
// overlap (Zellom's Ctrl+click adds a block over another), so each cell counts once; the work
// is on the blocks' edges, never on the rows between them, so a selection of 10 M rows is
// answered as fast as one of ten.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace table {

// Rows top ... bottom and columns left ... right, display coordinates from 0, both ends
// included; top <= bottom and left <= right.
struct CellBlock {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  friend bool operator==(const CellBlock&, const CellBlock&) = default;
};

class SelectionCover {
 public:
  explicit SelectionCover(const std::vector<CellBlock>& blocks);

  int64_t CellCount() const;
  // Rows all `colCount` columns of which are selected, and their count.
  int64_t WholeRowCount(int32_t colCount) const;
  std::vector<int32_t> WholeRows(int32_t colCount, size_t limit) const;
  // Columns all `rowCount` rows of which are selected.
  std::vector<int32_t> WholeColumns(int32_t rowCount) const;
  // The first `limit` selected cells, row by row, as (row, column).
  std::vector<std::pair<int32_t, int32_t>> Cells(size_t limit) const;

 private:
  // Rows firstRow ... endRow - 1 all have the same selected columns: the merged runs, each
  // (first, last), in order.
  struct Band {
    int32_t firstRow;
    int32_t endRow;
    std::vector<std::pair<int32_t, int32_t>> runs;
    int64_t Columns() const;
  };
  std::vector<Band> bands_;
};

}  // namespace table
