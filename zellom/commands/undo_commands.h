#pragma once

// Undo and Redo on Zellom's state: the step of the history (core/undo_history.h), after which
// the selection covers the cells it put back, where they are shown now (the first of them
// current), and stays inside what the table is afterwards.

#include "grid/rules/command_result.h"
#include "zellom/commands/zellom_state.h"

namespace zellom {

table::CommandResult UndoCommand(ZellomState& state);
table::CommandResult RedoCommand(ZellomState& state);

}  // namespace zellom
