#pragma once

// Zellom's command table: for every command identifier, where it appears (toolbar, menus,
// keys), what runs it and what the window brings up to date afterwards. The toolbar, the menus
// and the shortcuts are built from it. A command is added as one function and one entry;
// nothing else dispatches. Every command returns a table::CommandResult and runs through the
// one runner (grid/command_runner.h).

#include <cstdint>
#include <span>

#include "clipboard_commands.h"
#include "grid/command_look.h"
#include "grid/command_result.h"
#include "grid/sort.h"
#include "platform/ui_services.h"
#include "refresh.h"
#include "zellom_state.h"

class QWidget;

namespace zellom {

class MainWindow;

using table::CommandResult;

// What a command works on. The boxes and dialogs it asks its answers of, the clipboard and
// the clock come through the UI services, which tests script.
struct CommandContext {
  ZellomState& state;
  table::SortHeader& header;  // the grid's sort arrows
  table::UiServices& ui;
  QWidget* window;  // the owner of the boxes
};

// The commands on the clipboard (clipboard.cpp).
CommandResult CopyCommand(const CommandContext& c, CopyAction action);
CommandResult PasteCommand(const CommandContext& c);
CommandResult UndoCommand(const CommandContext& c);

// The commands that take their answer from an input box (input_box_commands.cpp).
CommandResult SetHeaderTextCommand(const CommandContext& c);
CommandResult GoToCellCommand(const CommandContext& c);

// Where a command appears (table::Placement::place).
enum Place : int {
  kNowhere = 0,
  kOnToolbar,
  kInSettingsMenu,  // the drop-down menu of the toolbar's "Settings"
  kInHelpMenu,      // the drop-down menu of the toolbar's "Help"
  kInCellMenu,
  kInHeaderMenu,
  kInEditorMenu,
};

struct CommandEntry {
  int command;
  table::CommandLook look = {};
  // At most one is set. With neither, the command does not exist yet: its buttons and menu
  // items are disabled and its keys beep.
  CommandResult (*onState)(const CommandContext& context) = nullptr;
  CommandResult (*onWindow)(MainWindow& window) = nullptr;
  uint32_t refresh = kRefreshNothing;
  // Whether the last block's cells are recorded for undo before the command runs.
  bool recordsUndo = false;
  // False for the commands that are the edit itself.
  bool endsEdit = true;
  // False for the find dialog, which lets the window go on while it is open.
  bool holdsFileCheck = true;
  // Work on big blocks: a busy cursor meanwhile.
  bool busy = false;

  bool Available() const { return onState != nullptr || onWindow != nullptr; }
};

// The entry for `command`; nullptr for an identifier that names no command.
const CommandEntry* FindCommand(std::span<const CommandEntry> commands, int command);

}  // namespace zellom
