// Start-up, the file commands, and what Zellom's views do when the document changes hands.

#include <QTimer>

#include "core/document_lifecycle.h"
#include "grid/window_commands.h"
#include "main_window.h"

namespace zellom {

bool MainWindow::MonitorsFile() { return state_.settings.MonitorFile != 0; }

// An edit still open would go on over the new table with the old cell's text; it ends the way
// ESC ends it, while the old table is still there to take its original text back.
void MainWindow::ReleaseTable() {
  CancelEdit();
  ParkInPlaceEditor();  // also when the focus had left it
  liveHandle_ = 0;
  EditorWindow::ReleaseTable();
}

// ESC during an edit puts the original text back into the re-encoded table.
void MainWindow::TableReencoded(table::AnsiCodePage from) {
  originalText_ = table::ToUtf8(originalText_, from);
}

void MainWindow::StartUp() {
  StartUpSettings(state_.table, state_.sort, state_.settings, state_.undo, Caption().toStdString());
  StartUpDocument(StartFile(state_.settings.FileName));
  BindGridToTable();
  ManageFixedEditor();
  SetMenus();
  ResizeWindow();
  grid_->setFocus();
  // The status parts are laid out to their texts once the window is on screen; the columns
  // were already fitted when the grid was bound.
  QTimer::singleShot(0, this, [this] { RefreshCellStatus(); });
}

CommandResult MainWindow::OpenChosenFile() {
  CommandResult result;
  if (table::OpenExistingFile(*document_, state_.table, document_->rules, table::OpenOption::All))
    result.changed = table::kChangedTable;
  return result;
}

void MainWindow::OpenDroppedFile(const std::string& path) {
  Runner().Run({.refresh = kRefreshFixedEditor | kRefreshMenus | kRefreshLayout}, [&] {
    CommandResult result;
    if (table::OpenNamedFile(*document_, state_.table, document_->rules, path))
      result.changed = table::kChangedTable;
    return result;
  });
}

bool MainWindow::SaveFileAs() {
  return table::SaveFileAs(*document_, state_.table, document_->rules);
}

CommandResult MainWindow::ReloadCommand() {
  if (!table::ConfirmDiscard(*document_, state_.table, document_->rules, table::kSaveBeforeLoad))
    return {};
  // A stopped load changed nothing, not even whether the table has changes.
  if (!table::ReloadFile(*document_, state_.table, document_->rules)) return {};
  CommandResult result =
      CommandResult::Refreshing(kRefreshFixedEditor | kRefreshLayout | kRefreshMenus);
  result.changed = table::kChangedTable;
  return result;
}

void MainWindow::CheckFileChangeNow() {
  if (CheckFileNow()) SyncEditorsWithCell();
}

}  // namespace zellom
