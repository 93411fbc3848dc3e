#include "zellom/commands/undo_commands.h"

#include <algorithm>

#include "grid/rules/undo_command.h"
#include "zellom/rules/selection_shape.h"

namespace zellom {
namespace {

table::CommandResult UndoOrRedo(ZellomState& state, bool redo) {
  table::CommandResult result =
      table::UndoStepCommand(state.table, state.sort, table::Variant::Zellom, state.undo, redo);
  table::Table& t = state.table;
  for (const table::ShapeChange& change : result.shapeChanges)
    AdjustBlocksForShapeChange(state.selection, change, t.RowCount, t.ColCount);
  t.CurrentRow = std::clamp(t.CurrentRow, 0, std::max(0, t.RowCount - 1));
  t.CurrentCol = std::clamp(t.CurrentCol, 0, std::max(0, t.ColCount - 1));
  return result;
}

}  // namespace

table::CommandResult UndoCommand(ZellomState& state) { return UndoOrRedo(state, false); }

table::CommandResult RedoCommand(ZellomState& state) { return UndoOrRedo(state, true); }

}  // namespace zellom
