#pragma once

// Everything Zellom keeps between commands, in one value: the table, the cell selection, the
// sort, the filter and the settings. The window holds one; commands that need no widget are
// functions of it, so tests build a state directly instead of a window.

#include "core/settings.h"
#include "core/table.h"
#include "core/undo_history.h"
#include "grid/rules/row_filter.h"
#include "grid/rules/sort.h"
#include "zellom/rules/selection.h"

namespace zellom {

struct ZellomState {
  table::Table table;
  Selection selection;
  table::SortState sort;
  table::ProgramSettings settings = table::DefaultSettings(table::Variant::Zellom);
  // Every command's changes, for undo and redo; the runner records them.
  table::UndoHistory undo;
  // What the filter box asked for last: the filter command shows the rows it lets through.
  table::RowFilter filter;
};

}  // namespace zellom
