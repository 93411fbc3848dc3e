// The toolbar with its two drop-down menus, the accelerators, and the check states.

#include <QActionGroup>
#include <QIcon>
#include <QShortcut>

#include "commands.h"
#include "grid/menu_items.h"
#include "main_window.h"
#include "settings_commands.h"

namespace zellom {
namespace {

// One toolbar entry. CreateToolbar builds the icon path from image, so "xopen" becomes
// ":/icons/xopen.svg". It tests text first, so a separator's other fields are not read.
struct Button {
  const char* text;
  int command;
  const char* image;
  const char* tooltip;
};

// nullptr text: a separator.
const Button kButtons[] = {
    {"Open", kCmdOpen, "xopen", "Open Existing CSV/PSV File"},
    {"SaveAs", kCmdSaveAs, "xsave", "Save As New File Name"},
    {"Reload", kCmdReload, "xreload", "Reload File (Loses Edits)"},
    {nullptr, 0, nullptr, nullptr},
    {"Cut", kCmdCut, "xcut", "Cut: Copy, then Erase Content of Selected Cells"},
    {"Copy", kCmdCopy, "xcopy", "Copy: Copy Content of Select Cells"},
    {"Paste", kCmdPaste, "xpaste", "Paste: Paste Content at Current Cell"},
    {"Delete", kCmdDelete, "xdelete", "Delete: Erase Content of Selected Cells"},
    {nullptr, 0, nullptr, nullptr},
    {"Undo", kCmdUndo, "xundo", "Undo Last Cell Cut/Delete/Paste/Insert/Format"},
    {nullptr, 0, nullptr, nullptr},
    {"Search", kCmdSearch, "xsearch", "Open Search & Replace Dialog"},
    {"Visible", kCmdVisible, "xeyes", "Scroll to Ensure Current Cell Visibility"},
    {"UnSort", kCmdUnSort, "xnosort", "Restore to Original Order"},
    {"Cancel", kCmdCancelEdit, "xcanceledit", "Cancel Current Edit (Lose Changes)"},
    {nullptr, 0, nullptr, nullptr},
    {"InPlace", kCmdEditInPlace, "xinplace", "EditMode -> Edit Cell Contents in the Cell"},
    {"Fixed", kCmdEditFixed, "xfixed", "EditMode -> Edit Cell Contents in the Fixed Editor"},
    {"Dialog", kCmdEditDialog, "xdialog", "EditMode -> Edit Cell Contents in Edit Row Dialog"},
    {nullptr, 0, nullptr, nullptr},
    {"Font", kCmdFont, "xfont", "Select ListView Font"},
    {"Print", kCmdPrint, "xxprint", "Print All Selected Cells"},
    {"Settings", kCmdSummaryReport, "xsettings", "Display Summary Report"},
    {"Help", kCmdOnlineHelp, "xhelp", "Open Online Help Page"},
};

// One drop-down menu entry. A checkable item also needs an entry in MenuChecks, or SetMenus will
// not set its mark from the settings.
struct MenuItem {
  const char* text;  // nullptr: a separator
  int command;
  bool checkable;
};

const MenuItem kSettingsItems[] = {
    {"Set Focus Color", kCmdFocusColor, false},
    {"Set non-Focus Color", kCmdNonFocusColor, false},
    {"Set Edit Color", kCmdEditColor, false},
    {nullptr, 0, false},
    {"Sort Original Data", kCmdSortOriginalData, false},
    {nullptr, 0, false},
    {"Enable Colors", kCmdEnableColors, true},
    {"ENTER As Down Arrow", kCmdEnterDown, true},
    {"Monitor File Changes", kCmdMonitorFile, true},
    {"Fixed Editor Always Visible", kCmdFixedAlwaysVisible, true},
    {"Fixed Editor Above Grid", kCmdFixedAbove, true},
};

const MenuItem kHelpItems[] = {
    {"Local Help", kCmdLocalHelp, false},
    {nullptr, 0, false},
    {"Video Tutorial #1 - Introduction", kCmdTutorial1, false},
    {"Video Tutorial #2 - Cell Navigation", kCmdTutorial2, false},
    {"Video Tutorial #3 - Multi-Cell Editing", kCmdTutorial3, false},
    {"Video Tutorial #4 - Single Cell Editing", kCmdTutorial4, false},
};

}  // namespace

// Builds the menus first, because the Settings and Help buttons attach them, and then the buttons
// in table order. Has to run before SetMenus, which uses the actions stored here in actions_.
void MainWindow::CreateToolbar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("toolbar500"));
  toolbar_->setIconSize(QSize(24, 24));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->setMovable(false);
  // Small captions keep all the buttons on a 1000-pixel window.
  toolbar_->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; font-size: 8pt; }"));

  settingsMenu_ = new QMenu(this);
  helpMenu_ = new QMenu(this);
  // Takes the items by reference to the array, which keeps its length, so one lambda can loop over
  // both tables although their sizes differ.
  const auto fill = [this](QMenu* menu, const auto& items) {
    for (const MenuItem& item : items) {
      if (item.text == nullptr) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromUtf8(item.text));
      action->setCheckable(item.checkable);
      // The connection outlives this loop, so the lambda gets its own copy of the number.
      const int command = item.command;
      // Availability is asked once, when the action is made. SetMenus later changes the enabled
      // state of Undo alone.
      action->setEnabled(CommandAvailable(Commands(), command));
      connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
      // Holds one action per command. If a command stood in two tables, the later action would
      // replace the earlier one here and SetMenus would update only that one.
      actions_[command] = action;
    }
  };
  fill(settingsMenu_, kSettingsItems);
  fill(helpMenu_, kHelpItems);

  auto* editModes = new QActionGroup(this);
  // Checking one mode unchecks the others. A click on the mode already checked leaves it checked
  // but still triggers its command.
  editModes->setExclusive(true);
  for (const Button& b : kButtons) {
    if (b.text == nullptr) {
      toolbar_->addSeparator();
      continue;
    }
    auto* action =
        new QAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(b.image))),
                    QString::fromUtf8(b.text), this);
    action->setToolTip(QString::fromUtf8(b.tooltip));
    const int command = b.command;
    action->setEnabled(CommandAvailable(Commands(), command));
    connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
    actions_[command] = action;
    // Like MenuChecks, this relies on the edit-mode commands having consecutive numbers. The
    // actions must be checkable for SetMenus to show the current mode on them.
    if (command >= kCmdEditInPlace && command <= kCmdEditDialog) {
      action->setCheckable(true);
      editModes->addAction(action);
    }
    if (command == kCmdSummaryReport || command == kCmdOnlineHelp) {
      // The button part runs the command; the arrow shows the menu.
      auto* button = new QToolButton(toolbar_);
      // The button takes its text, icon, tooltip and enabled state from the action, and a click
      // triggers it. The entry in actions_ therefore controls this button as it does the plain
      // ones.
      button->setDefaultAction(action);
      button->setMenu(command == kCmdSummaryReport ? settingsMenu_ : helpMenu_);
      button->setPopupMode(QToolButton::MenuButtonPopup);
      button->setMinimumWidth(66);
      // A QToolButton made by hand starts out showing only its icon, so it is given the toolbar's
      // caption style here.
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setObjectName(command == kCmdSummaryReport ? QStringLiteral("settingsButton")
                                                         : QStringLiteral("helpButton"));
      toolbar_->addWidget(button);
    } else {
      // For a plain command the toolbar makes the button itself.
      toolbar_->addAction(action);
    }
  }
}

// Ties keys to command numbers and sends them through the same Dispatch as the menus and buttons.
// Several keys may share a command: Ctrl+E and F2 both begin an edit, Ctrl+F and F3 both search.
// Qt tells the main Return key from the keypad's Enter, so both are listed for kCmdOk.
void MainWindow::BuildAcceleratorTable() {
  const std::initializer_list<table::ShortcutSpec> keys = {
      {QKeySequence(Qt::CTRL | Qt::Key_D), kCmdEnterDown},
      {QKeySequence(Qt::CTRL | Qt::Key_E), kCmdBeginEdit},
      {QKeySequence(Qt::CTRL | Qt::Key_F), kCmdSearch},
      {QKeySequence(Qt::CTRL | Qt::Key_G), kCmdGoToCell},
      {QKeySequence(Qt::CTRL | Qt::Key_I), kCmdInPlaceEdit},
      {QKeySequence(Qt::CTRL | Qt::Key_K), kCmdKillEdit},
      {QKeySequence(Qt::CTRL | Qt::Key_O), kCmdOpen},
      {QKeySequence(Qt::CTRL | Qt::Key_P), kCmdPrint},
      {QKeySequence(Qt::CTRL | Qt::Key_R), kCmdEditRecord},
      {QKeySequence(Qt::CTRL | Qt::Key_S), kCmdSaveAs},
      {QKeySequence(Qt::CTRL | Qt::Key_T), kCmdFitColumnsToo},
      {QKeySequence(Qt::CTRL | Qt::Key_W), kCmdFitColumns},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), kCmdUndo},
      {QKeySequence(Qt::Key_F1), kCmdOnlineHelp},
      {QKeySequence(Qt::Key_F2), kCmdBeginEdit},
      {QKeySequence(Qt::Key_F3), kCmdSearch},
      // ENTER and ESC work at window level, as a dialog's OK and Cancel.
      {QKeySequence(Qt::Key_Return), kCmdOk},
      {QKeySequence(Qt::Key_Enter), kCmdOk},
      {QKeySequence(Qt::Key_Escape), kCmdCancel},
  };
  table::AddShortcuts(this, keys, [this](int command) { Dispatch(command); });
}

// Brings the check marks and the Undo button in line with the state, so it has to run after a
// command changes either. Qt flips a checkable action by itself when it is clicked; setting the
// mark from the settings makes them decide what is shown.
void MainWindow::SetMenus() {
  // setChecked emits toggled but not triggered, so updating a mark does not dispatch its command
  // again. CreateToolbar makes an action for each command that MenuChecks returns.
  for (const MenuCheck& check : MenuChecks(state_.settings))
    Action(check.command)->setChecked(check.checked);
  // Replaces the enabled state CreateToolbar gave Undo: the button is live only while the record
  // holds cells.
  Action(kCmdUndo)->setEnabled(!state_.undo.Empty());
}

QAction* MainWindow::Action(int command) const { return table::ActionFor(actions_, command); }

}  // namespace zellom
