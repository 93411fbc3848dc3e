// Plankwright's "Find": the shared find dialog on the window's table, record by record.

#include "grid/widgets/find_window.h"
#include "grid/widgets/window_commands.h"
#include "plankwright/window/main_window.h"

namespace plankwright {

// Connects the shared find dialog to the window's table, record by record: a hit selects its row
// and its column is ignored. The host lives on the stack of ShowFindDialog, so it serves only
// while RunFindDialog runs.
class MainWindow::FindWindowHost final : public table::WindowFindHost {
 public:
  explicit FindWindowHost(MainWindow& w)
      : WindowFindHost(w.state_.table, w.fileCheck_, w.Runner()), w_(w) {}

  int32_t SelectedRow() override { return w_.state_.table.CurrentRow; }

  void ShowFound(int32_t row, int32_t) override { w_.SelectRow(row); }

  // The selected record, every column of it.
  table::FindScope SelectionScope() override {
    const table::Table& t = w_.state_.table;
    table::FindScope scope{true, {}};
    // A current row outside the shown rows leaves the scope without blocks. Row 4 of a
    // three-column table gives the block 4, 4, 0, 2.
    if (t.CurrentRow >= 0 && t.CurrentRow < table::ShownRowCount(t))
      scope.blocks.push_back({t.CurrentRow, t.CurrentRow, 0, t.ColCount - 1});
    return scope;
  }

  void CellReplaced() override { w_.RefreshAfterCommand(kRefreshGrid | kRefreshStatus); }

  void ShowSearchStatus(const QString& text) override {
    if (text.isEmpty()) {
      w_.RefreshCellStatus();
    } else {
      // This part normally holds the sort description, which RefreshCellStatus puts back once the
      // text is empty.
      w_.statusParts_[2]->setText(text);
    }
  }

 private:
  MainWindow& w_;
};

void MainWindow::ShowFindDialog() {
  FindWindowHost host(*this);
  RunFindDialog(host);
}

}  // namespace plankwright
