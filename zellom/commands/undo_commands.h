#pragma once

// Undo and Redo on Zellom's state: the step of the history (core/undo_history.h) with the
// selection and the current cell kept inside what the table is afterwards.

#include "grid/rules/command_result.h"
#include "zellom/commands/zellom_state.h"

namespace zellom {

table::CommandResult UndoCommand(ZellomState& state);
table::CommandResult RedoCommand(ZellomState& state);

}  // namespace zellom
