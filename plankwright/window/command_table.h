#pragma once

// Plankwright's command table: for every command identifier, where it appears (menus, keys),
// what runs it and what the window brings up to date afterwards. The menus and the shortcuts
// are built from it. A command is added as one function and one entry; nothing else
// dispatches. Every command returns a table::CommandResult and runs through the one runner
// (grid/rules/command_runner.h).

#include <cstdint>
#include <span>

#include "grid/rules/command_entry.h"
#include "grid/rules/command_look.h"
#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"
#include "plankwright/rules/plankwright_state.h"
#include "plankwright/rules/refresh.h"
#include "platform/ui_services.h"

namespace plankwright {

class MainWindow;

using table::CommandResult;

using CommandContext = table::CommandContextOf<PlankwrightState>;

// The commands that take their answer from an input box (input_box_commands.cpp).
CommandResult SetHeaderTextCommand(const CommandContext& c);
CommandResult GoToRowCommand(const CommandContext& c);
// Asks for a column number (the header menu's last column, else 1, offered), makes it the
// context column and runs `command`; nothing for no answer, a beep for a number that names no
// column.
CommandResult OnAskedColumn(const CommandContext& c,
                            CommandResult (*command)(const CommandContext& c));

// Where a command appears (table::Placement::place): the menu bar's menus, in order, then
// the context menus.
enum Place : int {
  kNowhere = 0,
  kInFileMenu,
  kInRecentMenu,
  kInRecordMenu,
  kInColumnsMenu,
  kInActionsMenu,
  kInHelpMenu,
  kInHeaderMenu,
  kInRowMenu,
  kInEditorMenu,
  kInEditMenu,
};

using CommandEntry = table::CommandEntryOf<CommandContext, MainWindow>;

}  // namespace plankwright
