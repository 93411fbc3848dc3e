/*
 * Cuts overlapping cell blocks into bands of rows that share the same selected columns, so that no
 * cell is counted twice. The constructor does the cutting and merging; the queries only read the
 * bands, which are in row order, do not overlap and may leave gaps between them.
 */
#include "grid/rules/selection_cover.h"

#include <algorithm>

namespace table {

int64_t SelectionCover::Band::Columns() const {
  int64_t n = 0;
  for (const auto& [first, last] : runs) n += int64_t{last} - first + 1;
  return n;
}

SelectionCover::SelectionCover(const std::vector<CellBlock>& blocks) {
  std::vector<int64_t> edges;
  edges.reserve(blocks.size() * 2);
  for (const CellBlock& b : blocks) {
    edges.push_back(b.top);
    // The row after the last, in 64 bits because bottom + 1 would overflow at the largest int32_t.
    edges.push_back(int64_t{b.bottom} + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  // Blocks of rows 0 to 4 and 3 to 9 give edges 0, 3, 5 and 10, hence bands 0 to 2, 3 to 4 and 5
  // to 9. No block starts or ends inside a band, so testing its first row is enough.
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const CellBlock& b : blocks)
      if (b.top <= edges[e] && edges[e] <= b.bottom) spans.emplace_back(b.left, b.right);
    if (spans.empty()) continue;
    std::sort(spans.begin(), spans.end());
    Band band{static_cast<int32_t>(edges[e]), static_cast<int32_t>(edges[e + 1]), {}};
    for (const auto& span : spans) {
      // Runs that overlap or touch become one: columns 0 to 2 and 3 to 5 give 0 to 5. The max
      // keeps a wide run from shrinking when a narrower one lies inside it.
      if (!band.runs.empty() && int64_t{span.first} <= int64_t{band.runs.back().second} + 1)
        band.runs.back().second = std::max(band.runs.back().second, span.second);
      else
        band.runs.push_back(span);
    }
    bands_.push_back(std::move(band));
  }
}

int64_t SelectionCover::CellCount() const {
  int64_t n = 0;
  for (const Band& b : bands_) n += (int64_t{b.endRow} - b.firstRow) * b.Columns();
  return n;
}

int64_t SelectionCover::WholeRowCount(int32_t colCount) const {
  int64_t n = 0;
  for (const Band& b : bands_)
    if (colCount > 0 && b.Columns() >= colCount) n += int64_t{b.endRow} - b.firstRow;
  return n;
}

std::vector<int32_t> SelectionCover::WholeRows(int32_t colCount, size_t limit) const {
  std::vector<int32_t> rows;
  for (const Band& b : bands_) {
    if (colCount <= 0 || b.Columns() < colCount) continue;
    for (int32_t r = b.firstRow; r < b.endRow && rows.size() < limit; ++r) rows.push_back(r);
  }
  return rows;
}

std::vector<int32_t> SelectionCover::WholeColumns(int32_t rowCount) const {
  // Only bands that follow each other from row 0 to the last row can select a column whole.
  int64_t next = 0;
  for (const Band& b : bands_) {
    if (b.firstRow != next) return {};
    next = b.endRow;
  }
  // Without bands next is 0 and this returns, so front() below has a band to read.
  if (rowCount <= 0 || next < rowCount) return {};
  std::vector<int32_t> columns;
  const std::vector<std::pair<int32_t, int32_t>>& first = bands_.front().runs;
  for (const auto& [from, to] : first) {
    for (int32_t c = from; c <= to; ++c) {
      const bool everywhere = std::all_of(bands_.begin(), bands_.end(), [c](const Band& b) {
        return std::any_of(b.runs.begin(), b.runs.end(),
                           [c](const auto& run) { return run.first <= c && c <= run.second; });
      });
      if (everywhere) columns.push_back(c);
    }
  }
  return columns;
}

std::vector<std::pair<int32_t, int32_t>> SelectionCover::Cells(size_t limit) const {
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (const Band& b : bands_) {
    for (int32_t r = b.firstRow; r < b.endRow; ++r) {
      for (const auto& [from, to] : b.runs) {
        for (int32_t c = from; c <= to; ++c) {
          // Tested before adding, so a limit of 0 gives an empty list.
          if (cells.size() >= limit) return cells;
          cells.emplace_back(r, c);
        }
      }
    }
  }
  return cells;
}

}  // namespace table
