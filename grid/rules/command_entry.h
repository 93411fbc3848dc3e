#pragma once

// One row of a program's command table, and finding a command's row. Both programs' tables
// are arrays of CommandEntryOf over their own context and window, so a row says the same
// things in each: where the command appears, what runs it, what is refreshed afterwards and
// how the runner treats it.

#include <algorithm>
#include <cstdint>
#include <span>

#include "core/work_watch.h"
#include "grid/rules/command_look.h"
#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"
#include "grid/rules/undo_command.h"
#include "platform/ui_services.h"

class QWidget;

namespace table {

// What a command of a program whose state is `State` works on. The boxes and dialogs it asks
// its answers of, the clipboard and the clock come through the UI services, which tests
// script.
template <typename State>
struct CommandContextOf {
  State& state;
  SortHeader& header;  // the grid's sort arrows
  UiServices& ui;
  QWidget* window;  // the owner of the boxes
  // Where a long command (its row's longWork) runs its reading half; empty runs it here.
  WorkRunner work = nullptr;
};

template <typename Context, typename Window>
struct CommandEntryOf {
  int command;
  CommandLook look = {};
  // At most one is set. With neither, the command does not exist yet: its buttons and menu
  // items are disabled and its keys beep.
  CommandResult (*onState)(const Context& context) = nullptr;
  CommandResult (*onWindow)(Window& window) = nullptr;
  uint32_t refresh = 0;  // the program's refresh bits
  // The name the command's undo step is shown with, when not its text (a command on a key
  // alone).
  const char* undoName = nullptr;
  // False for the commands that are the edit itself.
  bool endsEdit = true;
  // False for the find dialog, which lets the window go on while it is open.
  bool holdsFileCheck = true;
  // Work on big blocks: a busy cursor meanwhile.
  bool busy = false;
  // A command that may take seconds on a big table: it reads through the context's `work`, off
  // the window's thread, while the window paints and scrolls and other commands wait; this
  // names it in the progress ("  Copying"), and ESC stops it with nothing changed.
  const char* longWork = nullptr;

  bool Available() const { return onState != nullptr || onWindow != nullptr; }
  // undoName, or the text of its first place.
  std::string UndoName() const {
    return undoName != nullptr ? std::string(undoName)
                               : UndoNameOf(look.at.text != nullptr ? look.at.text : "");
  }
};

// The entry for `command`; nullptr for an identifier that names no command.
template <typename Entry>
const Entry* FindCommandEntry(std::span<const Entry> commands, int command) {
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [command](const Entry& e) { return e.command == command; });
  return found == commands.end() ? nullptr : &*found;
}

}  // namespace table
