// Zellom's commands through the one runner (grid/rules/command_runner.h, the window base's
// Runner): every command identifier and header click, and what the views refresh after them.

#include <optional>

#include "grid/widgets/window_commands.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/row_column_commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom/window/busy_cursor.h"
#include "zellom/window/main_window.h"

namespace zellom {

void MainWindow::Dispatch(int command) {
  ++dispatchCount_;
  lastCommand_ = command;
  // A command may keep or copy the edited cell's handle: the next keystroke stores anew.
  liveHandle_ = 0;
  const CommandEntry* entry = table::FindCommandEntry(Commands(), command);
  if (entry == nullptr) {
    SyncEditorsWithCell();
    return;
  }
  RunEntry(*entry);
}

void MainWindow::RunEntry(const CommandEntry& entry) {
  Runner().Run(
      {.endsEdit = entry.endsEdit,
       .holdsFileCheck = entry.holdsFileCheck,
       .refresh = entry.refresh,
       .undoName = entry.UndoName()},
      [this, &entry] {
        // A command that does not exist yet.
        if (!entry.Available()) return CommandResult::Refused();
        std::optional<BusyCursor> busy;
        if (entry.busy) busy.emplace(entry.longWork != nullptr ? Qt::BusyCursor : Qt::WaitCursor);
        if (entry.onState != nullptr) {
          return entry.onState({state_, *grid_, ui_, this,
                                entry.longWork != nullptr ? Runner().LongWork(entry.longWork)
                                                          : table::WorkRunner()});
        }
        return entry.onWindow(*this);
      });
}

void MainWindow::RefreshAfterCommand(uint32_t what) {
  if (what & kRefreshFixedEditor) ManageFixedEditor();
  if (what & kRefreshColors) ApplyColors();
  if (what & kRefreshMenus) SetMenus();
  // Any command may have made or used an undo step.
  SyncUndoButtons();
  if (what & kRefreshLayout) ResizeWindow();
  if (what & kRefreshWindow) update();
  if (what & kRefreshRowsShown) grid_->RowsShownChanged();
  if (what & kRefreshFilterCleared) filterBar_->Clear();
  // The column choice follows the titles (a retitle, an insert or delete of columns).
  filterBar_->ShowColumns(state_.table);
  if (what & kRefreshGrid) grid_->RedrawAll();
  if (what & kRefreshStatus) RefreshCellStatus();
  if (what & kRefreshCurrentCell)
    grid_->EnsureCellVisible(state_.table.CurrentRow, state_.table.CurrentCol);
  if (what & kRefreshGridFocus) grid_->setFocus();
  if (!(what & kEditorsShowTheCell)) SyncEditorsWithCell();
}

void MainWindow::HeaderClickSort(int column, bool shift) {
  Runner().RunHeaderClick(state_.sort, column, shift, table::Variant::Zellom, kRefreshGrid);
}

}  // namespace zellom
