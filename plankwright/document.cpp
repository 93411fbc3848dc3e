// Start-up and the window's side of the document's life: the file commands with their save
// questions, the recent files, and the views the shared lifecycle (core/document.h) asks for.

#include "core/document.h"

#include <QDropEvent>
#include <QEvent>
#include <QTimer>

#include "commands.h"
#include "core/file_bytes.h"
#include "core/program_folder.h"
#include "grid/dialog_helpers.h"
#include "grid/file_drop.h"
#include "grid/window_commands.h"
#include "grid/window_document_host.h"
#include "grid/window_placement.h"
#include "main_window.h"
#include "new_file.h"
#include "recent_files.h"
#include "window_texts.h"

namespace plankwright {
namespace {

table::DocumentRules PlankwrightDocumentRules(const ProgramPaths& paths) {
  table::DocumentRules rules;
  rules.caption = window_texts::kCaption;
  rules.programFolder = paths.programFolder;
  rules.wordListFolder = paths.dataFolder.empty() ? table::ExecutableFolder() : paths.dataFolder;
  rules.saveAsFilter = table::document_texts::kSaveAsFilter;
  return rules;
}

// Before New and Open: Yes saves under the file's name, Cancel stops the command.
constexpr table::SaveQuestion kSaveBeforeNewOrOpen{window_texts::kOpenFileCaption, false, true};

}  // namespace

class MainWindow::WindowHost final : public table::WindowDocumentHost {
 public:
  explicit WindowHost(MainWindow& w)
      : table::WindowDocumentHost(w.ui_, w), rules(PlankwrightDocumentRules(w.paths_)), w_(w) {}

  bool MonitorsFile() override { return true; }
  void StartFileWatch() override { w_.fileCheck_.start(); }
  void StopFileWatch() override { w_.fileCheck_.stop(); }

  void ReleaseTable() override { w_.grid_->ReleaseTable(); }

  void TableReplaced() override {
    w_.BindGridToTable();
    // A table opened anew starts unsorted; Reload and the recent entries sort it again.
    w_.state_.sort.Spec.clear();
    w_.grid_->ClearHeaderSortImages();
    w_.RefreshCellStatus();
    w_.grid_->setFocus();
  }

  // Save As names the file first in the recent list before it is written, with the widths and
  // the sort shown, which now belong to it.
  void NamedForSave(const std::string& fileName) override {
    const FileView shown = w_.ShownView();
    AddFileName(w_.state_.settings.RF, w_.state_.settings.RW, w_.state_.settings.RS, fileName,
                shown.colWidths, shown.sortOrder);
    w_.CreateRecentMenu();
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
  state_.settings.RF.fill({});
  state_.settings.RW.fill({});
  if (const table::FileResult read =
          table::Settings(table::SettingsMode::Get, table::Variant::Plankwright,
                          paths_.settingsFile, state_.settings);
      !read.ok) {
    document_->ShowError(read.error, table::document_texts::kFileErrorCaption);
  }
  const QRect placed = table::StoredWindowPlacement(state_.settings);
  move(placed.topLeft());
  resize(placed.size());
  state_.sort.CaseSensitive = state_.settings.CaseSensitive != 0 ? 1 : 0;
  state_.table.CurrentRow = state_.settings.CurrentRow;
  CreateMainMenu();
  // A file named on the command line stands in for the most recent one, with the widths and
  // the sort its own entry kept, if it has one.
  const std::string startFile = table::StartFileFor(*document_, startFile_, state_.settings.RF[0]);
  FileView view = StoredFileView(state_.settings.RF, state_.settings.RW, state_.settings.RS,
                                 state_.settings.SortOrder, startFile);
  state_.ColWidths = view.colWidths;
  table::StartUpDocument(*document_, state_.table, document_->rules, startFile);
  // A file named on the command line goes first in the recent list, so that closing keeps
  // the most recent one as the second entry instead of writing over it.
  if (startFile != state_.settings.RF[0]) {
    AddFileName(state_.settings.RF, state_.settings.RW, state_.settings.RS, startFile,
                state_.ColWidths, view.sortOrder);
    CreateRecentMenu();
  }
  if (!startFile.empty() && !table::IsExistingFile(startFile)) {
    ShowSampleForMissingFile(startFile);
    view = {};
  }
  if (table::IsExistingFile(state_.table.FileName)) {
    document_->SetTitle(table::DocumentTitle(document_->rules, state_.table));
  }
  // The watch runs always, also to notice a missing file coming back.
  fileCheck_.start();
  BindGridToTable();
  if (!view.sortOrder.empty()) {
    table::ParseSortOrderSetting(state_.sort, view.sortOrder, state_.table.ColCount);
    ShowInvalidDates(table::ReSort(state_.table, state_.sort, table::Variant::Plankwright, *grid_));
  }
  SetMenus();
  ResizeWindow();
  grid_->setFocus();
  // Widths are fitted once the rows are on screen: measuring a large table's columns takes a
  // while. A window that is never painted (started minimised) finishes after a second.
  startUpPending_ = true;
  grid_->viewport()->installEventFilter(this);
  QTimer::singleShot(1000, this, [this] { FinishStartUp(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (startUpPending_ && watched == grid_->viewport() && event->type() == QEvent::Paint) {
    grid_->viewport()->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] { FinishStartUp(); });
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::FinishStartUp() {
  if (!startUpPending_) return;
  startUpPending_ = false;
  if (grid_->BoundTable() == nullptr) return;
  ApplyWidthsAfterLoad();
  RefreshCellStatus();
  grid_->EnsureCellVisible(state_.table.CurrentRow, 0);
}

void MainWindow::ApplyWidthsAfterLoad() {
  if (state_.ColWidths.empty()) FitColumnWidths();
  ApplyColumnWidths();
}

void MainWindow::NewCommand() {
  if (!table::ConfirmDiscard(*document_, state_.table, document_->rules, kSaveBeforeNewOrOpen))
    return;
  const std::string name =
      FreeNewFileName(paths_.programFolder, NewFileExtension(state_.table.FileName));
  const table::FileResult made = name.empty()
                                     ? table::FileResult::Failed(table::FileError(
                                           table::messages::kCannotWrite,
                                           paths_.programFolder + "files/default", "no free name"))
                                     : CreateEmptyFile(name);
  if (!made.ok) {
    document_->ShowError(made.error, table::document_texts::kFileErrorCaption);
    return;
  }
  const std::string previousName = state_.table.FileName;
  KeepShownView();
  state_.table.FileName = name;
  if (!table::OpenExistingFile(*document_, state_.table, document_->rules,
                               table::OpenOption::NoSelect)) {
    state_.table.FileName = previousName;
    return;
  }
  ApplyWidthsAfterLoad();
  ResizeWindow();
  SetMenus();
  AddFileName(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.table.FileName,
              state_.ColWidths, "");
  CreateRecentMenu();
}

void MainWindow::OpenCommand() {
  if (!table::ConfirmDiscard(*document_, state_.table, document_->rules, kSaveBeforeNewOrOpen))
    return;
  OpenReplacing([this] {
    return table::OpenExistingFile(*document_, state_.table, document_->rules,
                                   table::OpenOption::All);
  });
}

void MainWindow::OpenReplacing(const std::function<bool()>& load) {
  // A cancelled dialog (or a refused choice) changes nothing: the edits stay marked and the
  // recent list stays as it was.
  KeepShownView();
  const std::string previousWidths = state_.ColWidths;
  state_.ColWidths.clear();
  if (!load()) {
    state_.ColWidths = previousWidths;
    return;
  }
  ApplyWidthsAfterLoad();
  AddFileName(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.table.FileName,
              state_.ColWidths, "");
  CreateRecentMenu();
  ResizeWindow();
  SetMenus();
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

bool MainWindow::TakeFileDrag(QDropEvent* event) {
  // A dropped file opens as a chosen one does, after the save question.
  return table::TakeFileDrag(event, this, [this](const std::string& file) {
    commands_->Run({}, [this, &file] {
      OpenReplacing([this, &file] {
        return table::OpenNamedFile(*document_, state_.table, document_->rules, file);
      });
      CommandResult opened;
      opened.changed = table::kChangedTable;  // when it loaded
      return opened;
    });
  });
}

void MainWindow::SaveCommand() {
  // A table with no file yet (the sample) is saved under a name the user chooses.
  if (state_.table.FileName.empty()) {
    SaveAsCommand();
    return;
  }
  (void)table::SaveCurrentFile(*document_, state_.table);
}

void MainWindow::SaveAsCommand() {
  (void)table::SaveFileAs(*document_, state_.table, document_->rules);
}

void MainWindow::ReloadCommand() {
  if (!table::ConfirmDiscard(*document_, state_.table, document_->rules, table::kSaveBeforeLoad))
    return;
  table::SaveSortSpec(state_.sort);
  table::UnSort(state_.table, state_.sort, *grid_);
  ReloadAndReSort();
}

bool MainWindow::ReloadAndReSort(const std::optional<std::string>& sortOfFile) {
  // The same file loaded again keeps the widths shown.
  if (!sortOfFile) CaptureColumnWidths();
  if (!table::ReloadFile(*document_, state_.table, document_->rules)) {
    // Stopped: the table that stays gets its sort back, and keeps its changes.
    const int32_t dirty = state_.table.Dirty;
    ShowInvalidDates(table::ReSort(state_.table, state_.sort, table::Variant::Plankwright, *grid_));
    state_.table.Dirty = dirty;
    RefreshCellStatus();
    return false;
  }
  ApplyColumnWidths();
  ResizeWindow();
  SetMenus();
  if (sortOfFile) {
    table::ParseSortOrderSetting(state_.sort, *sortOfFile, state_.table.ColCount);
  }
  ShowInvalidDates(table::ReSort(state_.table, state_.sort, table::Variant::Plankwright, *grid_));
  RefreshCellStatus();
  return true;
}

FileView MainWindow::ShownView() {
  if (grid_->BoundTable() != nullptr) CaptureColumnWidths();
  return {state_.ColWidths, table::BuildSortOrderSetting(state_.sort.Spec)};
}

void MainWindow::KeepShownView() {
  KeepFileView(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.table.FileName,
               ShownView());
}

void MainWindow::ShowSampleForMissingFile(const std::string& name) {
  document_->ShowError(table::CheckReadableFile(name).error,
                       table::document_texts::kFileErrorCaption);
  state_.table.FileName.clear();
  state_.ColWidths.clear();
  state_.sort.Spec.clear();
  document_->SetTitle(document_->rules.caption);
  if (grid_->BoundTable() == nullptr) return;
  grid_->ClearHeaderSortImages();
  FitColumnWidths();
  RefreshCellStatus();
}

void MainWindow::OpenRecent(size_t index) {
  if (index >= state_.settings.RF.size() || state_.settings.RF[index].empty()) return;
  if (!table::ConfirmDiscard(*document_, state_.table, document_->rules, table::kSaveBeforeLoad))
    return;
  const std::string name = state_.settings.RF[index];
  // A folder or a file that cannot be read is refused by name, and the table stays; a file
  // deleted since shows the sample.
  if (table::ReadDirectoryEntry(name).exists) {
    if (const table::FileResult readable = table::CheckReadableFile(name); !readable.ok) {
      document_->ShowError(readable.error, table::document_texts::kFileErrorCaption);
      return;
    }
  }
  // The file shown so far keeps its widths and sort in its entry; the entry opened brings its own.
  KeepShownView();
  const FileView view = StoredFileView(state_.settings.RF, state_.settings.RW, state_.settings.RS,
                                       state_.settings.SortOrder, name);
  table::SaveSortSpec(state_.sort);
  table::UnSort(state_.table, state_.sort, *grid_);
  // A load the user stops leaves the table, its name and the list as they were.
  const std::string previousName = state_.table.FileName;
  const std::string previousWidths = state_.ColWidths;
  const auto previousFiles = state_.settings.RF;
  const auto previousFileWidths = state_.settings.RW;
  const auto previousFileSorts = state_.settings.RS;
  state_.table.FileName = name;
  AddFileName(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.table.FileName,
              view.colWidths, view.sortOrder);
  CreateRecentMenu();
  // The entry of a file that is gone keeps what it had, for when the file is back.
  const bool gone = !table::ReadDirectoryEntry(name).exists;
  state_.ColWidths = gone ? std::string() : view.colWidths;
  if (ReloadAndReSort(gone ? std::string() : view.sortOrder)) {
    if (gone) ShowSampleForMissingFile(name);
    return;
  }
  state_.table.FileName = previousName;
  state_.ColWidths = previousWidths;
  state_.settings.RF = previousFiles;
  state_.settings.RW = previousFileWidths;
  state_.settings.RS = previousFileSorts;
  CreateRecentMenu();
}

void MainWindow::ClearRecent() {
  const FileView shown = ShownView();
  ClearRecentFiles(state_.settings.RF, state_.settings.RW, state_.settings.RS,
                   state_.table.FileName, shown.colWidths, shown.sortOrder);
  CreateRecentMenu();
}

bool MainWindow::ConfirmClose() { return document_->ConfirmClose(state_.table, document_->rules); }

bool MainWindow::EndSession(bool mayAsk) {
  return document_->EndSession(state_.table, document_->rules, mayAsk);
}

table::JournalKeeper* MainWindow::Journal() { return document_->Journal(); }

void MainWindow::CheckFileChangeNow() {
  // A reload keeps the widths the user sees now.
  if (grid_->BoundTable() != nullptr) CaptureColumnWidths();
  if (table::CheckFileChange(*document_, state_.table, document_->rules)) {
    ApplyColumnWidths();
    RefreshCellStatus();
  }
}

}  // namespace plankwright
