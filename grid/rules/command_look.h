#pragma once

// Where a command of a program's command table appears and how: its text in a menu or on a
// button, its keys, its icon. The menus, the toolbar and the shortcuts are built from these
// (menu_items.h), so that a command's row says everything about it.

#include <span>
#include <vector>

namespace table {

// One place a command shows in. `place` is the program's own number of a menu, context menu
// or toolbar; 0 shows it nowhere.
struct Placement {
  int place = 0;
  // The item's or the button's text; a tab parts the key shown on the right.
  const char* text = nullptr;
  // A submenu of the place, by its text ("Format ..."); nullptr for the place itself.
  const char* submenu = nullptr;
  // A separator goes before the item (before its submenu, for a submenu's first item).
  bool separatorBefore = false;
};

struct CommandLook {
  Placement at = {};
  // A second place, with a text of its own (a menu bar item that a context menu shows too).
  Placement alsoAt = {};
  // The keys that run it, in the portable text of a key sequence, ";" between keys:
  // "Ctrl+E;F2".
  const char* keys = nullptr;
  // Keys shown for it that are no shortcut of the window: the grid's own keys (the clipboard's
  // chords) or another row's (Esc and Ctrl+K for the Cancel button). Same form as `keys`.
  const char* shownKeys = nullptr;
  bool checkable = false;
  // On a toolbar: the icon's name and the tooltip.
  const char* image = nullptr;
  const char* tooltip = nullptr;
  // A toolbar button whose arrow shows the menu of this place; its button part runs the
  // command.
  int dropDown = 0;
};

// A command as one place shows it.
struct PlacedCommand {
  int command;
  const Placement* at;
  const CommandLook* look;
  bool available;
};

// The rows of a command table that show at `place`, in the table's order.
template <typename Entry>
std::vector<PlacedCommand> CommandsAt(std::span<const Entry> rows, int place) {
  std::vector<PlacedCommand> placed;
  for (const Entry& row : rows) {
    for (const Placement* at : {&row.look.at, &row.look.alsoAt}) {
      if (at->place == place && place != 0)
        placed.push_back({row.command, at, &row.look, row.Available()});
    }
  }
  return placed;
}

struct CommandKeys {
  int command;
  const char* keys;
};

// The keys a command's menu item and tooltip show: its own, else those shown for it; nullptr
// for none.
inline const char* KeysShown(const CommandLook& look) {
  return look.keys != nullptr ? look.keys : look.shownKeys;
}

// The rows of a command table that have keys.
template <typename Entry>
std::vector<CommandKeys> CommandKeysOf(std::span<const Entry> rows) {
  std::vector<CommandKeys> keys;
  for (const Entry& row : rows) {
    if (row.look.keys != nullptr) keys.push_back({row.command, row.look.keys});
  }
  return keys;
}

}  // namespace table
