#pragma once

// Plankwright's command table: for every command identifier, what runs it and what the
// window brings up to date afterwards. A command is added as one entry; nothing else
// dispatches.

#include <cstdint>
#include <span>

#include "grid/sort.h"
#include "plankwright_state.h"

namespace plankwright {

class MainWindow;

// What the window refreshes after a command, in this order.
enum Refresh : uint32_t {
  kRefreshNothing = 0,
  kRefreshMenus = 1u << 0,   // the check marks of the Actions menu
  kRefreshStatus = 1u << 1,  // the status line
  kRefreshGrid = 1u << 2,    // a repaint of the grid
};

struct CommandEntry {
  int command;
  // At most one is set. With neither, the command does not exist yet: its menu items are
  // disabled and its keys beep.
  void (*onState)(PlankwrightState& state, table::SortHeader& header) = nullptr;
  void (*onWindow)(MainWindow& window, int command) = nullptr;
  uint32_t refresh = kRefreshNothing;

  bool Available() const { return onState != nullptr || onWindow != nullptr; }
};

// The entry for `command`; nullptr for an identifier that names no command.
const CommandEntry* FindCommand(std::span<const CommandEntry> commands, int command);

bool CommandAvailable(std::span<const CommandEntry> commands, int command);

}  // namespace plankwright
