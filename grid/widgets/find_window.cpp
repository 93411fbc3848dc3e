/*
 * Ties the find dialog to a program's window: the host turns searches and replaces into window
 * commands, and the free functions find the dialog among the window's direct children, so the open
 * dialog needs no variable of its own. RunFindDialog blocks until the dialog closes;
 * CloseFindDialog ends that wait by rejecting it.
 */
#include "grid/widgets/find_window.h"

#include "grid/rules/window_texts.h"

namespace table {

void WindowFindHost::SearchRunning(bool running) {
  if (running) {
    // The hold lives exactly as long as the search, so each start needs its matching end.
    held_.emplace(fileCheck_.Held());
  } else {
    held_.reset();
  }
}

void WindowFindHost::RunAction(const std::function<CommandResult()>& action) {
  // A replace is one step, whatever it changed.
  commands_.Run({.undoName = "Replace"}, action);
}

WorkRunner WindowFindHost::LongWork(std::chrono::milliseconds) {
  return commands_.LongWork(window_texts::kSearchingWork);
}

FindDialog* OpenFindDialog(const QWidget& window) {
  return window.findChild<FindDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

bool RaiseOpenFindDialog(const QWidget& window) {
  FindDialog* open = OpenFindDialog(window);
  if (open == nullptr) return false;
  open->activateWindow();
  open->raise();
  return true;
}

void CloseFindDialog(const QWidget& window) {
  if (FindDialog* open = OpenFindDialog(window)) open->reject();
}

void RunFindDialog(Variant variant, UiServices& ui, FindHost& host, FindTexts texts,
                   QWidget& window, QWidget& grid) {
  FindDialog::ShowFindDialog(variant, ui, host, texts, &window);
  window.activateWindow();
  grid.setFocus();
}

}  // namespace table
