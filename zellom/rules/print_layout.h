#pragma once

// Where each selected cell goes when the selection is printed: a plain table of text, block
// by block, in the units of a 600 dpi page. Qt-free: the text measure is passed in.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "zellom/rules/selection.h"

namespace table {
struct Table;
}

namespace zellom {

// Page units per inch: a PDF and a printer show the same layout.
inline constexpr int32_t kPrintUnitsPerInch = 600;
inline constexpr int32_t kPrintLeftMargin = 200;  // x of every block's first column
inline constexpr int32_t kPrintRightMargin = 200;
inline constexpr int32_t kPrintTopMargin = 200;  // y of a page's first line
// Kept free at a page's foot too, so that continued rows never run off the paper.
inline constexpr int32_t kPrintBottomMargin = 200;
inline constexpr int32_t kPrintColumnGap = 200;  // after each column's width
inline constexpr int32_t kPrintLinesBeforeFirstBlock = 2;
inline constexpr int32_t kPrintLinesBetweenBlocks = 2;

// The printable area's height, the font's line height and the printable area's width, in page
// units. The column titles are printed in the top margin, the page number in the bottom one.
struct PrintPage {
  int32_t height = 0;
  int32_t lineHeight = 1;
  int64_t width = INT32_MAX;
};

// Rows of one block that are printed on one page, one line below the other.
struct PrintRun {
  int32_t page = 0;      // from 0
  BlockRect block;       // normalized and inside the table: its columns are the run's columns
  int32_t firstRow = 0;  // display row on the run's first line
  int32_t rowCount = 0;
  int32_t firstLine = 0;  // line on the page, from 0
};

// Which rows go on which page: the pages as they run down the selection. Columns that do not
// fit a page's width continue on further pages (ColumnsAcross), so that every printed page is
// one of these pages and one band of its columns.
struct PrintLayout {
  int32_t lineHeight = 1;
  int32_t linesPerPage = 1;
  int32_t pageCount = 0;  // pages down the selection
  // In printing order: page by page, the last block of the selection first.
  std::vector<PrintRun> runs;

  // The top of line `line` (from 0) of any page.
  int64_t LineY(int32_t line) const {
    return kPrintTopMargin + static_cast<int64_t>(lineHeight) * line;
  }
};

// The width of a cell's text (its stored bytes) in page units.
using PrintTextWidth = std::function<int64_t(std::string_view cell)>;

// Places the columns of the runs on page `page` of `layout`, measured from the cells on that page
// only: each page is laid out as it is printed. Columns go by position from each block's left
// edge: the p-th column of every block on the page shares one width, the widest of their texts
// there. Columns that do not fit `pageWidth` (from the left margin to the right one) go on to
// the next band, each band being one printed page; a column wider than a page has a band of its
// own. Slot p of `x` (p >= 1) is the x of the p-th column within its band; slot 0 is unused.
struct PrintBand {
  int32_t firstSlot = 1;
  int32_t lastSlot = 1;
};
struct PrintColumns {
  std::vector<int64_t> width;  // slot p: the widest text of the p-th column
  std::vector<int64_t> x;
  std::vector<PrintBand> bands;  // left to right; at least one
};
// The runs on page `page` of `layout` (runs are in page order).
std::span<const PrintRun> RunsOnPage(const PrintLayout& layout, int32_t page);

PrintColumns ColumnsAcross(const table::Table& t, const PrintLayout& layout, int32_t page,
                           int64_t pageWidth, const PrintTextWidth& width);

// Lays out the selected cells in display order. A block taller than what is left of a page
// continues at the top of the next page with the same columns; the empty lines between two
// blocks are dropped where they would open a page. Blocks are clipped to the table; one that
// lies wholly outside it prints nothing. Every page holds at least one line, whatever its
// height. The rows of each block appear in the runs exactly once, in order.
PrintLayout LayOutSelectedCells(const table::Table& t, const Selection& s, const PrintPage& page);

}  // namespace zellom
