#include "zellom/window/main_window.h"

#include <QApplication>
#include <QCloseEvent>

#include "core/program_folder.h"
#include "grid/rules/column_widths.h"
#include "grid/rules/status_line.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/find_window.h"
#include "grid/widgets/grid_colors.h"
#include "grid/widgets/help_browser.h"
#include "grid/widgets/local_help.h"
#include "grid/widgets/window_placement.h"
#include "zellom/commands/clipboard_commands.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/settings_commands.h"
#include "zellom/commands/sort_commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom/window/command_table.h"

namespace zellom {

QString MainWindow::Caption() { return QString::fromUtf8(window_texts::kCaption); }

namespace {

// Text in scripts that need no shaping (Latin, digits, punctuation) is laid out without it:
// the line edit that edits a cell of up to CellLineEdit::kLongText characters lays its whole
// text out again at every keystroke, in both editors, and the long editor beyond lays out what
// it shows. Scripts that need shaping are shaped as before.
QFont EditorFont(QFont font) {
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

}  // namespace

MainWindow::MainWindow(table::UiServices& ui, table::ProgramPaths paths, std::string startFile,
                       QWidget* parent)
    : EditorWindow(ui, std::move(paths), std::move(startFile), table::Variant::Zellom, Caption(),
                   parent) {
  CreateToolbar();
  BuildFilterBar();
  fixedEditor_ = new table::CellLineEdit(this);
  fixedEditor_->setObjectName(QStringLiteral("editor20002"));
  fixedEditor_->setGeometry(10, 500, 50, 20);
  inPlaceEditor_ = new table::CellLineEdit(this);
  inPlaceEditor_->setObjectName(QStringLiteral("editor20001"));
  fixedEditor_->SetAccessibleName(QString::fromUtf8(window_texts::kFixedEditorName));
  inPlaceEditor_->SetAccessibleName(QString::fromUtf8(window_texts::kInPlaceEditorName));
  inPlaceEditor_->setGeometry(-1000, -1000, 500, 20);
  // Reached by the edit commands only: TAB goes from the grid to the fixed editor.
  inPlaceEditor_->SetFocusPolicy(Qt::ClickFocus);
  fixedEditor_->setFont(EditorFont(fixedEditor_->font()));
  grid_->SetEditorWidget(inPlaceEditor_);

  // A press on the header ends a running edit as a press on a cell does, before the header
  // sorts or resizes anything under the editor.
  connect(grid_, &table::GridView::HeaderPressed, this, [this] { CancelEdit(); });
  ConnectGridInput();
  BuildAcceleratorTable();
  StartUp();
}

void MainWindow::ManageFixedEditor() {
  fixedEditor_->setVisible(FixedEditorShown(state_.settings));
}

void MainWindow::ResizeWindow() {
  const int w = width();
  const int h = height();
  toolbar_->setGeometry(0, 0, w, std::min(60, toolbar_->sizeHint().height()));
  // The filter box, once shown, lies between the toolbar and what was under it.
  int top = 65;
  if (!filterBar_->isHidden()) {
    const int height = filterBar_->sizeHint().height();
    filterBar_->setGeometry(8, top, w - 17, height);
    top += height + 4;
  }
  if (FixedEditorShown(state_.settings)) {
    if (state_.settings.FixedAbove != 0) {
      fixedEditor_->setGeometry(8, top, w - 17, 25);
      grid_->setGeometry(10, top + 30, w - 20, h - top - 60);
    } else {
      fixedEditor_->setGeometry(8, h - 55, w - 17, 25);
      grid_->setGeometry(10, top, w - 20, h - top - 60);
    }
  } else {
    grid_->setGeometry(10, top, w - 20, h - top - 30);
  }
  LayoutStatusLine(24);
}

void MainWindow::ApplyGridFont() { inPlaceEditor_->setFont(EditorFont(ApplyGridFontSetting())); }

void MainWindow::ApplyColors() {
  for (int32_t* c :
       {&state_.settings.OnColor, &state_.settings.OffColor, &state_.settings.EditColor})
    *c &= 0xFFFFFF;
  grid_->SetColors(table::ColorFromSetting(state_.settings.OnColor),
                   table::ColorFromSetting(state_.settings.OffColor),
                   table::ColorFromSetting(state_.settings.EditColor),
                   state_.settings.UseColors != 0);
  PaintFixedEditor(true);
}

void MainWindow::PaintFixedEditor(bool inEditColor) {
  if (!inEditColor) {
    // The theme's own colours, as every other text box shows.
    fixedEditor_->ShowColors(std::nullopt);
    return;
  }
  const QColor background = table::ColorFromSetting(state_.settings.EditColor);
  const QColor text = table::ReadableTextOn(background, palette().color(QPalette::Text));
  fixedEditor_->ShowColors(std::pair(text, background));
}

void MainWindow::BindGridToTable() {
  table::ResetRowOrder(state_.table);
  ResetSelection(state_.selection, state_.table);
  BuildContextMenus();
  ApplyGridFont();
  ApplyColors();
  // Shown first in the widths it had, or those stored; the columns are fitted once the rows are
  // on screen (TableReplaced, StartUp).
  const std::vector<int>& shown = grid_->ColumnWidths();
  grid_->BindTable(&state_.table, std::ssize(shown) == state_.table.ColCount
                                      ? shown
                                      : table::ZellomColumnWidths(state_.settings.ColWidths,
                                                                  state_.table.ColCount));
  // Typed at the first sort, on the sort's own thread: a pass over every cell would keep a large
  // table off the screen.
  state_.sort.Types.clear();
  state_.sort.TypesStale = true;
}

void MainWindow::RefreshCellStatus() {
  statusParts_[0]->setText(Shown(table::CellPositionStatus(state_.table)));
  statusParts_[1]->setText(Shown(table::ColumnTitleStatus(state_.table)));
  statusParts_[2]->setText(Shown(table::SortDescription(state_.table, state_.sort.Spec)));
  LayoutStatusParts();
  RefreshEditors();
}

void MainWindow::ReleaseGrid() {
  state_.settings.ColWidths = table::ColumnWidthsText(grid_->ColumnWidths());
  grid_->ReleaseTable();
}

void MainWindow::DisplayLocalHelp() {
  static const char* const kLines[] = {
      "  Navigate cell by cell",
      "  Shift-Click/drag to extend boundary of current cell block",
      "  Control-Click/drag to add additional cell blocks",
      "  ---",
      "  Edit in InPlace editor, Fixed Place editor, and Edit Record dialog",
      "  Set default edit location via Toolbar buttons",
      "  Fixed Place editor visibility/location are optional",
      "  Edits show realtime in editors and in the ListView Cell",
      "  ---",
      "  F2, Ctl-E, Dbl-Click and ENTER initiate editing at default location",
      "  Ctl-I initiates editing at InPlace editor",
      "  Ctl-R open Edit Record dialog",
      "  Click on fixed editor to edit",
      "  TAB or shift-TAB to fixed editor to edit",
      "  ENTER may alternately be used for navigation",
      "  ---",
      "  ENTER ends editing",
      "  ESC, Ctl-K, click outside cell, CancelEdit (Toolbar) cancel editing",
      "  ---",
      "  F1    ...  Help",
      "  F2    ...  Enter Edit Mode",
      "  F3    ...  Find Dialog",
      "  Ctl-D ...  Toggle ENTER behavior",
      "  Ctl-E ...  Enter Edit Mode",
      "  Ctl-F ...  Find & Replace Dialog",
      "  Ctl-G ...  GoTo and Select Cell",
      "  Ctl-I ...  Initiate InPlace Edit",
      "  Ctl-K ...  Kill (Cancel) Edit",
      "  Ctl-O ...  Open Existing File",
      "  Ctl-P ...  Print Selected Cells",
      "  Ctl-R ...  Open Edit Record Dialog",
      "  Ctl-S ...  Save As",
      "  Ctl-W ...  Resize Columns to Fit Content",
      "  Ctl-Y ...  Redo",
      "  Ctl-Z ...  Undo",
      "  Ctl-Shift-F ...  Filter Rows",
      "  Ctl-Shift-T ...  Font",
  };
  ShowLocalHelp(kLines, 350);
}

void MainWindow::ChooseFont() {
  if (table::ChooseGridFontSetting(ui_, this, grid_->font(), state_.settings)) {
    ApplyGridFont();
    FitGridColumns();
  }
}

void MainWindow::OpenTutorial(int number) {
  OpenHelpPage(QStringLiteral("tutorial%1.html").arg(number));
}

void MainWindow::StoreSettings() {
  ReleaseGrid();
  state_.settings.FileName = state_.table.FileName;
  table::SaveSettingsWithPlacement(*this, table::Variant::Zellom, paths_.settingsFile,
                                   state_.settings, "zellom");
}

}  // namespace zellom
