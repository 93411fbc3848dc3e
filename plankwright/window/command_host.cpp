// Plankwright's commands through the one runner (grid/rules/command_runner.h, the window base's
// Runner): every command identifier and header click, and what the views refresh after them.

#include "grid/widgets/window_commands.h"
#include "plankwright/rules/commands.h"
#include "plankwright/window/main_window.h"

namespace plankwright {

void MainWindow::Dispatch(int command) {
  const CommandEntry* entry = table::FindCommandEntry(Commands(), command);
  if (entry == nullptr) return;
  // Captured by value: a command that comes while a long one works waits for it.
  Runner().Run(
      {.holdsFileCheck = entry->holdsFileCheck,
       .refresh = entry->refresh,
       .undoName = entry->UndoName()},
      [this, entry] {
        // A command that does not exist yet.
        if (!entry->Available()) return CommandResult::Refused();
        if (entry->onState != nullptr) {
          return entry->onState({state_, *grid_, ui_, this,
                                 entry->longWork != nullptr ? Runner().LongWork(entry->longWork)
                                                            : table::WorkRunner()});
        }
        return entry->onWindow(*this);
      });
}

void MainWindow::RefreshAfterCommand(uint32_t what) {
  if (what & kRefreshMenus) SetMenus();
  // Any command may have made or used an undo step.
  SyncUndoItems();
  if (what & kRefreshFilterCleared) filterBar_->Clear();
  if (what & kRefreshRowsShown) grid_->RowsShownChanged();
  if (what & kRefreshGridFocus) grid_->setFocus();
  if ((what & kRefreshCurrentRow) && state_.table.CurrentRow >= 0)
    grid_->EnsureCellVisible(state_.table.CurrentRow, 0);
  if (what & kRefreshHeader) grid_->HeaderWidget()->update();
  // Any command may have inserted, deleted or retitled a column the filter box names.
  filterBar_->ShowColumns(state_.table);
  if (what & kRefreshGrid) grid_->RedrawAll();
  if (what & kRefreshStatus) RefreshCellStatus();
}

void MainWindow::HeaderClickSort(int column, bool shift) {
  Runner().RunHeaderClick(state_.sort, column, shift, table::Variant::Plankwright, kRefreshGrid);
}

}  // namespace plankwright
