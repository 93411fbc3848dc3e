#pragma once

// The one way into a program's table: every menu item, key, button, header click, drop, file
// check, editor commit and dialog write-back runs as a command through RunCommand. It ends a
// running edit, holds the outside-change check, calls the command, catches memory that runs
// out, and applies the command's result; Debug builds check that a command which marked the
// table changed also told the table's journal what it changed.

#include <cstdint>
#include <functional>

#include "command_result.h"
#include "core/table.h"
#include "core/undo_history.h"

namespace table {

// The window's side of the runner.
class CommandHost {
 public:
  virtual ~CommandHost() = default;
  // The table the commands work on.
  virtual Table& CommandTable() = 0;
  // Ends a running edit the way ENTER ends it, keeping what was typed, before a command that
  // may move or change the cell under the editor.
  virtual void EndRunningEdit() = 0;
  // The outside-change check waits from a hold to its release; holds nest.
  virtual void HoldFileCheck() = 0;
  virtual void ReleaseFileCheck() = 0;
  // Shows the beep, the texts and the boxes of `result` and refreshes what it names.
  virtual void ApplyResult(const CommandResult& result) = 0;
  // Where each command's changes are kept for undo; none for a host that keeps no undo.
  virtual UndoHistory* History() { return nullptr; }
};

// How a command runs.
struct CommandRun {
  // False for the commands that are the edit itself (ENTER, ESC, the editors' own clipboard
  // commands, a keystroke's commit).
  bool endsEdit = true;
  // False for a command that only opens a window that lets the program go on (the find
  // dialog): what runs in that window holds the check itself.
  bool holdsFileCheck = true;
  // What the window refreshes afterwards, also when the command ran out of memory.
  uint32_t refresh = 0;
  // The name the command's undo step is shown with ("Undone: Paste").
  std::string_view undoName = {};
  // True for the keystrokes of an edit and ESC putting it back: they go on with the undo step
  // of the keystroke before when no other command ran between, so that an edit is one step.
  bool continuesStep = false;
};

using Command = std::function<CommandResult()>;

void RunCommand(CommandHost& host, const CommandRun& run, const Command& command);

}  // namespace table
