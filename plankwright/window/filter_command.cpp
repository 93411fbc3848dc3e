// Plankwright's row filter: the shared filter box under the menu bar. What it asks for runs
// as the filter command (grid/rules/row_filter.h) through the command table and the runner.

#include "plankwright/rules/commands.h"
#include "plankwright/window/main_window.h"

namespace plankwright {

void MainWindow::CreateFilterBar() {
  filterBar_ = new table::FilterBar(this);
  filterBar_->hide();
  connect(filterBar_, &table::FilterBar::FilterAsked, this, [this](const table::RowFilter& filter) {
    state_.filter = filter;
    Dispatch(kCmdFilterRows);
  });
  // ESC in the empty box with every row shown: the box goes, and the keyboard to the rows.
  connect(filterBar_, &table::FilterBar::LeaveAsked, this, [this] {
    filterBar_->hide();
    ResizeWindow();
    grid_->setFocus();
  });
}

void MainWindow::ShowFilterBar() {
  if (filterBar_->Open(state_.table)) ResizeWindow();
}

void MainWindow::ClearFilterForNewTable() {
  state_.filter = {};
  filterBar_->Clear();
  filterBar_->ShowColumns(state_.table);
}

}  // namespace plankwright
