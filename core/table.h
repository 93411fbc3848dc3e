#pragma once

// The table model both programs hold: one open table, its cells, row order and file.
// Operations on it are free functions taking the table explicitly (reader.h, writer.h,
// sample_data.h); this header gathers them.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "block_rows.h"
#include "cell_store.h"
#include "code_page.h"
#include "directory_entry.h"
#include "line_ends.h"

namespace table {

struct Table;
struct ShapeChange;

// Told of every change to a table's stored data, in the order the changes are made, so that
// they can be kept for recovery (core/journal_keeper.h). Each is told after the change,
// except RowOrderInEffect, which comes before a row shape change: rows are named through the
// display order, and whoever replays the change needs the order it was made in.
class TableChangeSink {
 public:
  virtual ~TableChangeSink() = default;
  virtual void CellChanged(const Table& t, int32_t col, int32_t storageRow) = 0;
  // Columns firstCol ... lastCol of display rows firstRow ... lastRow (all from 1).
  virtual void BlockChanged(const Table& t, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                            int32_t lastRow) = 0;
  // The same block, every cell of which now holds `text` (emptied, or filled with one text):
  // told without looking at the cells.
  virtual void BlockFilled(const Table& t, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                           int32_t lastRow, std::string_view text) {
    (void)text;
    BlockChanged(t, firstCol, lastCol, firstRow, lastRow);
  }
  // Columns firstCol ... lastCol (from 1) of the storage rows `rows`, in any order: what an
  // undo put back where it was stored, wherever it is shown now.
  virtual void StoredCellsChanged(const Table& t, int32_t firstCol, int32_t lastCol,
                                  const BlockRows& rows) {
    for (const int32_t row : rows) {
      for (int32_t col = firstCol; col <= lastCol; ++col) CellChanged(t, col, row);
    }
  }
  virtual void RowOrderInEffect(const Table& t) = 0;
  virtual void ShapeChanged(const ShapeChange& change, std::string_view insertedTitle) = 0;
  virtual void TitleChanged(const Table& t, int32_t col) = 0;
  // Storage row r now holds what storage row order[r] held (order[0] is not used).
  virtual void RowsReordered(std::span<const int32_t> order) = 0;
  virtual void ReencodedToUtf8() = 0;
  // The rows are shown in the order of `sortOrder` (the "SortOrder" text: column, direction
  // pairs; empty for storage order) from now on. No change of the table: told so that a restore
  // shows the rows as they were shown.
  virtual void SortChanged(std::string_view sortOrder) = 0;
  // The cells are read in t.CodePage from now on; they are as they are told, each in its own
  // change (an undo or a redo of the conversion to UTF-8).
  virtual void CodePageChanged(const Table& t) = 0;
};

// What the one row of a table read from a file without records stands for: it is shown, so that
// there is a cell to type into, but it is no record of the file.
enum class PlaceholderRow : uint8_t {
  None,
  EmptyRecord,  // the empty row under the titles of a file of titles alone
  FileEmpty,    // the "File Empty" row of a file without titles
};

struct Table {
  // The cells, indexed (column, row) from 1, in storage order.
  CellStore D;
  // Row order: display row r (from 1) shows storage row DX[r]. Element 0 is never used. DX
  // holds every stored row once; the last HiddenRows of them are the rows a row filter hides
  // (core/shown_rows.h), so the rows shown are DX[1 ... ShownRowCount].
  std::vector<int32_t> DX;
  // Rows stored but not shown; 0 without a row filter. Fewer than RowCount: a filter shows at
  // least one row.
  int32_t HiddenRows = 0;
  // Column titles 1 ... ColCount. Element 0 is never used.
  std::vector<std::string> HeaderTitles;
  int32_t RowCount = 0;
  int32_t ColCount = 0;
  // 1 after a change since the last load or save.
  int32_t Dirty = 0;
  // Full path of the table file, in the file system's bytes (UTF-8 on a usual system).
  std::string FileName;
  // What the file system said about FileName at the last load or save.
  DirectoryEntry FileStamp;
  // 0-based display coordinates of the current cell.
  int32_t CurrentRow = 0;
  int32_t CurrentCol = 0;
  // The delimiter the table was read with (DetectDelimiter), and so the one it is written with.
  char Delimiter = ',';
  // Numbers are written with a decimal comma ("1.234,50"), for typing, sums and formats; set by
  // the reader (ReadsDecimalCommas in core/decimal_comma.h).
  bool DecimalComma = false;
  // How the cells' bytes are shown and typed.
  AnsiCodePage CodePage = AnsiCodePage::Utf8;
  // How the file's lines ended when it was read, and so how they end when it is written.
  LineEnds LineEnd = LineEnds::CrLf;
  // The title record as it was read, its line end included, and the titles it gave (with the
  // empty ones a longer record added): while HeaderTitles are these, the writer gives the line
  // back as it was. Empty for a table that was read from no file.
  std::string TitleLineAsRead;
  std::vector<std::string> TitlesAsRead;
  // Set by the reader for a file without records; see ShowsOnlyPlaceholder.
  PlaceholderRow Placeholder = PlaceholderRow::None;
  // Who is told of the changes; none when null. Not part of what a load fills.
  TableChangeSink* Changes = nullptr;
  // Entry c is 1 when a cell of column c changed since the sort last typed the column, or the
  // sort has not typed it since it forgot its types (a shorter vector: the columns past its end
  // did not). Kept by the Note functions below, which every change calls, whatever the const
  // table they are given; read and reset by the sort.
  mutable std::vector<uint8_t> ColumnsChangedSinceTyped;
};

// For a table whose titles no longer come from a file's title line as it was read.
inline void ForgetTitleLine(Table& t) {
  t.TitleLineAsRead.clear();
  t.TitlesAsRead.clear();
}

// From now on t is written with `delimiter`: the records and the title line as they were read
// no longer are its lines, unless the delimiter is the one they were read with.
void UseDelimiter(Table& t, char delimiter);

// Column `col` (from 1) ... `lastCol` hold changed cells.
inline void NoteColumnsChanged(const Table& t, int32_t col, int32_t lastCol) {
  if (col < 1 || lastCol < col) return;
  auto& changed = t.ColumnsChangedSinceTyped;
  if (changed.size() <= static_cast<size_t>(lastCol))
    changed.resize(static_cast<size_t>(lastCol) + 1);
  std::fill(changed.begin() + col, changed.begin() + lastCol + 1, uint8_t{1});
}

// What the operations that change a table call after the change.
inline void NoteCellChanged(const Table& t, int32_t col, int32_t storageRow) {
  NoteColumnsChanged(t, col, col);
  if (t.Changes != nullptr) t.Changes->CellChanged(t, col, storageRow);
}
// A block in 0-based display coordinates, both ends included, as the grid's blocks are.
inline void NoteBlockChanged(const Table& t, int32_t fromRow, int32_t toRow, int32_t fromCol,
                             int32_t toCol) {
  if (fromRow <= toRow) NoteColumnsChanged(t, fromCol + 1, toCol + 1);
  if (t.Changes != nullptr && fromRow <= toRow && fromCol <= toCol)
    t.Changes->BlockChanged(t, fromCol + 1, toCol + 1, fromRow + 1, toRow + 1);
}
inline void NoteBlockFilled(const Table& t, int32_t fromRow, int32_t toRow, int32_t fromCol,
                            int32_t toCol, std::string_view text) {
  if (fromRow <= toRow) NoteColumnsChanged(t, fromCol + 1, toCol + 1);
  if (t.Changes != nullptr && fromRow <= toRow && fromCol <= toCol)
    t.Changes->BlockFilled(t, fromCol + 1, toCol + 1, fromRow + 1, toRow + 1, text);
}
inline void NoteSortChanged(const Table& t, std::string_view sortOrder) {
  if (t.Changes != nullptr) t.Changes->SortChanged(sortOrder);
}
inline void NoteTitleChanged(const Table& t, int32_t col) {
  if (t.Changes != nullptr) t.Changes->TitleChanged(t, col);
}
// Columns firstCol ... lastCol (from 1) of the storage rows `rows`.
inline void NoteStoredCellsChanged(const Table& t, int32_t firstCol, int32_t lastCol,
                                   const BlockRows& rows) {
  if (rows.empty()) return;
  NoteColumnsChanged(t, firstCol, lastCol);
  if (t.Changes != nullptr && firstCol <= lastCol)
    t.Changes->StoredCellsChanged(t, firstCol, lastCol, rows);
}
// Storage row r now holds what storage row order[r] held (order[0] is not used).
inline void NoteRowsReordered(const Table& t, std::span<const int32_t> order) {
  if (t.Changes != nullptr) t.Changes->RowsReordered(order);
}
inline void NoteCodePageChanged(const Table& t) {
  if (t.Changes != nullptr) t.Changes->CodePageChanged(t);
}

// Sets Dirty to 0 and nothing else.
inline void MarkClean(Table& t) { t.Dirty = 0; }

// True while t's one row is its placeholder row as the reader made it (the empty row with every
// cell still empty, or "File Empty" alone under no title): a save writes no row for it, and for
// "File Empty" no title line either, so the file stays as it was read.
bool ShowsOnlyPlaceholder(const Table& t);

// DX[i] = i for every row, every row shown.
void ResetRowOrder(Table& t);

// The rows shown, display rows 1 ... ShownRowCount: every row but those a row filter hides.
inline int32_t ShownRowCount(const Table& t) { return t.RowCount - t.HiddenRows; }

// The cell at 0-based display coordinates, through the row order.
inline std::string_view DisplayCell(const Table& t, int32_t displayRow, int32_t displayCol) {
  return t.D.Cell(displayCol + 1, t.DX[static_cast<size_t>(displayRow) + 1]);
}

}  // namespace table

#include "reader.h"       // IWYU pragma: export
#include "sample_data.h"  // IWYU pragma: export
#include "writer.h"       // IWYU pragma: export
