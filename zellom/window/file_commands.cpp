// Start-up, the file commands, and what Zellom's views do when the document changes hands.

#include "core/document_lifecycle.h"
#include "core/file_delimiters.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/first_paint.h"
#include "grid/widgets/window_commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom/window/main_window.h"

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

// The new table is on screen before its columns are fitted: the fit of a long table runs on
// another thread while the window paints it.
void MainWindow::TableReplaced() {
  // Another table, or the same one read again, shows every row.
  filterBar_->Clear();
  filterBar_->ShowColumns(state_.table);
  EditorWindow::TableReplaced();
  FitGridColumns();
}

// ESC during an edit puts the original text back into the re-encoded table.
void MainWindow::TableReencoded(table::AnsiCodePage from) {
  originalText_ = table::ToUtf8(originalText_, from);
}

void MainWindow::StartUp() {
  StartUpSettings(state_.table, state_.sort, state_.settings, state_.undo, Caption().toStdString());
  StartUpDocument(StartFile(state_.settings.FileName));
  BindGridToTable();
  ShowRestoredSort();
  ManageFixedEditor();
  SetMenus();
  ResizeWindow();
  grid_->setFocus();
  // Once the rows are on screen, the columns are fitted and the status parts laid out to their
  // texts.
  table::AfterFirstPaint(*grid_->viewport(), [this] {
    FitGridColumns();
    RefreshCellStatus();
  });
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

CommandResult MainWindow::ReopenWithDelimiterCommand() {
  // The sample comes from no file: there is nothing to read again.
  if (state_.table.FileName.empty()) return CommandResult::Refused();
  const std::optional<char> delimiter = table::ChooseReopenDelimiter(ui_, this);
  if (!delimiter) return {};
  if (!table::ReopenWithDelimiter(*document_, state_.table, document_->rules, *delimiter))
    return {};
  CommandResult result =
      CommandResult::Refreshing(kRefreshFixedEditor | kRefreshLayout | kRefreshMenus);
  result.changed = table::kChangedTable;
  return result;
}

std::optional<char> MainWindow::RememberedDelimiter(const std::string& fileName) {
  return table::RememberedDelimiter(state_.settings.FileDelimiters, fileName);
}

void MainWindow::RememberDelimiter(const std::string& fileName, char delimiter) {
  table::RememberDelimiter(state_.settings.FileDelimiters, fileName, delimiter);
}

void MainWindow::CheckFileChangeNow() {
  if (CheckFileNow()) SyncEditorsWithCell();
}

}  // namespace zellom
