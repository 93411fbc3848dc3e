// The grid's keys, clicks and context menus, and the window's side of the record and row
// commands: the grid follows their change, a refused command beeps.

#include <QKeyEvent>

#include "commands.h"
#include "grid/dialog_helpers.h"
#include "grid/window_texts.h"
#include "main_window.h"
#include "window_texts.h"

namespace plankwright {

// Ties the grid's input to the window. The grid counts rows and columns from 0; CurrentRow keeps
// that count, while ContextColumn counts from 1 so that 0 can stand for no header.
void MainWindow::ConnectGridInput() {
  grid_->SetKeyHandler([this](QKeyEvent* event) { return GridKey(event); });
  connect(grid_, &table::GridView::CellPressed, this,
          [this](int32_t row, int32_t, Qt::KeyboardModifiers) {
            // A press below the last row leaves no row selected, as in a list.
            SelectRow(row);
          });
  connect(grid_, &table::GridView::CellDoubleClicked, this,
          [this](int32_t, int32_t) { Dispatch(kCmdEditRecord); });
  connect(grid_, &table::GridView::ContextMenuRequested, this,
          [this](const QPoint& at, bool onHeader, int column) {
            if (onHeader) {
              state_.ContextColumn = column + 1;  // -1, no header item: 0
              ShowContextMenu(headerMenu_, at);
              return;
            }
            // The row under the mouse becomes the current row, as a list selects it.
            const int32_t row = grid_->CellAt(grid_->viewport()->mapFromGlobal(at)).first;
            // Selecting comes before the menu opens, so its row commands act on the row under the
            // mouse. A right click below the last row keeps the selection, whereas a plain press
            // there clears it.
            if (row >= 0) SelectRow(row);
            ShowContextMenu(rowMenu_, at);
          });
}

// Returns true for the keys it has dealt with and false for the rest. A page is one row less than
// what is visible, so 20 visible rows move the selection by 19 and one row stays in view; it is at
// least 1 so that a tiny window still moves. In an empty table `last` is -1, and SelectRow turns
// whatever comes out into no selection.
bool MainWindow::GridKey(QKeyEvent* event) {
  const table::Table& t = state_.table;
  const int32_t page = std::max(1, grid_->VisibleRows() - 1);
  const int32_t last = t.RowCount - 1;
  const int32_t row = std::max(0, t.CurrentRow);
  switch (event->key()) {
    case Qt::Key_Up:
      SelectRow(std::max(0, row - 1));
      return true;
    case Qt::Key_Down:
      // Uses CurrentRow itself and not `row`: with nothing selected, -1 + 1 selects the first row,
      // where `row` would skip to the second.
      SelectRow(std::min(last, t.CurrentRow + 1));
      return true;
    case Qt::Key_PageUp:
      SelectRow(std::max(0, row - page));
      return true;
    case Qt::Key_PageDown:
      SelectRow(std::min(last, row + page));
      return true;
    case Qt::Key_Home:
      SelectRow(0);
      return true;
    case Qt::Key_End:
      SelectRow(last);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Dispatch(kCmdOk);
      return true;
    default:
      return false;
  }
}

// Any row outside the table becomes -1, so callers may pass what the mouse or a calculation gave
// them. Scrolling is left out then, as there is no cell to show.
void MainWindow::SelectRow(int32_t row) {
  table::Table& t = state_.table;
  t.CurrentRow = row >= 0 && row < t.RowCount ? row : -1;
  if (t.CurrentRow >= 0) grid_->EnsureCellVisible(t.CurrentRow, 0);
  grid_->RedrawAll();
  RefreshCellStatus();
}

CommandResult MainWindow::OpenEditRecordDialog() { return EditRecordOnGrid(); }

CommandResult MainWindow::SetHeaderText() {
  const int32_t column = state_.ContextColumn;
  if (column < 1 || column > state_.table.ColCount) return {};
  const QString title = QString::fromStdString(
      table::ToUtf8(state_.table.HeaderTitles[static_cast<size_t>(column)], state_.table.CodePage));
  const std::optional<QString> answer = table::CompactInputBox(
      ui_, this, QString::fromUtf8(window_texts::kHeaderTitleCaption), title);
  const std::string answerUtf8 = answer ? answer->toStdString() : std::string();
  // Asking for a title marks the table changed, whatever the answer.
  CommandResult result;
  result.changed = table::kMarkedChanged;
  switch (SetHeaderTitle(state_, answerUtf8)) {
    case table::TitleOutcome::Set:
      result.refresh = kRefreshHeader | kRefreshGrid | kRefreshStatus;
      result.changed |= table::kChangedTitles;
      break;
    case table::TitleOutcome::Refused:
      result.box = table::CommandBox{
          table::ToUtf8(table::TitleRefusalText(state_.table), state_.table.CodePage),
          table::window_texts::kSetHeaderTextCaption, table::kOk | table::kIconExclamation, true};
      break;
    case table::TitleOutcome::NotHeld:
      // As a typed character the code page cannot hold is refused in the record dialog.
      result.beep = true;
      result.status = table::TitleNotHeldText(state_.table, answerUtf8);
      break;
    case table::TitleOutcome::Unchanged:
      break;
  }
  return result;
}

// Offers the current row counted from 1, so confirming it unchanged leads back to the same row:
// CurrentRow 6 is offered as 7, and GoToRowTarget takes the one off again. With no row selected it
// offers 0, which leads to the first row. Cancelling or a blank answer leaves the selection alone.
void MainWindow::GoToRow() {
  const QString initial = QStringLiteral(" %1").arg(state_.table.CurrentRow + 1);
  const std::optional<QString> answer =
      table::CompactInputBox(ui_, this, QString::fromUtf8(window_texts::kGoToRowCaption), initial);
  if (!answer) return;
  if (const std::optional<int32_t> row = GoToRowTarget(state_.table, answer->toStdString()))
    SelectRow(*row);
}

}  // namespace plankwright
