#pragma once

// The one way into a program's table: every menu item, key, button, header click, drop, file
// check, editor commit and dialog write-back runs as a command through RunCommand. It ends a
// running edit, holds the outside-change check, calls the command, catches memory that runs
// out, and applies the command's result; Debug builds check that a command which marked the
// table changed also told the table's journal what it changed.
//
// A long command (one that may take seconds on a big table) runs its reading half through
// LongWorkRunner: the window runs it on a worker while it paints, shows its progress and lets
// ESC stop it. The commands that come meanwhile wait, in order, and run once it has ended.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "core/table.h"
#include "core/undo_history.h"
#include "core/work_watch.h"
#include "grid/rules/command_result.h"

namespace table {

struct CommandRun;
using Command = std::function<CommandResult()>;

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
  // Runs the reading half of a long command, named `doing` in its progress ("  Copying"), to
  // its end: here by default; a window runs it on a worker while it paints, and ESC stops it.
  // False when it was stopped.
  virtual bool RunLongWork(const WatchedWork& work, const char* doing);

  // Where each command's changes are kept for undo; none for a host that keeps no undo.
  virtual UndoHistory* History() { return nullptr; }

  // Whether a long command's work is running: a command now waits until it has ended.
  bool Working() const { return working_; }

 private:
  friend void RunCommand(CommandHost& host, const CommandRun& run, const Command& command);
  friend WorkRunner LongWorkRunner(CommandHost& host, const char* doing);

  bool working_ = false;
  std::deque<std::pair<CommandRun, Command>> waiting_;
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
  std::string undoName = {};
  // True for the keystrokes of an edit and ESC putting it back: they go on with the undo step
  // of the keystroke before when no other command ran between, so that an edit is one step.
  bool continuesStep = false;
};

// Runs `command` on `host`; while a long command's work runs, it waits (a copy of it, so it
// must own what it captures) and runs once that command has ended, unless ESC stopped the work:
// what waited for it is dropped then.
void RunCommand(CommandHost& host, const CommandRun& run, const Command& command);

// The runner a long command runs its reading half through: host.RunLongWork, with the commands
// that come meanwhile kept waiting.
WorkRunner LongWorkRunner(CommandHost& host, const char* doing);

}  // namespace table
