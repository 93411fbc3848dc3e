#pragma once

// Finding a command's entry in a program's command table: any entry type with a `command`
// identifier.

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

}  // namespace table
