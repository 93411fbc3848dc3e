#pragma once

// Menus and shortcuts built from a program's command table (command_look.h).

#include <QMenu>
#include <functional>
#include <map>
#include <vector>

#include "grid/rules/command_look.h"

namespace table {

// Appends `items` to `menu`, making the submenus they name. An item shows its first key
// (KeysShown) right of its text, unless the text names one itself after a tab. Each item holds
// its command as its data, is checkable and enabled as its row says, and runs `run` with its
// command when chosen (through `context`, which must outlive the menu's use). With `actions`, the
// items are also kept there by command.
void AddMenuItems(QMenu* menu, const std::vector<PlacedCommand>& items, QObject* context,
                  const std::function<void(int)>& run, std::map<int, QAction*>* actions = nullptr);

// Replaces `menu` (deleted when there was one) with a new menu of `owner` holding `items`: a
// context menu is built anew for every table, whose columns it names.
void RebuildMenu(QMenu*& menu, QWidget* owner, const std::vector<PlacedCommand>& items,
                 const std::function<void(int)>& run);

// A window-wide shortcut for each key of `keys` that runs `run` with its command.
void AddShortcuts(QWidget* window, const std::vector<CommandKeys>& keys,
                  const std::function<void(int)>& run);

// The keys of `keys` (";" between them, as in CommandLook) as the desktop writes them,
// ", " between them; empty for nullptr.
QString KeysText(const char* keys);
// A tooltip with the keys that run its command after it: "Open File (Ctrl+O)".
QString TooltipWithKeys(const char* tooltip, const CommandLook& look);

// The action kept for `command`, or nullptr.
QAction* ActionFor(const std::map<int, QAction*>& actions, int command);

}  // namespace table
