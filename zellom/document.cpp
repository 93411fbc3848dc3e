// Start-up and the window's side of the document's life: its boxes, dialogs, title, file
// watch and views, as the host of the lifecycle in core/document.h.

#include "core/document.h"

#include <QDropEvent>
#include <QTimer>

#include "core/program_folder.h"
#include "grid/dialog_helpers.h"
#include "grid/file_drop.h"
#include "grid/window_commands.h"
#include "grid/window_document_host.h"
#include "main_window.h"

namespace zellom {
namespace {

table::DocumentRules ZellomDocumentRules(const ProgramPaths& paths) {
  table::DocumentRules rules;
  rules.caption = MainWindow::Caption().toStdString();
  rules.programFolder = paths.programFolder;
  rules.wordListFolder = paths.dataFolder.empty() ? table::ExecutableFolder() : paths.dataFolder;
  rules.saveAsFilter = table::document_texts::kSaveAsFilter;
  return rules;
}

}  // namespace

class MainWindow::WindowHost final : public table::WindowDocumentHost {
 public:
  explicit WindowHost(MainWindow& w)
      : table::WindowDocumentHost(w.ui_, w), rules(ZellomDocumentRules(w.paths_)), w_(w) {}

  bool MonitorsFile() override { return w_.state_.settings.MonitorFile != 0; }
  void StartFileWatch() override { w_.fileCheck_.start(); }
  void StopFileWatch() override { w_.fileCheck_.stop(); }

  // An edit still open would go on over the new table with the old cell's text; it ends the
  // way ESC ends it, while the old table is still there to take its original text back.
  void ReleaseTable() override {
    w_.CancelEdit();
    w_.ParkInPlaceEditor();  // also when the focus had left it
    w_.liveHandle_ = 0;
    // The undo record outlives the table ("loading another file does not clear it"), but not
    // the arenas its handles point into.
    (void)w_.state_.undo.TakeTexts(w_.state_.table.D);
    w_.grid_->ReleaseTable();
  }

  void TableReplaced() override {
    w_.BindGridToTable();
    // A new table starts unsorted: the old sort's columns mean nothing here.
    w_.state_.sort.Spec.clear();
    w_.grid_->ClearHeaderSortImages();
    w_.RefreshCellStatus();
    w_.grid_->setFocus();
  }

  // ESC during an edit puts the original text back into the re-encoded table. The undo
  // record's handles still point at the old bytes: as texts of its own, in the code page it
  // knows them in, it writes them back as the same characters.
  void TableReencoded(table::AnsiCodePage from) override {
    w_.originalText_ = table::ToUtf8(w_.originalText_, from);
    (void)w_.state_.undo.TakeTexts(w_.state_.table.D);
  }

  const table::DocumentRules rules;

 protected:
  // The sort part, the widest of the status line.
  QWidget* ProgressPlace() override { return w_.statusParts_[2]; }
  QTimer* FileWatchTimer() override { return &w_.fileCheck_; }

 private:
  MainWindow& w_;
};

void MainWindow::WindowHostDeleter::operator()(WindowHost* host) const { delete host; }

void MainWindow::StartUp() {
  document_.reset(new WindowHost(*this));
  document_->KeepJournal(paths_.programFolder + "recovery/", state_.table);
  document_->FollowSessionEnd(state_.table, document_->rules);
  document_->FollowEndSignals(state_.table, document_->rules);
  state_.sort.Runner = [this](const table::SortWork& work, int32_t rows) {
    document_->RunSort(work, rows);
  };
  table::EnsureFolder(paths_.programFolder + "data");
  if (const table::FileResult read = table::Settings(
          table::SettingsMode::Get, table::Variant::Zellom, paths_.settingsFile, state_.settings);
      !read.ok) {
    document_->ShowError(read.error, table::document_texts::kFileErrorCaption);
  }
  PlaceFromSettings();
  table::StartUpDocument(*document_, state_.table, document_->rules,
                         table::StartFileFor(*document_, startFile_, state_.settings.FileName));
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

bool MainWindow::TakeFileDrag(QDropEvent* event) {
  return table::TakeFileDrag(event, this,
                             [this](const std::string& file) { OpenDroppedFile(file); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakeFileDrag(event)) QWidget::dragEnterEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeFileDrag(event)) QWidget::dragMoveEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!TakeFileDrag(event)) QWidget::dropEvent(event);
}

void MainWindow::OpenDroppedFile(const std::string& path) {
  commands_->Run({.refresh = kRefreshFixedEditor | kRefreshMenus | kRefreshLayout}, [&] {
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

bool MainWindow::ConfirmClose() { return document_->ConfirmClose(state_.table, document_->rules); }

bool MainWindow::EndSession(bool mayAsk) {
  return document_->EndSession(state_.table, document_->rules, mayAsk);
}

table::JournalKeeper* MainWindow::Journal() { return document_->Journal(); }

void MainWindow::CheckFileChangeNow() {
  if (table::CheckFileChange(*document_, state_.table, document_->rules)) SyncEditorsWithCell();
}

}  // namespace zellom
