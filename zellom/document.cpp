// Start-up and the window's side of the document's life: its boxes, dialogs, title, file
// watch and views, for the shared lifecycle in core/document.h.

#include <QTimer>

#include "core/program_folder.h"
#include "grid/dialog_helpers.h"
#include "main_window.h"

namespace zellom {
namespace {

table::DocumentRules ZellomDocumentRules(const ProgramPaths& paths) {
  table::DocumentRules rules;
  rules.caption = MainWindow::Caption().toStdString();
  rules.programFolder = paths.programFolder;
  rules.wordListFolder = paths.dataFolder.empty() ? table::ExecutableFolder() : paths.dataFolder;
  // A .tsv name can still be typed.
  rules.saveAsFilter = "CSV/PSV (*.csv *.psv)";
  return rules;
}

}  // namespace

void MainWindow::StartUp() {
  documentRules_ = ZellomDocumentRules(paths_);
  (void)table::Settings("get", table::Variant::Zellom, paths_.settingsFile, settings_);
  PlaceFromSettings();
  table::StartUpDocument(*this, table_, documentRules_, settings_.FileName);
  BindGridToTable();
  ManageFixedEditor();
  SetMenus();
  ResizeWindow();
  grid_->setFocus();
  // Once the window is on screen: fit the columns when no widths were stored.
  QTimer::singleShot(0, this, [this] {
    if (settings_.ColWidths.empty()) grid_->FitColumnWidths();
    RefreshCellStatus();
  });
}

bool MainWindow::OpenExistingFile(table::OpenOption option) {
  return table::OpenExistingFile(*this, table_, documentRules_, option);
}

bool MainWindow::SaveFileAs() { return table::SaveFileAs(*this, table_, documentRules_); }

void MainWindow::ReloadCommand() {
  if (!table::ConfirmDiscard(*this, table_, documentRules_, table::kSaveBeforeLoad)) return;
  table::ReloadFile(*this, table_, documentRules_);
  ManageFixedEditor();
  ResizeWindow();
  SetMenus();
  table::MarkClean(table_);
}

void MainWindow::CheckFileChange() {
  if (table::CheckFileChange(*this, table_, documentRules_)) SyncEditorsWithCell();
}

table::SaveAnswer MainWindow::AskSaveChanges(const std::string& text, const std::string& caption) {
  switch (table::CenteredMessageBox(ui_, this, QString::fromStdString(text),
                                    table::kYesNoCancel | table::kIconQuestion | table::kTaskModal,
                                    QString::fromStdString(caption))) {
    case table::MessageAnswer::Yes:
      return table::SaveAnswer::Yes;
    case table::MessageAnswer::No:
      return table::SaveAnswer::No;
    default:
      return table::SaveAnswer::Cancel;
  }
}

bool MainWindow::AskReload(const std::string& text, const std::string& caption) {
  // A plain box owned by no window, not the centred one of the save question.
  return ui_.ShowMessage(nullptr, {QString::fromStdString(text), QString::fromStdString(caption),
                                   table::kYesNo | table::kIconExclamation | table::kTaskModal,
                                   std::nullopt}) == table::MessageAnswer::Yes;
}

std::optional<std::string> MainWindow::ChooseFile(const table::FileChoice& choice) {
  table::FileDialogRequest request;
  request.caption = QString::fromStdString(choice.caption);
  request.filter = QString::fromStdString(choice.filter);
  request.initialFile = QString::fromStdString(choice.initialFile);
  request.initialFolder = QString::fromStdString(choice.initialFolder);
  request.defaultSuffix = QString::fromStdString(choice.defaultSuffix);
  const std::optional<QString> chosen = choice.kind == table::FileChoice::Kind::Save
                                            ? ui_.SaveFileDialog(this, request)
                                            : ui_.OpenFileDialog(this, request);
  if (!chosen) return std::nullopt;
  return chosen->toStdString();
}

void MainWindow::ShowError(const std::string& text, const std::string& caption) {
  ui_.ShowMessage(this, {QString::fromStdString(text), QString::fromStdString(caption),
                         table::kOk | table::kIconExclamation, std::nullopt});
}

void MainWindow::SetTitle(const std::string& title) {
  setWindowTitle(QString::fromStdString(title));
}

bool MainWindow::MonitorsFile() { return settings_.MonitorFile != 0; }

void MainWindow::StartFileWatch() { fileCheck_.start(); }

void MainWindow::StopFileWatch() { fileCheck_.stop(); }

// An edit still open would go on over the new table with the old cell's text; it ends the way
// ESC ends it, while the old table is still there to take its original text back.
void MainWindow::ReleaseTable() {
  CancelEdit();
  ParkInPlaceEditor();  // also when the focus had left it
  liveHandle_ = 0;
  grid_->ReleaseTable();
}

void MainWindow::TableReplaced() {
  BindGridToTable();
  // A new table starts unsorted: the old sort's columns mean nothing here.
  sort_.Spec.clear();
  grid_->ClearHeaderSortImages();
  RefreshCellStatus();
  grid_->setFocus();
}

}  // namespace zellom
