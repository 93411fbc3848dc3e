// The grid's keys, clicks and context menus, and the Edit Record dialog on the current row.

#include <QKeyEvent>

#include "grid/rules/window_texts.h"
#include "plankwright/rules/commands.h"
#include "plankwright/window/main_window.h"

namespace plankwright {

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
            if (row >= 0) SelectRow(row);
            ShowContextMenu(rowMenu_, at);
          });
}

bool MainWindow::GridKey(QKeyEvent* event) {
  const table::Table& t = state_.table;
  const int32_t page = std::max(1, grid_->VisibleRows() - 1);
  // The keys move among the rows shown: a row the filter hides is never reached.
  const int32_t last = table::ShownRowCount(t) - 1;
  const int32_t row = std::max(0, t.CurrentRow);
  switch (event->key()) {
    case Qt::Key_Up:
      SelectRow(std::max(0, row - 1));
      return true;
    case Qt::Key_Down:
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

void MainWindow::SelectRow(int32_t row) {
  table::Table& t = state_.table;
  t.CurrentRow = row >= 0 && row < table::ShownRowCount(t) ? row : -1;
  if (t.CurrentRow >= 0) grid_->EnsureCellVisible(t.CurrentRow, 0);
  grid_->RedrawAll();
  RefreshCellStatus();
}

CommandResult MainWindow::OpenEditRecordDialog() { return EditRecordOnGrid(); }

}  // namespace plankwright
