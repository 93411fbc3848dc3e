// The toolbar with its two drop-down menus, the accelerators, and the check states.

#include <QActionGroup>
#include <QIcon>
#include <QShortcut>
#include <QToolButton>

#include "grid/widgets/menu_items.h"
#include "grid/widgets/menu_keys.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/settings_commands.h"
#include "zellom/window/main_window.h"

namespace zellom {

void MainWindow::CreateToolbar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("toolbar500"));
  toolbar_->setIconSize(QSize(24, 24));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->setMovable(false);
  // Small captions keep all the buttons on a 1000-pixel window.
  toolbar_->setStyleSheet(
      QStringLiteral("QToolBar { spacing: 0px; } QToolButton { padding: 0px; font-size: 8pt; }"));

  const auto run = [this](int command) { Dispatch(command); };
  settingsMenu_ = new QMenu(this);
  table::AddMenuItems(settingsMenu_, table::CommandsAt(Commands(), kInSettingsMenu), this, run,
                      &actions_);
  helpMenu_ = new QMenu(this);
  table::AddMenuItems(helpMenu_, table::CommandsAt(Commands(), kInHelpMenu), this, run, &actions_);

  // The check buttons (the edit locations) are one group: one of them is always down.
  auto* checkGroup = new QActionGroup(this);
  checkGroup->setExclusive(true);
  for (const table::PlacedCommand& b : table::CommandsAt(Commands(), kOnToolbar)) {
    if (b.at->separatorBefore) toolbar_->addSeparator();
    auto* action =
        new QAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(b.look->image))),
                    QString::fromUtf8(b.at->text), this);
    action->setToolTip(table::TooltipWithKeys(b.look->tooltip, *b.look));
    const int command = b.command;
    action->setEnabled(b.available);
    connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
    actions_[command] = action;
    if (b.look->checkable) {
      action->setCheckable(true);
      checkGroup->addAction(action);
    }
    if (b.look->dropDown != kNowhere) {
      // The button part runs the command; the arrow shows the menu.
      const bool settings = b.look->dropDown == kInSettingsMenu;
      auto* button = new QToolButton(toolbar_);
      button->setDefaultAction(action);
      button->setMenu(settings ? settingsMenu_ : helpMenu_);
      button->setPopupMode(QToolButton::MenuButtonPopup);
      button->setMinimumWidth(66);
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setObjectName(settings ? QStringLiteral("settingsButton")
                                     : QStringLiteral("helpButton"));
      toolbar_->addWidget(button);
      menuButtons_.push_back(button);
    } else {
      toolbar_->addAction(action);
    }
  }
  table::OpenMenusFromKeyboard(menuButtons_, grid_);
}

void MainWindow::BuildAcceleratorTable() {
  table::AddShortcuts(this, table::CommandKeysOf(Commands()),
                      [this](int command) { Dispatch(command); });
  // With no menu bar, F10 opens the first menu button's menu and Alt alone goes to that
  // button, as both reach a menu bar. On a window too narrow to show the button Alt opens the
  // menu too, since focus cannot go to a button the toolbar has folded away.
  const auto openFirstMenu = [this] {
    menuButtons_.front()->setFocus(Qt::ShortcutFocusReason);
    table::ShowMenuOf(*menuButtons_.front());
  };
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  f10->setContext(Qt::WindowShortcut);
  connect(f10, &QShortcut::activated, this, openFirstMenu);
  table::FollowLoneAlt(this, [this, openFirstMenu] {
    if (menuButtons_.front()->isVisible()) {
      menuButtons_.front()->setFocus(Qt::ShortcutFocusReason);
    } else {
      openFirstMenu();
    }
  });
}

void MainWindow::SetMenus() {
  for (const MenuCheck& check : MenuChecks(state_.settings))
    Action(check.command)->setChecked(check.checked);
  SyncUndoButtons();
}

void MainWindow::SyncUndoButtons() {
  Action(kCmdUndo)->setEnabled(state_.undo.CanUndo());
  Action(kCmdRedo)->setEnabled(state_.undo.CanRedo());
}

QAction* MainWindow::Action(int command) const { return table::ActionFor(actions_, command); }

}  // namespace zellom
