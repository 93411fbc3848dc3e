#pragma once

// The row filter: only the rows in which any cell, or the cell of one column, matches a text or
// a pattern are shown (core/shown_rows.h). It is a view, as a sort is: no change of the table,
// no undo step, nothing in the journal; a save writes every row. Sort and filter combine: the
// rows shown are in the sort's order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/table.h"
#include "core/work_watch.h"
#include "grid/rules/command_result.h"
#include "grid/rules/find_pattern.h"
#include "grid/rules/find_scan.h"
#include "grid/rules/sort.h"

namespace table {

// What the filter box asks for.
struct RowFilter {
  std::string text;    // UTF-8 as typed; empty shows every row
  int32_t column = 0;  // from 1; 0 for any column
  FindOptions options;
  bool operator==(const RowFilter&) const = default;
};

// Entry s (element 0 unused) is 1 when storage row s has a matching cell in `column` (0: in
// any), shown or hidden; read in storage order on every thread. Nothing when the watch stopped
// it. May throw std::bad_alloc.
std::optional<std::vector<uint8_t>> MatchingRows(const Table& t, const FindPattern& pattern,
                                                 int32_t column, const ScanWatch& watch = {});

// Shows the rows `filter` asks for (every row for the empty text), the rows found through
// `run` (off the window's thread; the table changes once that has ended), and sorts them by
// `s` when a sort is in force. The current cell goes to the first row shown. A pattern that
// does not compile (the status line names where) or gives up on a cell, a filter no row
// passes, ESC and memory running out leave the rows shown as they were, and say why.
CommandResult FilterRowsCommand(Table& t, SortState& s, Variant variant, const RowFilter& filter,
                                const WorkRunner& run = nullptr);

}  // namespace table
