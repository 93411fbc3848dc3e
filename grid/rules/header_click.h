#pragma once

// A click on a column header, timed for the status line; and Sort Original Data, the other
// command of both programs on the sort, as a command.

#include <string>

#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"

namespace table {

struct HeaderClickResult {
  SortReport report;
  // The third status part: the sort, the line count and the seconds the click took.
  std::string status;
};

// OnColumnHeaderClick on `column` (from 1), timed with a steady clock.
HeaderClickResult TimedHeaderClick(Table& t, SortState& s, int32_t column, bool shift,
                                   Variant variant, SortHeader& header);

// The same as a command: the sort's boxes and the status text in the result (the grid
// repaints).
CommandResult HeaderClickCommand(Table& t, SortState& s, int32_t column, bool shift,
                                 Variant variant, SortHeader& header);

// SortOriginalData as a command: its rows are put in order through `run`; a stop says so in
// the status line, and memory that ran out is refused as the runner refuses it.
CommandResult SortOriginalDataCommand(Table& t, SortState& s, SortHeader& header,
                                      const WorkRunner& run);

}  // namespace table
