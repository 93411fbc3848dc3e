#pragma once

// Everything Plankwright keeps between commands, in one value: the table, the sort, the
// settings (with the recent files) and the column widths of the table shown. The window
// holds one; commands that need no widget are functions of it.

#include <cstdint>
#include <string>

#include "core/settings.h"
#include "core/table.h"
#include "core/undo_history.h"
#include "grid/rules/row_filter.h"
#include "grid/rules/sort.h"

namespace plankwright {

struct PlankwrightState {
  table::Table table;
  table::SortState sort;
  // RF and RW are the recent files and their widths; CaseSensitive lives in sort while the
  // program runs.
  table::ProgramSettings settings = table::DefaultSettings(table::Variant::Plankwright);
  // The widths text of the table shown: kept in memory only, stored as RW entry 0.
  std::string ColWidths;
  // The column (from 1) whose header was right-clicked last; 0 when the click hit none.
  int32_t ContextColumn = 0;
  // Every command's changes, for undo and redo; the runner records them.
  table::UndoHistory undo;
  // What the filter box asked for last: the filter command shows its rows.
  table::RowFilter filter;
};

}  // namespace plankwright
