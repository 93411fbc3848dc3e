// Start-up and Plankwright's file commands with their save questions, the recent files, and
// what its views do when the document (core/document_lifecycle.h) changes hands.

#include <QDropEvent>
#include <QEvent>
#include <QTimer>

#include "commands.h"
#include "core/document_lifecycle.h"
#include "core/file_bytes.h"
#include "core/program_folder.h"
#include "file_transactions.h"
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

// Before New and Open: Yes saves under the file's name, Cancel stops the command.
constexpr table::SaveQuestion kSaveBeforeNewOrOpen{window_texts::kOpenFileCaption, false, true};

}  // namespace

void MainWindow::NamedForSave(const std::string& fileName) {
  AddFileName(state_.settings.RF, state_.settings.RW, fileName, state_.ColWidths);
  CreateRecentMenu();
}

void MainWindow::StartUp() {
  state_.settings.RF.fill({});
  state_.settings.RW.fill({});
  StartUpSettings(state_.table, state_.sort, state_.settings, window_texts::kCaption,
                  window_texts::kSaveAsFilter);
  state_.sort.CaseSensitive = state_.settings.CaseSensitive != 0 ? 1 : 0;
  state_.table.CurrentRow = state_.settings.CurrentRow;
  CreateMainMenu();
  // A file named on the command line stands in for the most recent one, with no widths known.
  const std::string startFile = StartFile(state_.settings.RF[0]);
  state_.ColWidths = startFile == state_.settings.RF[0] ? state_.settings.RW[0] : std::string();
  StartUpDocument(startFile);
  // A file named on the command line goes first in the recent list, so that closing keeps
  // the most recent one as the second entry instead of writing over it.
  if (startFile != state_.settings.RF[0]) {
    AddFileName(state_.settings.RF, state_.settings.RW, startFile, state_.ColWidths);
    CreateRecentMenu();
  }
  if (table::IsExistingFile(state_.table.FileName)) {
    document_->SetTitle(table::DocumentTitle(document_->rules, state_.table));
  }
  // The watch runs always, also to notice a missing file coming back.
  fileCheck_.Start();
  BindGridToTable();
  if (!state_.settings.SortOrder.empty()) {
    table::ParseSortOrderSetting(state_.sort, state_.settings.SortOrder, state_.table.ColCount);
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

void MainWindow::SaveCommand() { (void)table::SaveCurrentFile(*document_, state_.table); }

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

bool MainWindow::ReloadAndReSort() {
  // The table shown so far hands its widths on to the one loaded.
  CaptureColumnWidths();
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
  ShowInvalidDates(table::ReSort(state_.table, state_.sort, table::Variant::Plankwright, *grid_));
  RefreshCellStatus();
  return true;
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
  table::SaveSortSpec(state_.sort);
  table::UnSort(state_.table, state_.sort, *grid_);
  // A load the user stops leaves the table, its name and the list as they were.
  const bool loaded = OpenRecentFile(state_, index, [this] {
    CreateRecentMenu();
    return ReloadAndReSort();
  });
  if (!loaded) CreateRecentMenu();
}

void MainWindow::ClearRecent() {
  ClearRecentFiles(state_.settings.RF, state_.settings.RW, state_.table.FileName, state_.ColWidths);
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
