// The filter box over the grid: hidden until Ctrl+Shift+F or the toolbar's Filter shows it;
// each filter it asks for runs as a command, as long work, so that ESC stops a long one.

#include "zellom/commands/commands.h"
#include "zellom/window/main_window.h"

namespace zellom {

void MainWindow::BuildFilterBar() {
  filterBar_ = new table::FilterBar(this);
  filterBar_->hide();
  connect(filterBar_, &table::FilterBar::FilterAsked, this, [this](const table::RowFilter& f) {
    state_.filter = f;
    Dispatch(kCmdFilterRows);
  });
  // ESC in an empty box: back to the table, every row shown (an undo may have hidden rows
  // again since the box was emptied).
  connect(filterBar_, &table::FilterBar::LeaveAsked, this, [this] {
    if (state_.table.HiddenRows > 0) {
      state_.filter = {};
      Dispatch(kCmdFilterRows);
    }
    grid_->setFocus();
  });
}

void MainWindow::ShowFilterBar() {
  filterBar_->ShowColumns(state_.table);
  if (filterBar_->isHidden()) {
    filterBar_->show();
    ResizeWindow();
  }
  filterBar_->FocusBox();
}

}  // namespace zellom
