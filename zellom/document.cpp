// The life of the open document: start-up, open, save as, reload, and the outside-change check.

#include <QFileInfo>
#include <QTimer>

#include "commands.h"
#include "core/directory_entry.h"
#include "core/program_folder.h"
#include "core/sample_data.h"
#include "grid/dialog_helpers.h"
#include "main_window.h"

namespace zellom {

void MainWindow::StartUp() {
  table::EnsureFolder(paths_.programFolder + "data");
  (void)table::Settings(table::SettingsMode::Get, table::Variant::Zellom, paths_.settingsFile, settings_);
  PlaceFromSettings();
  table_.FileName = settings_.FileName;
  if (table::IsExistingFile(table_.FileName)) {
    LoadNamedFile();
  } else {
    FillSample();
  }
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

// An edit still open would go on over the new table with the old cell's text; it ends the way
// ESC ends it, while the old table is still there to take its original text back.
void MainWindow::ReleaseTableForLoad() {
  CancelEdit();
  ParkInPlaceEditor();  // also when the focus had left it
  liveHandle_ = 0;
  grid_->ReleaseTable();
}

void MainWindow::LoadNamedFile() {
  fileCheck_.stop();
  const table::FileResult loaded = table::LoadFile(table_);
  if (!loaded.ok) ShowFileError(loaded.error);
  SetTitleForFile();
  StartFileCheckIfMonitoring();
}

void MainWindow::SetTitleForFile() {
  setWindowTitle(Caption() + QStringLiteral("     ") + QString::fromStdString(table_.FileName));
}

void MainWindow::StartFileCheckIfMonitoring() {
  if (settings_.MonitorFile != 0) {
    fileCheck_.start();
  } else {
    fileCheck_.stop();
  }
}

void MainWindow::FillSample() {
  table::FillSampleData(table_, table::FindWordList(paths_.programFolder, paths_.dataFolder.empty()
                                                                              ? table::ExecutableFolder()
                                                                              : paths_.dataFolder));
}

void MainWindow::ShowFileError(const std::string& error) {
  ui_.ShowMessage(this, {QString::fromStdString(error), QStringLiteral("File Error"),
                         table::kOk | table::kIconExclamation, std::nullopt});
}

table::MessageAnswer MainWindow::AskSaveChanges() {
  return table::CenteredMessageBox(ui_, this, QStringLiteral("File has changed. Save changes?"),
                                   table::kYesNoCancel | table::kIconQuestion | table::kTaskModal,
                                   QStringLiteral("Save File"));
}

bool MainWindow::SaveCurrentFile() {
  const table::FileResult saved = table::SaveFile(table_);
  if (!saved.ok) ShowFileError(saved.error);
  return saved.ok;
}

bool MainWindow::SaveFileAs() {
  table::FileDialogRequest request;
  request.caption = QStringLiteral("Save File As");
  request.filter = QStringLiteral("CSV/PSV (*.csv *.psv)");
  request.initialFile = QString::fromStdString(table_.FileName);
  request.initialFolder = QFileInfo(request.initialFile).absolutePath();
  request.defaultSuffix = request.initialFile.right(3);
  const auto chosen = ui_.SaveFileDialog(this, request);
  if (!chosen) return false;
  table_.FileName = chosen->toStdString();
  SetTitleForFile();
  return SaveCurrentFile();
}

bool MainWindow::SelectFile() {
  table::FileDialogRequest request;
  request.filter = QStringLiteral("Data Files (csv/psv/tsv) (*.csv *.psv *.tsv)");
  request.initialFile = QString::fromStdString(table_.FileName);
  request.initialFolder = table::IsExistingFile(table_.FileName)
                              ? QFileInfo(request.initialFile).absolutePath()
                              : QString::fromStdString(paths_.programFolder + "data");
  const auto chosen = ui_.OpenFileDialog(this, request);
  if (!chosen) return false;
  if (table_.Dirty != 0) {
    switch (AskSaveChanges()) {
      case table::MessageAnswer::Yes:
        // A failed save keeps the edits and the old file name.
        if (!SaveCurrentFile()) return false;
        break;
      case table::MessageAnswer::No:
        break;
      default:
        return false;
    }
  }
  table_.FileName = chosen->toStdString();
  return true;
}

bool MainWindow::OpenExistingFile(const std::string& option) {
  if (option == "all" && !SelectFile()) return false;
  if (!table::IsExistingFile(table_.FileName)) return false;
  ReleaseTableForLoad();
  LoadNamedFile();
  BindGridToTable();
  // A new table starts unsorted: the old sort's columns mean nothing here.
  sort_.Spec.clear();
  grid_->ClearHeaderSortImages();
  RefreshCellStatus();
  table::MarkClean(table_);
  grid_->setFocus();
  return true;
}

void MainWindow::ReloadFile() {
  if (table::IsExistingFile(table_.FileName)) {
    OpenExistingFile("noselect");
    return;
  }
  ReleaseTableForLoad();
  fileCheck_.stop();
  FillSample();
  // The file may come back: the outside-change check waits for it.
  StartFileCheckIfMonitoring();
  BindGridToTable();
  sort_.Spec.clear();
  RefreshCellStatus();
  setWindowTitle(Caption());
  grid_->setFocus();
}

void MainWindow::ReloadCommand() {
  if (table_.Dirty != 0) {
    switch (AskSaveChanges()) {
      case table::MessageAnswer::Yes:
        if (!SaveCurrentFile()) return;
        break;
      case table::MessageAnswer::No:
        break;
      default:
        return;
    }
  }
  ReloadFile();
  ManageFixedEditor();
  ResizeWindow();
  SetMenus();
  table::MarkClean(table_);
}

void MainWindow::CheckFileChange() {
  if (!table::IsExistingFile(table_.FileName)) return;
  const table::DirectoryEntry now = table::ReadDirectoryEntry(table_.FileName);
  if (now.modifiedNs == table_.FileStamp.modifiedNs && now.size == table_.FileStamp.size) return;
  fileCheck_.stop();
  const table::MessageAnswer answer =
      ui_.ShowMessage(nullptr, {QStringLiteral("File has changed. Reload?"), QStringLiteral("File Changed"),
                                table::kYesNo | table::kIconExclamation | table::kTaskModal, std::nullopt});
  if (answer == table::MessageAnswer::Yes) ReloadFile();
  // The same change is reported once.
  table_.FileStamp = now;
  fileCheck_.start();
  SyncEditorsWithCell();
}

}  // namespace zellom
