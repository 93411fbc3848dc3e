// The menu bar with its recent files, the context menus, the accelerators and the check
// marks.

#include "commands.h"
#include "grid/menu_items.h"
#include "main_window.h"
#include "recent_files.h"

namespace plankwright {
namespace {

using Item = table::MenuItemSpec;

}  // namespace

// Builds the menu bar from item lists and fills actions_, the map from command number to action
// that Action, SetMenus and CreateRecentMenu look into later. The order matters: recentMenu_ must
// be set before CreateRecentMenu adds the files to it, and the check-mark items must exist before
// they are made checkable.
void MainWindow::CreateMainMenu() {
  // Unlike the helper of the same name in BuildContextMenus, this one hands over &actions_, so the
  // main menu's actions can be found again by command.
  const auto add = [this](QMenu* menu, std::initializer_list<Item> items) {
    table::AddMenuItems(
        menu, items, this, [](int command) { return CommandAvailable(Commands(), command); },
        [this](int command) { Dispatch(command); }, &actions_);
  };
  add(menuBar_->addMenu(QStringLiteral("&File")), {{"&New\tCtrl-N", kCmdNew},
                                                   {"&Open\tCtrl-O", kCmdOpen},
                                                   {"&Reload", kCmdReload},
                                                   {"-", kCmdMenuSeparator},
                                                   {"&Save\tCtrl-S", kCmdSave},
                                                   {"&Save As\tCtrl-S", kCmdSaveAs},
                                                   {"-", kCmdMenuSeparator},
                                                   {"E&xit\tCtrl-X", kCmdExit}});
  recentMenu_ = menuBar_->addMenu(QStringLiteral("Re&cent"));
  // These two items stay for good. CreateRecentMenu takes out and adds only the commands from
  // kCmdRecentFirst to kCmdRecentLast, so the files always follow the separator.
  add(recentMenu_, {{"&Clear", kCmdClearRecent}, {"-", kCmdMenuSeparator}});
  add(menuBar_->addMenu(QStringLiteral("&Record")),
      {{"&Add", kCmdInsertRow}, {"&Edit", kCmdEditRecord}, {"&Delete", kCmdDeleteRow}});
  QMenu* actions = menuBar_->addMenu(QStringLiteral("&Actions"));
  // The find dialog, open beside the window, can change the case flag at any time.
  connect(actions, &QMenu::aboutToShow, this, [this] { SetMenus(); });
  add(actions, {{"&Find", kCmdFind},
                {"-", kCmdMenuSeparator},
                {"Fon&t", kCmdFont},
                {"&Set Column Widths", kCmdSetColumnWidths},
                {"Sort &Original Data", kCmdSortOriginalData},
                {"-", kCmdMenuSeparator},
                {"&UnSort", kCmdUnSort},
                {"&ReSort", kCmdReSort},
                {"-", kCmdMenuSeparator},
                {"&True Image Size", kCmdTrueImageSize},
                {"&Case Sensitive Sort", kCmdCaseSensitive}});
  // operator[] would add a null entry for a command that no list above holds, so both commands
  // must stay in the Actions menu. A checkable action flips its own mark when it is triggered;
  // SetMenus sets the mark from the state again whenever the menu opens.
  for (int command : {kCmdTrueImageSize, kCmdCaseSensitive}) actions_[command]->setCheckable(true);
  add(menuBar_->addMenu(QStringLiteral("&Help")), {{"&About", kCmdAbout}});
  CreateRecentMenu();
}

// Rebuilds the file items in two passes: it drops every action in the recent range, then adds one
// for each used entry of RF. Entries keep the number of their index, so with only RF[0] and RF[2]
// in use the commands are kCmdRecentFirst and kCmdRecentFirst + 2.
void MainWindow::CreateRecentMenu() {
  for (int command = kCmdRecentFirst; command <= kCmdRecentLast; ++command) {
    if (QAction* item = Action(command)) {
      recentMenu_->removeAction(item);
      // The action lives on until control is back in the event loop, so a rebuild started from
      // this item's own triggered signal does not destroy the sender.
      item->deleteLater();
      // The pass below writes only the commands still in use; without the erase a shorter list
      // would leave pointers to deleted actions in the map.
      actions_.erase(command);
    }
  }
  for (const RecentMenuItem& item : RecentMenuItems(state_.settings.RF)) {
    // A name is shown as it is: "&" in a file name is no mnemonic.
    QAction* action = recentMenu_->addAction(
        QString::fromStdString(item.text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // A copy for the lambda: the vector that `item` refers into is gone after the loop.
    const int command = item.command;
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
    actions_[command] = action;
  }
}

// May run again: the old menus are deleted and new ones made. The three pointers must be null or
// valid on entry, since deleting null does nothing.
void MainWindow::BuildContextMenus() {
  const auto add = [this](QMenu* menu, std::initializer_list<Item> items) {
    table::AddMenuItems(
        menu, items, this, [](int command) { return CommandAvailable(Commands(), command); },
        [this](int command) { Dispatch(command); });
  };
  delete headerMenu_;
  delete rowMenu_;
  delete editorMenu_;
  headerMenu_ = new QMenu(this);
  add(headerMenu_, {{"Insert Col", kCmdInsertColumn},
                    {"Delete Col", kCmdDeleteColumn},
                    {"Set Header Text", kCmdSetHeaderText}});
  rowMenu_ = new QMenu(this);
  add(rowMenu_, {{"Insert Row", kCmdInsertRow},
                 {"Delete Row", kCmdDeleteRow},
                 {"-", kCmdMenuSeparator},
                 {"Move Row Up", kCmdMoveRowUp},
                 {"Move Row Down", kCmdMoveRowDown},
                 {"-", kCmdMenuSeparator},
                 {"Restore Original Order", kCmdRestoreOrder}});
  editorMenu_ = new QMenu(this);
  add(editorMenu_, {{"Copy", kCmdEditorCopy},
                    {"Cut", kCmdEditorCut},
                    {"Paste", kCmdEditorPaste},
                    {"Delete", kCmdEditorDelete},
                    {"-", kCmdMenuSeparator},
                    {"Select Image", kCmdSelectImage}});
  // It may still point to one of the menus deleted above.
  lastContextMenu_ = nullptr;
}

// popup returns at once and does not wait for a choice; the chosen command arrives later through
// Dispatch. The menu is noted first, so lastContextMenu_ is already right by then.
void MainWindow::ShowContextMenu(QMenu* menu, const QPoint& globalPos) {
  lastContextMenu_ = menu;
  menu->popup(globalPos);
}

// Ctrl+F and F3 both lead to Find. Ctrl+G, Ctrl+T and Ctrl+U reach commands that none of the menus
// built here list.
void MainWindow::BuildAcceleratorTable() {
  const std::initializer_list<table::ShortcutSpec> keys = {
      {QKeySequence(Qt::CTRL | Qt::Key_F), kCmdFind},
      {QKeySequence(Qt::CTRL | Qt::Key_G), kCmdGoToRow},
      {QKeySequence(Qt::CTRL | Qt::Key_N), kCmdNew},
      {QKeySequence(Qt::CTRL | Qt::Key_O), kCmdOpen},
      {QKeySequence(Qt::CTRL | Qt::Key_R), kCmdEditRecord},
      {QKeySequence(Qt::CTRL | Qt::Key_S), kCmdSave},
      {QKeySequence(Qt::CTRL | Qt::Key_T), kCmdRedraw},
      {QKeySequence(Qt::CTRL | Qt::Key_U), kCmdUnmarkRow},
      {QKeySequence(Qt::CTRL | Qt::Key_W), kCmdSetColumnWidths},
      {QKeySequence(Qt::Key_F1), kCmdAbout},
      {QKeySequence(Qt::Key_F3), kCmdFind},
  };
  table::AddShortcuts(this, keys, [this](int command) { Dispatch(command); });
}

// Needs CreateMainMenu to have run, because the actions are used without a null test. Any setting
// other than 0 shows as checked.
void MainWindow::SetMenus() {
  Action(kCmdTrueImageSize)->setChecked(state_.settings.TrueImageSize != 0);
  Action(kCmdCaseSensitive)->setChecked(state_.sort.CaseSensitive != 0);
}

QAction* MainWindow::Action(int command) const { return table::ActionFor(actions_, command); }

}  // namespace plankwright
