#pragma once

// Finding a command's entry in a program's command table: any entry type with a `command`
// identifier and an Available() test.

#include <algorithm>
#include <span>

namespace table {

// The entry for `command`; nullptr for an identifier that names no command.
template <typename Entry>
const Entry* FindCommandEntry(std::span<const Entry> commands, int command) {
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [command](const Entry& e) { return e.command == command; });
  return found == commands.end() ? nullptr : &*found;
}

// Whether `command` has an entry that runs something.
template <typename Entry>
bool CommandEntryAvailable(std::span<const Entry> commands, int command) {
  const Entry* entry = FindCommandEntry(commands, command);
  return entry != nullptr && entry->Available();
}

// Runs `entry`: its state function through `runState`, else its window function on `window`,
// else `beep` (a command that does not exist yet).
template <typename Entry, typename Window, typename RunState, typename Beep>
void RunCommandEntry(const Entry& entry, Window& window, int command, RunState&& runState,
                     Beep&& beep) {
  if (entry.onState != nullptr) {
    runState(entry.onState);
  } else if (entry.onWindow != nullptr) {
    entry.onWindow(window, command);
  } else {
    beep();
  }
}

}  // namespace table
