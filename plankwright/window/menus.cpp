// The menu bar with its recent files, the context menus, the accelerators and the check
// marks.

#include <QShortcut>

#include "grid/widgets/menu_items.h"
#include "plankwright/rules/commands.h"
#include "plankwright/rules/recent_files.h"
#include "plankwright/window/main_window.h"

namespace plankwright {

void MainWindow::CreateMainMenu() {
  static constexpr struct {
    Place place;
    const char* title;
  } kMenus[] = {
      {kInFileMenu, "&File"},     {kInRecentMenu, "Re&cent"},   {kInEditMenu, "&Edit"},
      {kInRecordMenu, "&Record"}, {kInColumnsMenu, "Co&lumns"}, {kInActionsMenu, "&Actions"},
      {kInHelpMenu, "&Help"},
  };
  for (const auto& m : kMenus) {
    QMenu* menu = menuBar_->addMenu(QString::fromUtf8(m.title));
    table::AddMenuItems(
        menu, table::CommandsAt(Commands(), m.place), this,
        [this](int command) { Dispatch(command); }, &actions_);
    if (m.place == kInRecentMenu) {
      recentMenu_ = menu;
      recentMenu_->addSeparator();  // the recent entries follow
    } else if (m.place == kInActionsMenu) {
      // The find dialog, open beside the window, can change the case flag at any time.
      connect(menu, &QMenu::aboutToShow, this, [this] { SetMenus(); });
    }
  }
  CreateRecentMenu();
}

void MainWindow::CreateRecentMenu() {
  for (int command = kCmdRecentFirst; command <= kCmdRecentLast; ++command) {
    if (QAction* item = Action(command)) {
      recentMenu_->removeAction(item);
      item->deleteLater();
      actions_.erase(command);
    }
  }
  for (const RecentMenuItem& item : RecentMenuItems(state_.settings.RF)) {
    // A name is shown as it is: "&" in a file name is no mnemonic.
    QAction* action = recentMenu_->addAction(
        QString::fromStdString(item.text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    const int command = item.command;
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
    actions_[command] = action;
  }
}

void MainWindow::BuildContextMenus() {
  const auto run = [this](int command) { Dispatch(command); };
  table::RebuildMenu(headerMenu_, this, table::CommandsAt(Commands(), kInHeaderMenu), run);
  table::RebuildMenu(rowMenu_, this, table::CommandsAt(Commands(), kInRowMenu), run);
  table::RebuildMenu(editorMenu_, this, table::CommandsAt(Commands(), kInEditorMenu), run);
  lastContextMenu_ = nullptr;
}

void MainWindow::ShowContextMenu(QMenu* menu, const QPoint& globalPos) {
  lastContextMenu_ = menu;
  menu->popup(globalPos);
}

void MainWindow::BuildAcceleratorTable() {
  table::AddShortcuts(this, table::CommandKeysOf(Commands()),
                      [this](int command) { Dispatch(command); });
  // F10 opens the first menu; Alt alone the menu bar follows by itself.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  f10->setContext(Qt::WindowShortcut);
  connect(f10, &QShortcut::activated, this, [this] {
    if (!menuBar_->actions().isEmpty()) menuBar_->setActiveAction(menuBar_->actions().front());
  });
}

void MainWindow::SetMenus() {
  Action(kCmdTrueImageSize)->setChecked(state_.settings.TrueImageSize != 0);
  Action(kCmdCaseSensitive)->setChecked(state_.sort.CaseSensitive != 0);
  SyncUndoItems();
}

void MainWindow::SyncUndoItems() {
  Action(kCmdUndo)->setEnabled(state_.undo.CanUndo());
  Action(kCmdRedo)->setEnabled(state_.undo.CanRedo());
}

QAction* MainWindow::Action(int command) const { return table::ActionFor(actions_, command); }

}  // namespace plankwright
