#pragma once

// Filling a menu from a list of items that each run a command identifier.

#include <QKeySequence>
#include <QMenu>
#include <functional>
#include <initializer_list>
#include <map>

namespace table {

struct MenuItemSpec {
  const char* text;  // "-" for a separator; a tab parts the key shown on the right
  int command;       // separators carry their program's separator identifier, never run
};

// Appends `items` to `menu`. Each item holds its command as its data, is enabled when
// `available` says so and runs `run` with its command when chosen (through `context`, which
// must outlive the menu's use). With `actions`, the items are also kept there by command.
void AddMenuItems(QMenu* menu, std::initializer_list<MenuItemSpec> items, QObject* context,
                  const std::function<bool(int)>& available, const std::function<void(int)>& run,
                  std::map<int, QAction*>* actions = nullptr);

struct ShortcutSpec {
  QKeySequence key;
  int command;
};

// A window-wide shortcut for each of `keys` that runs `run` with its command.
void AddShortcuts(QWidget* window, std::initializer_list<ShortcutSpec> keys,
                  const std::function<void(int)>& run);

// The action kept for `command`, or nullptr.
QAction* ActionFor(const std::map<int, QAction*>& actions, int command);

}  // namespace table
