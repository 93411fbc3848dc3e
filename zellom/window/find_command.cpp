// Zellom's "Find & Replace": the shared find dialog on the window's table, cell by cell.

#include "grid/rules/status_line.h"
#include "grid/widgets/find_window.h"
#include "grid/widgets/window_commands.h"
#include "zellom/window/main_window.h"

namespace zellom {

// Lets the shared find dialog work on the window's table. The dialog calls back here to show a
// hit, to learn the selected blocks and to put its progress text in the status line. The host
// keeps only a reference to the window, so it must not outlive it; ShowFindDialog holds it on the
// stack while the dialog runs.
class MainWindow::FindWindowHost final : public table::WindowFindHost {
 public:
  explicit FindWindowHost(MainWindow& w)
      : WindowFindHost(w.state_.table, w.fileCheck_, w.Runner()), w_(w) {}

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

  // Unlike ShowFound, this leaves the selection as it is, so the blocks being searched stay
  // selected from hit to hit.
  void ShowFoundInSelection(int32_t row, int32_t col) override {
    w_.ParkInPlaceEditor();
    w_.state_.table.CurrentRow = row;
    w_.state_.table.CurrentCol = col;
    w_.grid_->EnsureCellVisible(row, col);
    w_.RefreshAfterCommand(kRefreshGrid);
    w_.RefreshCellStatus();
  }

  table::FindScope SelectionScope() override {
    table::FindScope scope{true, {}};
    const std::vector<BlockRect>& blocks = w_.state_.selection.Blocks;
    // Slot 0 is left out, so a list with no further entries gives an empty scope.
    for (size_t i = 1; i < blocks.size(); ++i) {
      const BlockRect b = NormalizeBlock(blocks[i]);
      scope.blocks.push_back({b.FromRow, b.ToRow, b.FromCol, b.ToCol});
    }
    return scope;
  }

  void CellReplaced() override {
    w_.RefreshAfterCommand(kRefreshGrid);
    w_.RefreshCellStatus();
  }

  void ShowSearchStatus(const QString& text) override {
    if (text.isEmpty()) {
      w_.RefreshCellStatus();
    } else {
      // This borrows the part that normally shows the sort; an empty text brings it back through
      // RefreshCellStatus.
      w_.statusParts_[2]->setText(text);
      w_.LayoutStatusParts();
    }
  }

 private:
  MainWindow& w_;
};

void MainWindow::ShowFindDialog() {
  FindWindowHost host(*this);
  RunFindDialog(host);
}

}  // namespace zellom
