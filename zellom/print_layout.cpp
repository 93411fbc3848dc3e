#include "print_layout.h"

#include <algorithm>

#include "core/table.h"

namespace zellom {
namespace {

// The normalized block cut to the table; false when nothing of it is left.
bool ClipToTable(const table::Table& t, BlockRect& b) {
  b.FromCol = std::max(b.FromCol, 0);
  b.FromRow = std::max(b.FromRow, 0);
  b.ToCol = std::min(b.ToCol, t.ColCount - 1);
  b.ToRow = std::min(b.ToRow, t.RowCount - 1);
  return b.FromCol <= b.ToCol && b.FromRow <= b.ToRow;
}

// The selection's blocks in printing order: the last one first.
std::vector<BlockRect> PrintedBlocks(const table::Table& t, const Selection& s) {
  std::vector<BlockRect> blocks;
  for (int32_t i = s.LastBlock(); i >= 1; --i) {
    BlockRect b = NormalizeBlock(s.Blocks[static_cast<size_t>(i)]);
    if (ClipToTable(t, b)) blocks.push_back(b);
  }
  return blocks;
}

}  // namespace

PrintLayout LayOutSelectedCells(const table::Table& t, const Selection& s, const PrintPage& page,
                                const PrintTextWidth& width) {
  PrintLayout layout;
  layout.lineHeight = std::max(page.lineHeight, 1);
  const int64_t usable = static_cast<int64_t>(page.height) - kPrintTopMargin - kPrintBottomMargin;
  layout.linesPerPage =
      static_cast<int32_t>(std::clamp<int64_t>(usable / layout.lineHeight, 1, INT32_MAX));
  const std::vector<BlockRect> blocks = PrintedBlocks(t, s);

  layout.ColumnWidth.assign(static_cast<size_t>(std::max(t.ColCount, 0)) + 1, 0);
  for (const BlockRect& b : blocks) {
    for (int32_t c = b.FromCol; c <= b.ToCol; ++c) {
      int64_t& widest = layout.ColumnWidth[static_cast<size_t>(c - b.FromCol) + 1];
      for (int32_t r = b.FromRow; r <= b.ToRow; ++r)
        widest = std::max(widest, width(table::DisplayCell(t, r, c)));
    }
  }
  layout.ColumnX.assign(layout.ColumnWidth.size(), 0);
  int64_t x = kPrintLeftMargin;
  for (size_t p = 1; p < layout.ColumnX.size(); ++p) {
    layout.ColumnX[p] = x;
    x += layout.ColumnWidth[p] + kPrintColumnGap;
  }

  int32_t pageIndex = 0;
  int32_t line = 0;  // the next free line of the page
  for (const BlockRect& b : blocks) {
    // A gap that reaches the page's end is not carried over: the next page starts with rows.
    line += &b == &blocks.front() ? kPrintLinesBeforeFirstBlock : kPrintLinesBetweenBlocks;
    int32_t row = b.FromRow;
    while (row <= b.ToRow) {
      if (line >= layout.linesPerPage) {
        ++pageIndex;
        line = 0;
      }
      const int32_t count = std::min(b.ToRow - row + 1, layout.linesPerPage - line);
      layout.runs.push_back({pageIndex, b, row, count, line});
      row += count;
      line += count;
    }
  }
  layout.pageCount = layout.runs.empty() ? 1 : pageIndex + 1;
  return layout;
}

}  // namespace zellom
