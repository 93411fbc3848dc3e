#pragma once

// Where each selected cell goes when the selection is printed: a plain table of text, block
// by block, in the units of a 600 dpi page. Qt-free: the text measure is passed in.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "selection.h"

namespace table {
struct Table;
}

namespace zellom {

// Page units per inch: a PDF and a printer show the same layout.
inline constexpr int32_t kPrintUnitsPerInch = 600;
inline constexpr int32_t kPrintLeftMargin = 200;  // x of every block's first column
inline constexpr int32_t kPrintTopMargin = 200;   // y of a page's first line
// Kept free at a page's foot too, so that continued rows never run off the paper.
inline constexpr int32_t kPrintBottomMargin = 200;
inline constexpr int32_t kPrintColumnGap = 200;  // after each column's width
inline constexpr int32_t kPrintLinesBeforeFirstBlock = 2;
inline constexpr int32_t kPrintLinesBetweenBlocks = 2;

// The printable area's height and the font's line height, in page units.
struct PrintPage {
  int32_t height = 0;
  int32_t lineHeight = 1;
};

// Rows of one block that are printed on one page, one line below the other.
struct PrintRun {
  int32_t page = 0;      // from 0
  BlockRect block;       // normalized and inside the table: its columns are the run's columns
  int32_t firstRow = 0;  // display row on the run's first line
  int32_t rowCount = 0;
  int32_t firstLine = 0;  // line on the page, from 0
};

struct PrintLayout {
  // Slot p (p >= 1): the widest text in the p-th column of any block, counted from each
  // block's left edge. Slot 0 is not used.
  std::vector<int64_t> ColumnWidth;
  // Slot p (p >= 1): the x of the p-th column of every block.
  std::vector<int64_t> ColumnX;
  int32_t lineHeight = 1;
  int32_t linesPerPage = 1;
  int32_t pageCount = 0;
  // In printing order: page by page, the last block of the selection first.
  std::vector<PrintRun> runs;

  // The top of line `line` (from 0) of any page.
  int64_t LineY(int32_t line) const {
    return kPrintTopMargin + static_cast<int64_t>(lineHeight) * line;
  }
};

// The width of a cell's text (its stored bytes) in page units.
using PrintTextWidth = std::function<int64_t(std::string_view cell)>;

// Lays out the selected cells in display order. A block taller than what is left of a page
// continues at the top of the next page with the same columns; the empty lines between two
// blocks are dropped where they would open a page. Blocks are clipped to the table; one that
// lies wholly outside it prints nothing. Every page holds at least one line, whatever its
// height. The rows of each block appear in the runs exactly once, in order.
PrintLayout LayOutSelectedCells(const table::Table& t, const Selection& s, const PrintPage& page,
                                const PrintTextWidth& width);

}  // namespace zellom
