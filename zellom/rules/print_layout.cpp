#include "zellom/rules/print_layout.h"

#include <algorithm>

#include "core/table.h"

namespace zellom {
namespace {

// The normalized block cut to the table; false when nothing of it is left.
bool ClipToTable(const table::Table& t, BlockRect& b) {
  b.FromCol = std::max(b.FromCol, 0);
  b.FromRow = std::max(b.FromRow, 0);
  b.ToCol = std::min(b.ToCol, t.ColCount - 1);
  b.ToRow = std::min(b.ToRow, ShownRowCount(t) - 1);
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

PrintLayout LayOutSelectedCells(const table::Table& t, const Selection& s, const PrintPage& page) {
  PrintLayout layout;
  layout.lineHeight = std::max(page.lineHeight, 1);
  const int64_t usable = static_cast<int64_t>(page.height) - kPrintTopMargin - kPrintBottomMargin;
  layout.linesPerPage =
      static_cast<int32_t>(std::clamp<int64_t>(usable / layout.lineHeight, 1, INT32_MAX));
  const std::vector<BlockRect> blocks = PrintedBlocks(t, s);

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

std::span<const PrintRun> RunsOnPage(const PrintLayout& layout, int32_t page) {
  const auto first = std::lower_bound(layout.runs.begin(), layout.runs.end(), page,
                                      [](const PrintRun& r, int32_t p) { return r.page < p; });
  const auto last = std::upper_bound(first, layout.runs.end(), page,
                                     [](int32_t p, const PrintRun& r) { return p < r.page; });
  return {first, last};
}

PrintColumns ColumnsAcross(const table::Table& t, const PrintLayout& layout, int32_t page,
                           int64_t pageWidth, const PrintTextWidth& width) {
  PrintColumns out;
  const std::span<const PrintRun> runs = RunsOnPage(layout, page);
  int32_t slots = 1;
  for (const PrintRun& run : runs) slots = std::max(slots, run.block.ToCol - run.block.FromCol + 1);
  out.width.assign(static_cast<size_t>(slots) + 1, 0);
  for (const PrintRun& run : runs) {
    for (int32_t c = run.block.FromCol; c <= run.block.ToCol; ++c) {
      int64_t& widest = out.width[static_cast<size_t>(c - run.block.FromCol) + 1];
      for (int32_t r = run.firstRow; r < run.firstRow + run.rowCount; ++r)
        widest = std::max(widest, width(table::DisplayCell(t, r, c)));
    }
  }
  out.x.assign(out.width.size(), 0);
  const int64_t right = std::max<int64_t>(pageWidth - kPrintRightMargin, kPrintLeftMargin + 1);
  int64_t x = kPrintLeftMargin;
  out.bands.push_back({1, 1});
  for (int32_t p = 1; p <= slots; ++p) {
    const int64_t w = out.width[static_cast<size_t>(p)];
    // A column that would run past the right margin starts the next band, unless it is the
    // band's first.
    if (p > out.bands.back().firstSlot && x + w > right) {
      out.bands.push_back({p, p});
      x = kPrintLeftMargin;
    }
    out.bands.back().lastSlot = p;
    out.x[static_cast<size_t>(p)] = x;
    x += w + kPrintColumnGap;
  }
  return out;
}

}  // namespace zellom
