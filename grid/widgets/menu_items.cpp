/*
 * Turns rows of the command table into menu items, shortcuts and key texts. Items and shortcuts
 * carry only a command number and hand it to the caller's `run`, so what a command does is decided
 * elsewhere. Key lists are read in Qt's portable notation and shown in the desktop's own.
 */
#include "grid/widgets/menu_items.h"

#include <QKeySequence>
#include <QShortcut>
#include <QStringList>
#include <string_view>

namespace table {

void AddMenuItems(QMenu* menu, const std::vector<PlacedCommand>& items, QObject* context,
                  const std::function<void(int)>& run, std::map<int, QAction*>* actions) {
  // Items naming the same submenu share one, placed where the first of them stands. The keys view
  // the rows' own strings, which must outlive this call.
  std::map<std::string_view, QMenu*> submenus;
  for (const PlacedCommand& item : items) {
    QMenu* target = menu;
    if (item.at->submenu != nullptr) {
      QMenu*& submenu = submenus[item.at->submenu];
      if (submenu == nullptr) {
        // The separator goes before the submenu itself, so only the item that creates it counts.
        if (item.at->separatorBefore) menu->addSeparator();
        submenu = menu->addMenu(QString::fromUtf8(item.at->submenu));
      }
      target = submenu;
    } else if (item.at->separatorBefore) {
      menu->addSeparator();
    }
    QString text = QString::fromUtf8(item.at->text);
    // Only the first key fits beside an item: "Ctrl+C;Ctrl+Ins" shows just the Ctrl+C part.
    if (const char* keys = KeysShown(*item.look); keys != nullptr && !text.contains('\t'))
      text += QLatin1Char('\t') + KeysText(keys).section(QStringLiteral(", "), 0, 0);
    QAction* action = target->addAction(text);
    const int command = item.command;
    action->setData(command);
    action->setCheckable(item.look->checkable);
    action->setEnabled(item.available);
    QObject::connect(action, &QAction::triggered, context, [run, command] { run(command); });
    // When a command occurs twice, the later action is the one kept.
    if (actions != nullptr) (*actions)[command] = action;
  }
}

void RebuildMenu(QMenu*& menu, QWidget* owner, const std::vector<PlacedCommand>& items,
                 const std::function<void(int)>& run) {
  // The old menu's actions go with it, so pointers kept to them are invalid from here. `menu` must
  // be nullptr or a live menu, as deleting nullptr does nothing.
  delete menu;
  menu = new QMenu(owner);
  AddMenuItems(menu, items, owner, run);
}

void AddShortcuts(QWidget* window, const std::vector<CommandKeys>& keys,
                  const std::function<void(int)>& run) {
  for (const CommandKeys& k : keys) {
    for (const QString& key : QString::fromUtf8(k.keys).split(QLatin1Char(';'))) {
      auto* shortcut = new QShortcut(QKeySequence(key, QKeySequence::PortableText), window);
      shortcut->setContext(Qt::WindowShortcut);
      const int command = k.command;
      QObject::connect(shortcut, &QShortcut::activated, window, [run, command] { run(command); });
    }
  }
}

QString KeysText(const char* keys) {
  if (keys == nullptr) return {};
  QStringList shown;
  for (const QString& key : QString::fromUtf8(keys).split(QLatin1Char(';')))
    shown << QKeySequence(key, QKeySequence::PortableText).toString(QKeySequence::NativeText);
  return shown.join(QStringLiteral(", "));
}

QString TooltipWithKeys(const char* tooltip, const CommandLook& look) {
  const QString text = QString::fromUtf8(tooltip);
  // Unlike a menu item, a tooltip lists all the keys.
  const QString keys = KeysText(KeysShown(look));
  return keys.isEmpty() ? text : text + QStringLiteral(" (") + keys + QLatin1Char(')');
}

QAction* ActionFor(const std::map<int, QAction*>& actions, int command) {
  const auto found = actions.find(command);
  return found == actions.end() ? nullptr : found->second;
}

}  // namespace table
