#pragma once

// The block text: how Zellom puts selected cells on the clipboard and reads a clipboard text
// back into the grid. Each cell is followed by the copy separator, each row by CR LF, and each
// block by one more CR LF, so blocks are parted by an empty line. A cell that would not read
// back whole in that form (one holding CR, LF or the separator, or starting with a double
// quote) is written in double quotes with its quotes doubled; every other cell is written as
// it is.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_page.h"
#include "core/work_watch.h"
#include "zellom/rules/selection.h"

namespace table {
struct Table;
}

namespace zellom {

// `block` (normalized) cut to the table's cells; nothing when no cell of it is in the table.
std::optional<BlockRect> ClipBlock(const BlockRect& block, const table::Table& t);

// The separator of the block text: the CopySep setting in the table's code page, or "|" when
// the setting is empty (an empty separator would run a row's cells together).
std::string CopySeparator(const std::string& copySep, table::AnsiCodePage page);

// Appends the block text of `block` (normalized, inside the table), its rows in display order.
// A separator that itself holds a double quote, CR or LF leaves every cell unquoted: quoting
// could not be told apart from it.
void AppendBlockText(std::string& out, const table::Table& t, const BlockRect& block,
                     std::string_view sep);

// The block text of every block, from the last slot down to the first (the newest first),
// each cut to the table.
std::string BlocksText(const table::Table& t, const Selection& s, std::string_view sep);

// BlocksText in pieces that join to it, made on several threads: each piece some rows of one
// block, about kPieceCells cells. Each piece done advances `watch` by its cells (the caller sets
// the total: the blocks' cells inside the table, a cell in two blocks twice); nothing once
// the watch is stopped. Only reads the table. Throws std::bad_alloc when memory runs out.
inline constexpr int64_t kPieceCells = int64_t{1} << 16;
std::optional<std::vector<std::string>> BlocksTextPieces(const table::Table& t, const Selection& s,
                                                         std::string_view sep,
                                                         table::WorkWatch& watch);

// The same cells as HTML tables, one per block in the same order, escaped, in UTF-8: what a
// spreadsheet pastes as cells.
std::string BlocksHtml(const table::Table& t, const Selection& s);

// How a pasted text is read.
enum class PasteFormat {
  BlockText,    // holds the separator: rows of separator-ended fields, the first block only
  Spreadsheet,  // no separator but TAB: tab-separated rows, as spreadsheets copy cells
  Column,       // neither: each line one cell, down a column (a single value is one line)
};
PasteFormat PasteFormatOf(std::string_view text, std::string_view sep);

// Where a paste wrote.
struct PasteExtent {
  int32_t rows = 0;    // rows written from the corner down
  int32_t cols = 0;    // columns written from the corner right; 0 when the text gives none
  bool stored = true;  // false when memory ran out part way; the cells written so far stay
};

// Some rows of the cells a pasted text gives, read by PasteReader.
struct PasteRows {
  int32_t first = 0;  // the first row's place below the corner
  int32_t count = 0;
  std::vector<std::string_view> cells;  // count rows of the reader's Cols() cells, row by row
  std::deque<std::string> built;        // the texts of the cells the pasted text holds quoted
};

// Reads a pasted text (in the table's code page) into the cells it gives, as far as they fit
// into `roomRows` rows and `roomCols` columns from the corner, a few rows at a time; it needs no
// table, so that it may read on another thread than the one that stores.
//
// Block text: the column count comes from the first row's separators (a row's text after its
// last separator is no field of it); later rows give that many fields, empty ones where they
// have fewer. An empty line ends the first block. Spreadsheet text: the column count is the
// first row's field count. In both, CR LF or LF ends a row, a double quote at a field's start
// opens a quoted field that holds separators and line breaks ("" is one quote), and the line
// end after the last row adds no row. Column text: each line, as it is, is one cell down the
// corner's column, and the line end after the last line adds no row.
//
// Only what fits is parsed into cells: the rest of a long row, and the rows below the room, are
// passed over without building their texts. The cells' views point into the text and into the
// PasteRows they were read into.
class PasteReader {
 public:
  PasteReader(std::string_view text, std::string_view sep, int32_t roomRows, int32_t roomCols);
  // Replaces `rows` with the next rows, as many as make about `cells` cells, at least one.
  // False when no row is left.
  bool Read(PasteRows& rows, int64_t cells);
  // Known once the first row is read; 0 when the text gives no column.
  int32_t Cols() const { return cols_; }
  // How far into the text the rows read so far reach.
  size_t BytesRead() const { return pos_; }

 private:
  void ReadLines(PasteRows& rows, int64_t cells);
  void ReadFields(PasteRows& rows, int64_t cells);

  PasteFormat format_;
  std::string_view text_;
  std::string_view fieldSep_;
  bool quoting_;
  int32_t roomRows_;
  int32_t roomCols_;
  int32_t cols_ = 0;
  int32_t rowsRead_ = 0;
  size_t pos_ = 0;
  bool done_ = false;
};

// About how many cells a paste reads and stores at a time.
inline constexpr int64_t kPasteSliceCells = int64_t{1} << 16;

// Stores `rows` (of `cols` cells each) with the corner at display cell (top, left); false when
// memory runs out part way, the cells stored so far staying.
bool StorePasteRows(table::Table& t, int32_t top, int32_t left, int32_t cols,
                    const PasteRows& rows);

// Writes `text` (in the table's code page) with its first field at display cell (top, left),
// clipped to the table, as PasteReader reads it; the table never grows. Where memory ran out,
// the rows reported are those of the cells read when it did.
PasteExtent PasteText(table::Table& t, int32_t top, int32_t left, std::string_view text,
                      std::string_view sep);

}  // namespace zellom
