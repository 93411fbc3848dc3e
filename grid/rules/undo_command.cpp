/*
 * Runs one undo or redo step and turns its outcome into a command result, after the sort has
 * followed the step's column changes. A helper cuts a menu text down to a step name.
 */
#include "grid/rules/undo_command.h"

#include "grid/rules/column_shape.h"

namespace table {

CommandResult UndoStepCommand(Table& t, SortState& sort, Variant variant, UndoHistory& history,
                              bool redo, std::vector<std::pair<int32_t, int32_t>>* cells) {
  UndoOutcome outcome = redo ? history.Redo(t) : history.Undo(t);
  if (outcome.result == UndoOutcome::Result::NothingToDo) return CommandResult::Refused();
  if (cells != nullptr) *cells = std::move(outcome.cells);
  // Must run before the list is moved into the result below.
  for (const ShapeChange& change : outcome.shapeChanges)
    (void)AdjustSortForShapeChange(sort, change, variant);
  CommandResult result;
  result.shapeChanges = std::move(outcome.shapeChanges);
  result.changed = kChangedCells | kMarkedChanged;
  if (!result.shapeChanges.empty()) result.changed |= kChangedShape;
  // Still carries the shape changes and change flags set above, so callers can follow whatever
  // part was done.
  if (outcome.result == UndoOutcome::Result::OutOfMemory) {
    result.beep = true;
    result.status = window_texts::kUndoOutOfMemory;
    return result;
  }
  result.status = (redo ? window_texts::kRedone : window_texts::kUndone) + outcome.name;
  return result;
}

std::string UndoNameOf(std::string_view text) {
  std::string name;
  // Without a tab, find gives npos and substr keeps the whole text.
  for (const char c : text.substr(0, text.find('\t'))) {
    if (c != '&') name += c;
  }
  return name;
}

}  // namespace table
