#pragma once

// The one place where a table's shape changes after it is loaded: rows and columns
// inserted, deleted and moved. Each operation moves cell handles, never text, and keeps
// D, DX, HeaderTitles, RowCount and ColCount in step; the grid, the sort and the selection
// follow through the ShapeChange that describes what was done (GridView::ApplyShapeChange,
// AdjustSortForShapeChange, zellom::AdjustBlocksForShapeChange).
//
// Rows are given as display rows (1-based DX positions), because that is what the user
// points at: in a sorted table the rows removed are the rows shown, never other rows with
// the same numbers. Storage follows the display where it can: new rows go into storage
// just before the storage row shown at the insert position (at the end when inserting
// after the last display row), so an unsorted table stays unsorted (DX the identity) and
// writes its rows in the order shown. Columns are D's columns, 1-based.
//
// On failure an operation returns why and leaves the table exactly as it was.

#include <cstdint>
#include <string>
#include <string_view>

#include "table.h"

namespace table {

enum class ShapeResult : int32_t {
  Done = 0,
  BadRange = 1,     // positions outside the table, a count below 1, or no row or column left
  OutOfMemory = 2,  // the handles or the row order could not grow
};

// What one operation did, in its own coordinates, for the structures that hang off the
// table's shape.
struct ShapeChange {
  enum class Kind : int32_t { InsertRows, DeleteRows, InsertColumns, DeleteColumns, MoveRow };
  Kind kind = Kind::InsertRows;
  // InsertRows / DeleteRows / MoveRow: the first display row (from 1); for MoveRow the row
  // moved. InsertColumns / DeleteColumns: the first column (from 1).
  int32_t first = 1;
  // Rows or columns inserted or deleted; 1 for MoveRow.
  int32_t count = 1;
  // MoveRow only: the display row the moved row's cells now show at.
  int32_t to = 1;
  bool operator==(const ShapeChange&) const = default;
};

// `count` empty rows that become display rows `displayRow` ... `displayRow` + count - 1
// (`displayRow` in 1 ... RowCount + 1); the rows shown from there on move down. Under a row
// filter they are shown when they go among the rows shown or right after them, and hidden when
// they go among the hidden rows (an undo's, which puts rows back where they were stored).
// Sets Dirty.
[[nodiscard]] ShapeResult InsertRows(Table& t, int32_t displayRow, int32_t count);

// Removes the rows shown at display rows `displayRow` ... `displayRow` + count - 1 from
// storage and from DX; the other rows keep their display order. At least one row stays; when
// the rows deleted were all the rows a filter showed, the rows left are all shown. Sets Dirty.
[[nodiscard]] ShapeResult DeleteRows(Table& t, int32_t displayRow, int32_t count);

// `count` empty columns titled `title` that become columns `col` ... `col` + count - 1
// (`col` in 1 ... ColCount + 1); the columns from `col` on move right. DX is unchanged. A
// byte-order mark at the start of the first title moves to the new first title. Sets Dirty.
[[nodiscard]] ShapeResult InsertColumns(Table& t, int32_t col, int32_t count,
                                        std::string_view title);

// Removes columns `col` ... `col` + count - 1 and their titles. At least one column stays. A
// byte-order mark at the start of a deleted first title moves to the title that becomes the
// first. Sets Dirty.
[[nodiscard]] ShapeResult DeleteColumns(Table& t, int32_t col, int32_t count);

// The cells shown at display row `from` are shown at display row `to`; the rows shown
// between move one place toward `from`. DX is unchanged: the cells move between the storage
// rows behind those display rows, so a row moved in a sorted table leaves the sort's order
// until the next sort, and the move is in the file at the next save. Moving rows
// `from` and `from` +- 1 exchanges them. Sets Dirty when from != to, since the order written
// to the file changes: a move must not be lost when the window closes.
[[nodiscard]] ShapeResult MoveRow(Table& t, int32_t from, int32_t to);

// Runs the operation `change` describes; inserted columns get `title`.
[[nodiscard]] ShapeResult ApplyShapeChange(Table& t, const ShapeChange& change,
                                           std::string_view title = "New");

// Where column `col` (from 1) is after `change`, or 0 when the change deleted it. Row
// changes leave every column where it was.
int32_t ColumnAfterShapeChange(const ShapeChange& change, int32_t col);

// Where display row `row` (from 1) is after `change`, or 0 when the change deleted it.
// Column changes and MoveRow leave every row where it was (a move carries cells, not rows).
int32_t RowAfterShapeChange(const ShapeChange& change, int32_t row);

// Whether the shape facts agree: D is ColCount x RowCount with sound bookkeeping, DX
// has RowCount + 1 entries with 1 ... RowCount a permutation of 1 ... RowCount, fewer than
// RowCount rows hidden (none of an empty table),
// HeaderTitles has ColCount + 1 entries, Dirty is 0 or 1. When not, says what is wrong in
// `why` (if given). Costs one pass over DX and the row index, and RowCount bytes.
bool TableIsConsistent(const Table& t, std::string* why);

}  // namespace table
