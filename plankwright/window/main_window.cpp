#include "plankwright/window/main_window.h"

#include <QCloseEvent>
#include <algorithm>

#include "core/program_folder.h"
#include "grid/rules/column_shape.h"
#include "grid/rules/column_widths.h"
#include "grid/rules/status_line.h"
#include "grid/widgets/column_fit.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/find_window.h"
#include "grid/widgets/local_help.h"
#include "grid/widgets/window_placement.h"
#include "plankwright/rules/commands.h"
#include "plankwright/window/window_texts.h"

namespace plankwright {
namespace {

constexpr int kStatusHeight = 23;

}  // namespace

MainWindow::MainWindow(table::UiServices& ui, table::ProgramPaths paths, std::string startFile,
                       QWidget* parent)
    : EditorWindow(ui, std::move(paths), std::move(startFile), table::Variant::Plankwright,
                   QString::fromUtf8(window_texts::kStartCaption), parent) {
  menuBar_ = new QMenuBar(this);
  CreateFilterBar();
  ConnectGridInput();
  BuildAcceleratorTable();
  StartUp();
}

MainWindow::~MainWindow() {
  // The journal lets go of the table while the table is still there.
  document_.reset();
}

void MainWindow::ResizeWindow() {
  const int w = width();
  const int h = height();
  const int menuHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, w, menuHeight);
  const int filterHeight = filterBar_->isHidden() ? 0 : filterBar_->sizeHint().height();
  filterBar_->setGeometry(0, menuHeight, w, filterHeight);
  const int top = menuHeight + filterHeight;
  grid_->setGeometry(0, top, w, std::max(0, h - kStatusHeight - top));
  LayoutStatusLine(kStatusHeight);
}

void MainWindow::BindGridToTable() {
  table::ResetRowOrder(state_.table);
  ClearFilterForNewTable();
  ClampCurrentRow(state_.table);
  // A column right-clicked before names nothing in this table.
  state_.ContextColumn = 0;
  BuildContextMenus();
  ApplyGridFontSetting();
  // Every column starts at the default width; the widths text is applied afterwards.
  grid_->BindTable(&state_.table, std::vector<int>(static_cast<size_t>(state_.table.ColCount),
                                                   table::kDefaultColumnWidth));
  // Typed at the first sort: a large table shows without waiting for a pass over every cell.
  state_.sort.Types.clear();
  state_.sort.TypesStale = true;
}

void MainWindow::ApplyColumnWidths() {
  std::vector<int> widths = table::PlankwrightColumnWidths(state_.ColWidths, state_.table.ColCount);
  // A column the text has no width for (one added since, or a text cut short) is fitted: a
  // width of 0 would hide it, and the next capture would store that.
  if (std::find(widths.begin(), widths.end(), 0) != widths.end()) {
    const std::vector<int> fitted =
        table::FitColumnWidths(state_.table, grid_->font(), grid_->HeaderWidget()->font());
    for (size_t i = 0; i < widths.size() && i < fitted.size(); ++i) {
      if (widths[i] == 0) widths[i] = fitted[i];
    }
  }
  grid_->SetColumnWidths(widths);
}

void MainWindow::FitColumnWidths() {
  grid_->FitColumnWidths();
  CaptureColumnWidths();
}

void MainWindow::CaptureColumnWidths() {
  state_.ColWidths = table::ColumnWidthsText(grid_->ColumnWidths());
}

void MainWindow::RefreshCellStatus() {
  const table::Table& t = state_.table;
  statusParts_[0]->setText(Shown(table::RowPositionStatus(t)));
  statusParts_[2]->setText(Shown(table::SortDescription(t, state_.sort.Spec)));
  LayoutStatusParts();
}

void MainWindow::ShowInvalidDates(const table::SortReport& report) {
  table::ShowSortOutOfMemory(ui_, report);
  table::ShowInvalidDates(ui_, report, state_.table.CodePage);
}

void MainWindow::DisplayLocalHelp() {
  static const char* const kLines[] = {
      "  Plankwright  v1.4",
      "  ---",
      "  F2, Ctrl-E, Dbl-Click and ENTER initiate editing at default location",
      "  Ctrl-R open Edit Record dialog",
      "  ENTER may alternately be used for navigation",
      "  ---",
      "  ENTER ends editing",
      "  ESC, Ctrl-K, click outside cell, CancelEdit (Toolbar) cancel editing",
      "  ---",
      "  F1    ...  Help",
      "  F2    ...  Enter Edit Mode",
      "  F3    ...  Find Dialog",
      "  Ctrl-D ...  Toggle ENTER behavior",
      "  Ctrl-E ...  Enter Edit Mode",
      "  Ctrl-F ...  Find & Replace Dialog",
      "  Ctrl-G ...  GoTo Row",
      "  Ctrl-O ...  Open File",
      "  Ctrl-R ...  Open Edit Record Dialog",
      "  Ctrl-S ...  Save",
      "  Ctrl-Shift-F ...  Filter Rows",
      "  Ctrl-Shift-S ...  Save As",
      "  Ctrl-Shift-T ...  Font",
      "  Ctrl-W ...  Resize Columns to Fit Content",
      "  Ctrl-Y, Ctrl-Shift-Z ...  Redo",
      "  Ctrl-Z ...  Undo",
  };
  ShowLocalHelp(kLines, 380);
}

void MainWindow::ChooseFont() {
  if (!table::ChooseGridFontSetting(ui_, this, grid_->font(), state_.settings)) return;
  ApplyGridFontSetting();
  FitColumnWidths();
}

void MainWindow::StoreSettings() {
  // A window closed once has written its settings.
  if (settingsSaved_) return;
  state_.settings.CurrentRow = state_.table.CurrentRow;
  // The open file is entry 0, with what it shows; the sample, under no name, leaves the list as
  // it is. "SortOrder" names entry 0's sort, as it did before each entry kept its own.
  const FileView shown = ShownView();
  grid_->ReleaseTable();
  if (!state_.table.FileName.empty()) {
    AddFileName(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.settings.RD,
                state_.table.FileName, shown.colWidths, shown.sortOrder);
    state_.settings.SortOrder = shown.sortOrder;
  } else {
    state_.settings.SortOrder =
        StoredFileView(state_.settings.RF, state_.settings.RW, state_.settings.RS,
                       state_.settings.SortOrder, state_.settings.RF[0])
            .sortOrder;
  }
  state_.settings.CaseSensitive = state_.sort.CaseSensitive;
  table::SaveSettingsWithPlacement(*this, table::Variant::Plankwright, paths_.settingsFile,
                                   state_.settings, "plankwright");
  settingsSaved_ = true;
}

}  // namespace plankwright
