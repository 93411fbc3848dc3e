// Start-up and Plankwright's file commands with their save questions, the recent files, and
// what its views do when the document (core/document_lifecycle.h) changes hands.

#include <QDropEvent>
#include <QEvent>
#include <QTimer>

#include "core/document_lifecycle.h"
#include "core/file_bytes.h"
#include "core/program_folder.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/file_drop.h"
#include "grid/widgets/window_commands.h"
#include "grid/widgets/window_document_host.h"
#include "grid/widgets/window_placement.h"
#include "plankwright/rules/commands.h"
#include "plankwright/rules/file_transactions.h"
#include "plankwright/rules/new_file.h"
#include "plankwright/rules/recent_files.h"
#include "plankwright/window/main_window.h"
#include "plankwright/window/window_texts.h"

namespace plankwright {
namespace {

// Before New and Open: Yes saves under the file's name, Cancel stops the command.
constexpr table::SaveQuestion kSaveBeforeNewOrOpen{window_texts::kOpenFileCaption, false, true};

}  // namespace

// Save As names the file first in the recent list before it is written, with the widths and the
// sort shown, which now belong to it.
void MainWindow::NamedForSave(const std::string& fileName) {
  const FileView shown = ShownView();
  AddFileName(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.settings.RD,
              fileName, shown.colWidths, shown.sortOrder);
  CreateRecentMenu();
}

void MainWindow::StartUp() {
  state_.settings.RF.fill({});
  state_.settings.RW.fill({});
  StartUpSettings(state_.table, state_.sort, state_.settings, state_.undo, window_texts::kCaption);
  state_.sort.CaseSensitive = state_.settings.CaseSensitive != 0 ? 1 : 0;
  state_.table.CurrentRow = state_.settings.CurrentRow;
  CreateMainMenu();
  // A file named on the command line stands in for the most recent one, with the widths and
  // the sort its own entry kept, if it has one.
  const std::string startFile = StartFile(state_.settings.RF[0]);
  FileView view = StoredFileView(state_.settings.RF, state_.settings.RW, state_.settings.RS,
                                 state_.settings.SortOrder, startFile);
  state_.ColWidths = view.colWidths;
  StartUpDocument(startFile);
  // A file named on the command line goes first in the recent list, so that closing keeps
  // the most recent one as the second entry instead of writing over it.
  if (startFile != state_.settings.RF[0]) {
    AddFileName(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.settings.RD,
                startFile, state_.ColWidths, view.sortOrder);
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
  fileCheck_.Start();
  BindGridToTable();
  // Changes restored from the journal come with the sort they were made in, which wins over
  // the one the recent entry kept.
  if (!ShowRestoredSort() && !view.sortOrder.empty()) {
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
      FreeNewFileName(paths_.NewFileFolder(), NewFileExtension(state_.table.FileName));
  const table::FileResult made =
      name.empty() ? table::FileResult::Failed(
                         table::FileError(table::messages::kCannotWrite,
                                          paths_.NewFileFolder() + "files/default", "no free name"))
                   : CreateEmptyFile(name);
  if (!made.ok) {
    document_->ShowError(made.error, table::document_texts::kFileErrorCaption);
    return;
  }
  KeepShownView();
  const bool loaded = OpenNewFile(
      state_, name,
      [this] {
        return table::OpenExistingFile(*document_, state_.table, document_->rules,
                                       table::OpenOption::NoSelect);
      },
      [this] { ApplyWidthsAfterLoad(); });
  if (!loaded) return;
  ResizeWindow();
  SetMenus();
  CreateRecentMenu();
}

void MainWindow::OpenCommand() {
  if (!table::ConfirmDiscard(*document_, state_.table, document_->rules, kSaveBeforeNewOrOpen))
    return;
  OpenReplacingTable([this] {
    return table::OpenExistingFile(*document_, state_.table, document_->rules,
                                   table::OpenOption::All);
  });
}

void MainWindow::OpenReplacingTable(const LoadStep& load) {
  // A cancelled dialog (or a refused choice) changes nothing: the edits stay marked and the
  // recent list stays as it was.
  KeepShownView();
  if (!OpenReplacing(state_, load, [this] { ApplyWidthsAfterLoad(); })) return;
  CreateRecentMenu();
  ResizeWindow();
  SetMenus();
}

void MainWindow::OpenDroppedFile(const std::string& path) {
  Runner().Run({}, [this, &path] {
    OpenReplacingTable([this, &path] {
      return table::OpenNamedFile(*document_, state_.table, document_->rules, path);
    });
    CommandResult opened;
    opened.changed = table::kChangedTable;  // when it loaded
    return opened;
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

CommandResult MainWindow::ReopenWithDelimiterCommand() {
  // The sample comes from no file: there is nothing to read again.
  if (state_.table.FileName.empty()) return CommandResult::Refused();
  const std::optional<char> delimiter = table::ChooseReopenDelimiter(ui_, this);
  if (!delimiter) return {};
  OpenReplacingTable([this, delimiter] {
    return table::ReopenWithDelimiter(*document_, state_.table, document_->rules, *delimiter);
  });
  CommandResult reopened;
  reopened.changed = table::kChangedTable;  // when it loaded
  return reopened;
}

std::optional<char> MainWindow::RememberedDelimiter(const std::string& fileName) {
  return EntryDelimiter(state_.settings.RF, state_.settings.RD, fileName);
}

void MainWindow::RememberDelimiter(const std::string& fileName, char delimiter) {
  KeepEntryDelimiter(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.settings.RD,
                     fileName, delimiter);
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
  // Changes restored from the journal come with the sort they were made in, which wins over
  // the one kept for the file.
  if (!TakeRestoredSortShown()) {
    if (sortOfFile) {
      table::ParseSortOrderSetting(state_.sort, *sortOfFile, state_.table.ColCount);
    }
    ShowInvalidDates(table::ReSort(state_.table, state_.sort, table::Variant::Plankwright, *grid_));
  }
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
  table::SaveSortSpec(state_.sort);
  table::UnSort(state_.table, state_.sort, *grid_);
  // A load the user stops leaves the table, its name and the list as they were.
  const bool loaded = OpenRecentFile(state_, index, [this, &name](const FileView& view) {
    CreateRecentMenu();
    // The entry of a file that is gone keeps what it had, for when the file is back.
    const bool gone = !table::ReadDirectoryEntry(name).exists;
    state_.ColWidths = gone ? std::string() : view.colWidths;
    if (!ReloadAndReSort(gone ? std::string() : view.sortOrder)) return false;
    if (gone) ShowSampleForMissingFile(name);
    return true;
  });
  if (!loaded) CreateRecentMenu();
}

void MainWindow::ClearRecent() {
  const FileView shown = ShownView();
  ClearRecentFiles(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.settings.RD,
                   state_.table.FileName, shown.colWidths, shown.sortOrder);
  CreateRecentMenu();
}

void MainWindow::CheckFileChangeNow() {
  // A reload keeps the widths the user sees now.
  if (grid_->BoundTable() != nullptr) CaptureColumnWidths();
  if (CheckFileNow()) {
    ApplyColumnWidths();
    RefreshCellStatus();
  }
}

}  // namespace plankwright
