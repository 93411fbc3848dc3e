/*
 * Turns lists of text and command pairs into menu actions and window shortcuts that pass a command
 * number to one callback. The map filled while a menu is built is what ActionFor later searches.
 */
#include "menu_items.h"

#include <QShortcut>
#include <string_view>

namespace table {

void AddMenuItems(QMenu* menu, std::initializer_list<MenuItemSpec> items, QObject* context,
                  const std::function<bool(int)>& available, const std::function<void(int)>& run,
                  std::map<int, QAction*>* actions) {
  for (const MenuItemSpec& item : items) {
    if (std::string_view(item.text) == "-") {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    // Copied so that the lambda holds the number itself; the item belongs to a list that is gone
    // when the menu is used.
    const int command = item.command;
    action->setData(command);
    // Asked once, while the menu is built; later changes have to go through the action.
    action->setEnabled(available(command));
    QObject::connect(action, &QAction::triggered, context, [run, command] { run(command); });
    // A command listed twice keeps its later action.
    if (actions != nullptr) (*actions)[command] = action;
  }
}

void AddShortcuts(QWidget* window, std::initializer_list<ShortcutSpec> keys,
                  const std::function<void(int)>& run) {
  for (const ShortcutSpec& k : keys) {
    auto* shortcut = new QShortcut(k.key, window);
    shortcut->setContext(Qt::WindowShortcut);
    const int command = k.command;
    QObject::connect(shortcut, &QShortcut::activated, window, [run, command] { run(command); });
  }
}

QAction* ActionFor(const std::map<int, QAction*>& actions, int command) {
  const auto found = actions.find(command);
  return found == actions.end() ? nullptr : found->second;
}

}  // namespace table
