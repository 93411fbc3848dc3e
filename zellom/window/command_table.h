#pragma once

// Zellom's command table: for every command identifier, where it appears (toolbar, menus,
// keys), what runs it and what the window brings up to date afterwards. The toolbar, the menus
// and the shortcuts are built from it. A command is added as one function and one entry;
// nothing else dispatches. Every command returns a table::CommandResult and runs through the
// one runner (grid/rules/command_runner.h).

#include <cstdint>
#include <span>

#include "grid/rules/command_entry.h"
#include "grid/rules/command_look.h"
#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"
#include "platform/ui_services.h"
#include "zellom/commands/clipboard_commands.h"
#include "zellom/commands/refresh.h"
#include "zellom/commands/zellom_state.h"

class QWidget;

namespace zellom {

class MainWindow;

using table::CommandResult;

using CommandContext = table::CommandContextOf<ZellomState>;

// The commands on the clipboard (clipboard.cpp).
CommandResult CopyCommand(const CommandContext& c, CopyAction action);
CommandResult PasteCommand(const CommandContext& c);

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

using CommandEntry = table::CommandEntryOf<CommandContext, MainWindow>;

}  // namespace zellom
