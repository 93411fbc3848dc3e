#include "menu_items.h"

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
    const int command = item.command;
    action->setData(command);
    action->setEnabled(available(command));
    QObject::connect(action, &QAction::triggered, context, [run, command] { run(command); });
    if (actions != nullptr) (*actions)[command] = action;
  }
}

}  // namespace table
