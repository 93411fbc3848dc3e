#pragma once

// Undo and Redo as commands, the same in both programs: the newest step of the history is
// undone (or the last undone redone) on the table, the sort follows the columns it changed,
// and the status line names the step.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/undo_history.h"
#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"

namespace table {

// Refused with a beep when the stack holds no step. The result's shape changes are what the
// grid and the program's selection follow; `cells`, when given, hears the storage cells the
// step changed (UndoOutcome::cells), empty when they are not known.
CommandResult UndoStepCommand(Table& t, SortState& sort, Variant variant, UndoHistory& history,
                              bool redo, std::vector<std::pair<int32_t, int32_t>>* cells = nullptr);

// The name a command's undo step is shown with: its menu or button text without the "&" that
// marks its key and without the key shown after a tab ("&Add\tCtrl-A" is "Add").
std::string UndoNameOf(std::string_view text);

}  // namespace table
