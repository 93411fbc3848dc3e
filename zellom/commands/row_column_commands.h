#pragma once

// Zellom's row and column commands over its state: selecting, inserting and deleting whole
// rows and columns from the last block or the header's column, retitling a column and going
// to a cell. They change the table only through the table-shape operations and report what
// they did, so that the window makes the grid follow and tells the user.
//
// Rows are the rows the user sees: in a sorted table an insert puts its empty rows at the
// block's display position and a delete removes exactly the storage rows shown in the
// block. Row commands neither re-type nor re-sort. Column commands move the column types and
// the sort with their columns; a deleted sort column is dropped from the sort, which then
// types the columns again and sorts by what is left.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/table_shape.h"
#include "grid/rules/column_title.h"
#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"
#include "zellom/commands/zellom_state.h"

namespace zellom {

// The width a column inserted by these commands gets in the grid.
inline constexpr int kInsertedColumnWidth = 100;
// The title such a column gets.
inline constexpr const char* kInsertedColumnTitle = "New";
// How many UTF-16 units of a "Set Header Text" answer survive.
using table::kHeaderTitleUnits;

struct ShapeCommandResult {
  enum class Outcome {
    Done,         // the table changed as `changes` says
    Refused,      // nothing to do for this table or block: the user hears a beep
    OutOfMemory,  // the table could not grow; nothing changed
    NoColumn,     // a header command without a header column: nothing happens
  };
  Outcome outcome = Outcome::Done;
  // What the table went through, in order, for the grid to follow.
  std::vector<table::ShapeChange> changes;
  // Whether the rows were sorted again, and what that sort found.
  bool resorted = false;
  table::SortReport sort;
  // A delete took every row a filter showed: the rows left are all shown, and the filter is
  // off.
  bool filterEmptied = false;
};

// The last block spread over every row (SelectBlockColumns) or every column
// (SelectBlockRows); it becomes the only block. The current cell stays.
void SelectBlockColumns(ZellomState& state);
void SelectBlockRows(ZellomState& state);
// The header's column, every row, as the only block; the current cell goes to its first
// row. False (nothing changed) without a header column.
bool SelectHeaderColumn(ZellomState& state);

// As many empty rows as the last block is high, at its first display row; the rows shown
// from there on move down. The last block becomes the current cell, which stays.
ShapeCommandResult InsertBlockRows(ZellomState& state);
// Deletes the rows the last block shows. Refused for a one-row table and for a block over
// every row, though the table is then marked changed all the same. The current cell stays
// on its row (or the new last row) and becomes the last block; every other block keeps its
// place, clamped into the table.
ShapeCommandResult DeleteBlockRows(ZellomState& state);

// As many "New" columns as the last block is wide, in front of its first column, which the
// header's column becomes; the current cell moves to the first new column, on its row, as
// the only block.
ShapeCommandResult InsertBlockColumns(ZellomState& state);
// Deletes the last block's columns; refused when they are every column. The current cell
// goes to the first row of the column that took the first one's place (or the new last
// column), as the only block.
ShapeCommandResult DeleteBlockColumns(ZellomState& state);
// One "New" column in front of the header's column, or that column deleted (refused for a
// one-column table), with the current cell and block as above; the header's column stays.
// What the window shows after a row or column command: the grid follows the changes made
// (also those of a command that stopped half way), a refusal beeps, memory that ran out is
// said in the status line, and a sort carried over names its invalid dates.
table::CommandResult ShapeCommandOutcome(ShapeCommandResult result);

ShapeCommandResult InsertHeaderColumn(ZellomState& state);
ShapeCommandResult DeleteHeaderColumn(ZellomState& state);

// `utf8` cut to at most `units` UTF-16 units, never inside a character.
std::string CutToUtf16Units(std::string_view utf8, size_t units);

enum class HeaderTextOutcome {
  Set,        // the header's column has the new title
  Unchanged,  // an empty answer: the title stays
  Refused,    // the answer holds the separator, a CR or a LF: the title stays
  NotHeld,    // the answer holds a character the table's code page cannot: the title stays
  NoColumn,   // no header column: nothing happens
};

// Whether "Set Header Text" applies: only with a header column inside the table.
bool HasHeaderColumn(const ZellomState& state);
// The title the header's column has now, as the answer box starts with; empty without one.
std::string HeaderTitle(const ZellomState& state);
// Sets the header's column's title to `answerUtf8` (the user's answer) cut to
// kHeaderTitleUnits and put into the table's code page. Titles are written to the file as
// they are, so a title holding the separator the table is saved with, a CR or a LF would
// split or shift the columns when the file is read again: such an answer is refused, and so
// is one with a character the code page cannot hold, which would be stored as "?". The
// table is marked changed whenever a header column was there to ask about, as it is when the
// user cancels. A first title that starts with the file's byte-order mark keeps it.
HeaderTextOutcome SetHeaderText(ZellomState& state, std::string_view answerUtf8);
// Marks the table changed for a cancelled "Set Header Text" on a header column.
void CancelHeaderText(ZellomState& state);
// The status text naming the first character of `answerUtf8`, as it would be stored, that
// the table's code page cannot hold; empty when it holds them all.
std::string HeaderTextNotHeld(const ZellomState& state, std::string_view answerUtf8);
// What the user is told when an answer is refused, naming the separator.
std::string HeaderTextRefusal(const table::Table& t);

// The answer "Enter Col,Row:" starts with: the current cell's column and row from 1, each in
// the number-to-text form, joined by "," (" 3, 12").
std::string GoToCellDefault(const table::Table& t);
// Goes to the cell an answer "col,row" names, counted from 1: each part is read for its
// numeric value, clamped into the table and rounded; a missing row counts 0. The cell becomes
// the only block. False (nothing changed) for an answer that is empty or blanks only.
bool GoToCell(ZellomState& state, std::string_view answer);

}  // namespace zellom
