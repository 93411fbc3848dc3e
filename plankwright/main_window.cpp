#include "main_window.h"

#include <QCloseEvent>
#include <algorithm>

#include "commands.h"
#include "core/program_folder.h"
#include "grid/column_fit.h"
#include "grid/column_shape.h"
#include "grid/column_widths.h"
#include "grid/dialog_helpers.h"
#include "grid/find_window.h"
#include "grid/local_help.h"
#include "grid/status_line.h"
#include "grid/window_placement.h"
#include "window_texts.h"

namespace plankwright {
namespace {

QString FromBytes(const std::string& bytes, table::AnsiCodePage page) {
  return QString::fromStdString(table::ToUtf8(bytes, page));
}

// The status line's first two parts are at least 150 and 100 pixels wide; the third takes the
// rest.
constexpr int kStatusLeastWidths[2] = {150, 100};
constexpr int kStatusHeight = 23;

}  // namespace

ProgramPaths DefaultPaths() {
#ifdef PLANKWRIGHT_DATA_DIR
  return table::DefaultProgramPaths("plankwright", PLANKWRIGHT_DATA_DIR);
#else
  return table::DefaultProgramPaths("plankwright", "");
#endif
}

MainWindow::MainWindow(table::UiServices& ui, ProgramPaths paths, std::string startFile,
                       QWidget* parent)
    : QWidget(parent), ui_(ui), paths_(std::move(paths)), startFile_(std::move(startFile)) {
  setWindowTitle(QString::fromUtf8(window_texts::kStartCaption));
  setWindowIcon(QIcon(QStringLiteral(":/icons/logo.svg")));
  move(300, 100);
  resize(580, 800);

  menuBar_ = new QMenuBar(this);
  grid_ = new table::GridView(table::Variant::Plankwright, this);
  grid_->setObjectName(QStringLiteral("grid20000"));
  statusBar_ = table::CreateStatusBar(this, statusParts_);
  StartCommands();
  connect(grid_, &table::GridView::ColumnClicked, this,
          [this](int column, Qt::KeyboardModifiers modifiers) {
            HeaderClickSort(column, modifiers & Qt::ShiftModifier);
          });
  ConnectGridInput();
  connect(&fileCheck_, &QTimer::timeout, this, &MainWindow::CheckFileChange);
  fileCheck_.setInterval(1000);

  setAcceptDrops(true);
  BuildAcceleratorTable();
  StartUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::ResizeWindow() {
  const int w = width();
  const int h = height();
  const int menuHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, w, menuHeight);
  grid_->setGeometry(0, menuHeight, w, std::max(0, h - kStatusHeight - menuHeight));
  statusBar_->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
  LayoutStatusParts();
}

void MainWindow::LayoutStatusParts() {
  // A part is wider where its text needs it ("Row: 10,000,000 of 10,000,000"), so that no text
  // is cut.
  const int first = std::max(kStatusLeastWidths[0], statusParts_[0]->sizeHint().width());
  const int second = std::max(kStatusLeastWidths[1], statusParts_[1]->sizeHint().width());
  statusParts_[0]->setGeometry(0, 0, first, kStatusHeight);
  statusParts_[1]->setGeometry(first, 0, second, kStatusHeight);
  statusParts_[2]->setGeometry(first + second, 0, std::max(0, statusBar_->width() - first - second),
                               kStatusHeight);
  statusBar_->update();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeWindow();
}

void MainWindow::ApplyGridFont() {
  grid_->setFont(table::MakeGridFont({QString::fromStdString(state_.settings.FontName),
                                      state_.settings.FontSize, state_.settings.FontAttr}));
}

void MainWindow::BindGridToTable() {
  table::ResetRowOrder(state_.table);
  ClampCurrentRow(state_.table);
  // A column right-clicked before names nothing in this table.
  state_.ContextColumn = 0;
  BuildContextMenus();
  ApplyGridFont();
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

// Fits the columns and at once stores the result as text, so that state_.ColWidths matches what
// the grid shows.
void MainWindow::FitColumnWidths() {
  grid_->FitColumnWidths();
  CaptureColumnWidths();
}

void MainWindow::CaptureColumnWidths() {
  state_.ColWidths = table::ColumnWidthsText(grid_->ColumnWidths());
}

void MainWindow::RefreshCellStatus() {
  const table::Table& t = state_.table;
  statusParts_[0]->setText(FromBytes(table::RowPositionStatus(t), t.CodePage));
  statusParts_[2]->setText(FromBytes(table::SortDescription(t, state_.sort.Spec), t.CodePage));
  LayoutStatusParts();
}

// Parts count from 1 here and from 0 in the array: part 3 is statusParts_[2]. The caller must stay
// within 1 ... 3.
QString MainWindow::StatusText(int part) const { return statusParts_[part - 1]->text(); }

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
      "  Ctrl-S ...  Save As",
      "  Ctrl-W ...  Resize Columns to Fit Content",
  };
  QStringList lines;
  for (const char* line : kLines) lines << QString::fromUtf8(line);
  delete helpWindow_;
  helpWindow_ = table::ShowLocalHelp(this, lines, state_.settings, 380);
}

// A cancelled choice leaves font and widths alone. A new font changes how wide the texts are, so
// the columns are fitted again, which replaces widths set by hand.
void MainWindow::ChooseFont() {
  if (!table::ChooseGridFontSetting(ui_, this, grid_->font(), state_.settings)) return;
  ApplyGridFont();
  FitColumnWidths();
}

void MainWindow::SaveSettings() {
  fileCheck_.stop();
  state_.settings.CurrentRow = state_.table.CurrentRow;
  // The open file is entry 0, with what it shows; the sample, under no name, leaves the list as
  // it is. "SortOrder" names entry 0's sort, as it did before each entry kept its own.
  const FileView shown = ShownView();
  grid_->ReleaseTable();
  if (!state_.table.FileName.empty()) {
    AddFileName(state_.settings.RF, state_.settings.RW, state_.settings.RS, state_.table.FileName,
                shown.colWidths, shown.sortOrder);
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

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window closes only once the edits are safely written or dropped.
  if (!ConfirmClose()) {
    event->ignore();
    return;
  }
  // Comes after the question, so a refused close keeps the dialog open, and before SaveSettings
  // takes the table away from the grid.
  table::CloseFindDialog(*this);
  // A repeated close event must not save again: the grid has given up its table by then, and its
  // widths would replace the stored ones.
  if (!settingsSaved_) SaveSettings();
  event->accept();
}

}  // namespace plankwright
