#pragma once

// The record and row commands over Plankwright's state: insert, delete and move rows,
// insert, delete and retitle columns, and the row GoTo Row jumps to. Each works on the
// shared table-shape operations (core/table_shape.h) and keeps the sort in step; the window
// then makes the grid follow the change and beeps where a command was refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/table_shape.h"
#include "grid/rules/column_title.h"
#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"
#include "plankwright/rules/plankwright_state.h"

namespace plankwright {

struct RecordChange {
  // Nothing was changed: the table had no row or column to spare, no row was selected, or
  // memory ran out. The window beeps.
  bool refused = false;
  // What the grid follows; nothing when the shape stayed.
  std::optional<table::ShapeChange> shape;
  // Dates the re-sort could not read.
  table::SortReport sortReport;
  // The delete took the last row a row filter showed: the rows left are all shown, and the
  // filter is off.
  bool filterEmptied = false;
};

// What the window shows after a record or row command: the grid follows the change and shows
// the current row, a refusal beeps, a re-sort names its invalid dates, and a delete that emptied
// the filter clears the filter box and says so.
table::CommandResult RecordChangeOutcome(const RecordChange& change);

// The record and row commands act on the rows shown (display rows 0 ... ShownRowCount - 1): a
// row a filter hides is never current, moved, deleted or inserted after.

// CurrentRow brought into the rows shown: 0 ... ShownRowCount - 1 (-1 only for no rows).
void ClampCurrentRow(table::Table& t);

// A blank row at display row CurrentRow + 1; the rows shown from there move down. A sorted
// table sorts again, with the blank row in its place. Refused without a selected row.
RecordChange InsertRecordRow(PlankwrightState& s);

// Removes the row shown at CurrentRow (not the storage row of that number); CurrentRow stays,
// or goes to the new last row shown. Refused for the only row and without a selected row; Dirty
// is set either way. Deleting the last row a filter shows shows every row left (filterEmptied).
RecordChange DeleteRecordRow(PlankwrightState& s);

// Exchanges the row shown at CurrentRow with the one shown above (`down` false) or below; the
// current row follows its cells, so a held key carries a row on. Under a filter the two rows
// shown trade their cells and the hidden rows keep theirs. Refused at the edge of the rows
// shown and
// without a selected row. DX is unchanged: a sorted table leaves the sort's order until it
// is sorted again. Sets Dirty, since the order written to the file changes.
RecordChange MoveRecordRow(PlankwrightState& s, bool down);

// An empty column titled "New" at ContextColumn; the columns from there move right, and so do
// the sort's. Does nothing for ContextColumn 0 (no header was hit).
RecordChange InsertRecordColumn(PlankwrightState& s);

// Removes column ContextColumn with its sort entry; the sort goes on by what is left. Refused
// for the only column; nothing for ContextColumn 0.
RecordChange DeleteRecordColumn(PlankwrightState& s);

// Sets the title of column ContextColumn to `title` (UTF-8) with the rules of
// table::SetColumnTitle: cut to table::kHeaderTitleUnits, refused when it holds the separator,
// a line break or a character the code page cannot hold. Marks the table changed whenever
// ContextColumn names a column, as asking for a title does; nothing at all for ContextColumn 0
// (Unchanged).
table::TitleOutcome SetHeaderTitle(PlankwrightState& s, std::string_view title);

// The display row (from 0) GoTo Row goes to for `answer`: its number less one, pulled into
// the rows shown; text that is no number counts as 0. Nothing for a blank answer.
std::optional<int32_t> GoToRowTarget(const table::Table& t, std::string_view answer);

// The column (from 1) a column command from the menu bar works on for `answer`: its number;
// nothing for a blank answer or a number that names no column.
std::optional<int32_t> ColumnNumberTarget(const table::Table& t, std::string_view answer);

}  // namespace plankwright
