// Zellom's "Find & Replace": the shared find dialog on the window's table, cell by cell.

#include "grid/status_line.h"
#include "main_window.h"

namespace zellom {

class MainWindow::FindWindowHost final : public table::FindHost {
 public:
  explicit FindWindowHost(MainWindow& w) : w_(w) {}

  table::Table& FindTable() override { return w_.state_.table; }

  void ShowFound(int32_t row, int32_t col) override {
    // An in-place editor left over the old cell would seem to edit that one.
    w_.ParkInPlaceEditor();
    w_.state_.table.CurrentRow = row;
    w_.state_.table.CurrentCol = col;
    CollapseToBlock(w_.state_.selection, {col, row, col, row});
    w_.grid_->EnsureCellVisible(row, col);
    w_.RefreshAfterCommand(kRefreshGrid);
    w_.RefreshCellStatus();
  }

  void CellReplaced() override {
    w_.RefreshAfterCommand(kRefreshGrid);
    w_.RefreshCellStatus();
  }

  void ShowSearchStatus(const QString& text) override {
    if (text.isEmpty()) {
      w_.RefreshCellStatus();
    } else {
      w_.statusParts_[2]->setText(text);
      w_.LayoutStatusParts();
    }
  }

  // A reload by the outside-change check would replace the table under the search.
  void SearchRunning(bool running) override {
    if (running) {
      checkWasRunning_ = w_.fileCheck_.isActive();
      w_.fileCheck_.stop();
    } else if (checkWasRunning_) {
      w_.fileCheck_.start();
    }
  }

 private:
  MainWindow& w_;
  bool checkWasRunning_ = false;
};

table::FindDialog* MainWindow::FindDialogWidget() const {
  return findChild<table::FindDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

void MainWindow::ShowFindDialog() {
  if (table::FindDialog* open = FindDialogWidget()) {
    open->activateWindow();
    open->raise();
    return;
  }
  // A running edit is kept, as ENTER keeps it: the search may move the current cell.
  if (EditorHasFocus()) HandleEnter();
  FindWindowHost host(*this);
  table::FindDialog::ShowFindDialog(
      table::Variant::Zellom, ui_, host,
      {state_.settings.FindThis, state_.settings.ReplaceWithThis, state_.sort.CaseSensitive}, this);
  activateWindow();
  grid_->setFocus();
}

}  // namespace zellom
