#pragma once

// Zellom's command table: for every command identifier, what runs it and what the window
// brings up to date afterwards. A command is added as one entry; nothing else dispatches.

#include <cstdint>
#include <span>

#include "grid/sort.h"
#include "zellom_state.h"

namespace zellom {

class MainWindow;

// What a command that needs no widget works on.
struct CommandContext {
  ZellomState& state;
  table::SortHeader& header;  // the grid's sort arrows
  int command;
};

// What the window refreshes after a command, in this order. Whatever the command, the editors
// then show the current cell.
enum Refresh : uint32_t {
  kRefreshNothing = 0,
  kRefreshFixedEditor = 1u << 0,  // shown or hidden by the settings
  kRefreshColors = 1u << 1,       // the grid's and the fixed editor's colours
  kRefreshMenus = 1u << 2,        // the check marks and the Undo button
  kRefreshLayout = 1u << 3,       // the places of toolbar, editor, grid and status line
  kRefreshWindow = 1u << 4,       // a repaint of the whole window
  kRefreshGrid = 1u << 5,         // a repaint of the grid
};

struct CommandEntry {
  int command;
  // At most one is set. With neither, the command does not exist yet: its buttons and menu
  // items are disabled and its keys beep.
  void (*onState)(const CommandContext& context) = nullptr;
  void (*onWindow)(MainWindow& window, int command) = nullptr;
  uint32_t refresh = kRefreshNothing;
  // Whether the last block's cells are recorded for undo before the command runs.
  bool recordsUndo = false;

  bool Available() const { return onState != nullptr || onWindow != nullptr; }
};

// The entry for `command`; nullptr for an identifier that names no command.
const CommandEntry* FindCommand(std::span<const CommandEntry> commands, int command);

// Whether `command` has an entry that runs something.
bool CommandAvailable(std::span<const CommandEntry> commands, int command);

}  // namespace zellom
