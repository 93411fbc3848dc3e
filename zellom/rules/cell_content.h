#pragma once

// The commands that rewrite the texts of the selected cells: the date or time, numbers and
// currency, the fills, and the sum. Cells are addressed through the row order, so a command
// acts on the cells the user sees. Each works on the normalized blocks, clipped to the table.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/work_watch.h"
#include "zellom/rules/selection.h"

namespace table {
struct Table;
}

namespace zellom {

enum class FormatKind { Date, Time, Number, Currency };

// The masks the number and currency formats write with.
inline constexpr const char* kNumberMask = "###,###,###";
inline constexpr const char* kCurrencyMask = "$###,###,##0.00";

// The local date of `now` as MM-DD-YYYY and the local time as hh:mm:ss (24-hour clock).
std::string DateText(std::chrono::system_clock::time_point now);
std::string TimeText(std::chrono::system_clock::time_point now);

// A cell's text under the number or currency format: every "$" and "," removed, the numeric
// value of the rest written with the mask. Text that is not a number becomes 0. With
// `decimalComma` (Table::DecimalComma) only "$" is removed, the number is read as a decimal-comma
// number (core/decimal_comma.h) and written with "." between thousands and "," before the cents.
std::string FormattedNumberText(std::string_view text, FormatKind kind, bool decimalComma = false);

// Rewrites every cell of every block, the last block first: the date or time of `now` (one text
// for the whole command), or the cell's number under the number or currency mask. A cell
// already in the format keeps its text, and the cells that get the same new text share a few
// stored copies (one for each thread's slice of rows). Sets Dirty, unless no block reaches a
// cell. Returns false when the store ran out of memory; the cells not reached keep their texts.
[[nodiscard]] bool FormatCells(table::Table& t, const Selection& s, FormatKind kind,
                               std::chrono::system_clock::time_point now);

// FormatCells with the number and currency formats' reading through `run`, off the window's
// thread: the cells are formatted there and stored on the window's a slice at a time, so the
// window paints between; Dirty is set and the journal told once all are stored. Stopped: every
// cell stored so far is put back, its row's record too, and Dirty is left as it was. The date
// and the time, one text for every cell, are written here.
enum class FormatOutcome { Done, NotStored, Stopped };
FormatOutcome FormatCellsThrough(const table::WorkRunner& run, table::Table& t, const Selection& s,
                                 FormatKind kind, std::chrono::system_clock::time_point now);

// The last block: every row takes the text of its first cell (FillColumnRight), every column the
// text of its top cell (FillRowDown), or every cell the text of the current cell, read before
// anything is written and wherever the current cell lies (FillCornerAll). The cells share the
// copied text, no text is copied. Set Dirty and tell the journal, except where there is nothing to
// fill (a table without cells, one column to fill right, one row to fill down): that changes
// nothing. Return false when the store ran out of memory; the cells not reached keep their
// texts.
[[nodiscard]] bool FillColumnRight(table::Table& t, const Selection& s);
[[nodiscard]] bool FillRowDown(table::Table& t, const Selection& s);
[[nodiscard]] bool FillCornerAll(table::Table& t, const Selection& s);

// A fill with its writing through `run`: the work waits off the window's thread while the cells
// are written on the window's a slice of rows at a time, so the window paints between; Dirty is
// set and the journal told once all are written. Stopped: every cell written so far is put back,
// its row's record too, and Dirty is left as it was. An empty `run` fills here.
enum class FillKind { ColumnRight, RowDown, CornerAll };
FormatOutcome FillCellsThrough(const table::WorkRunner& run, table::Table& t, const Selection& s,
                               FillKind kind);

// The sum of the numeric values of the cells of every block (a cell in two blocks counts twice)
// in the number-to-text form. "$" and "," are not removed: "$5" counts 0, "1,234" counts 1.
// In a table of decimal commas a cell counts as its PointForm ("1.234,50" counts 1234.5) and
// the sum is written with a decimal comma (" 1234,5"). The table is not changed.
std::string SumSelectedCells(const table::Table& t, const Selection& s);

// How many cells the blocks cover, counting overlaps once per block, for deciding whether a
// command is worth a busy cursor.
uint64_t SelectedCellCount(const table::Table& t, const Selection& s);

}  // namespace zellom
