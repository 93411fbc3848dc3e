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
  connect(filterBar_, &table::FilterBar::LeaveAsked, this, [this] { grid_->setFocus(); });
}

void MainWindow::ShowFilterBar() {
  if (filterBar_->Open(state_.table)) ResizeWindow();
}

}  // namespace zellom
