// The window's side of the one runner (grid/command_runner.h): every command identifier,
// header click, keystroke commit and file check of Zellom's window runs through it.

#include <optional>

#include "busy_cursor.h"
#include "commands.h"
#include "grid/window_commands.h"
#include "main_window.h"
#include "row_column_commands.h"
#include "window_texts.h"

namespace zellom {

void MainWindow::StartCommands() {
  table::WindowCommandHooks hooks;
  hooks.endRunningEdit = [this] { EndRunningEdit(); };
  hooks.refresh = [this](uint32_t what) { RefreshAfterCommand(what); };
  hooks.statusShown = [this] { LayoutStatusParts(); };
  hooks.checkFile = [this] { CheckFileChangeNow(); };
  commands_ = std::make_unique<table::WindowCommandHost>(
      ui_, *this, state_.table, *statusParts_[2], *grid_, kInsertedColumnWidth, std::move(hooks));
}

void MainWindow::Dispatch(int command) {
  ++dispatchCount_;
  lastCommand_ = command;
  // A command may keep or copy the edited cell's handle: the next keystroke stores anew.
  liveHandle_ = 0;
  const CommandEntry* entry = FindCommand(Commands(), command);
  if (entry == nullptr) {
    SyncEditorsWithCell();
    return;
  }
  RunEntry(*entry);
}

void MainWindow::RunEntry(const CommandEntry& entry) {
  commands_->Run({entry.endsEdit, entry.holdsFileCheck, entry.refresh}, [this, &entry] {
    // A command that does not exist yet.
    if (!entry.Available()) return CommandResult::Refused();
    std::optional<BusyCursor> busy;
    if (entry.busy) busy.emplace();
    // Nothing changes that could not be undone.
    if (entry.recordsUndo && !RecordUndo(state_))
      return CommandResult::RefusedWith(window_texts::kUndoNotRecorded);
    if (entry.onState != nullptr) return entry.onState({state_, *grid_, ui_, this});
    return entry.onWindow(*this);
  });
}

void MainWindow::RefreshAfterCommand(uint32_t what) {
  if (what & kRefreshFixedEditor) ManageFixedEditor();
  if (what & kRefreshColors) ApplyColors();
  if (what & kRefreshMenus) SetMenus();
  if (what & kRefreshLayout) ResizeWindow();
  if (what & kRefreshWindow) update();
  if (what & kRefreshGrid) grid_->RedrawAll();
  if (what & kRefreshStatus) RefreshCellStatus();
  if (what & kRefreshCurrentCell)
    grid_->EnsureCellVisible(state_.table.CurrentRow, state_.table.CurrentCol);
  if (what & kRefreshGridFocus) grid_->setFocus();
  if (!(what & kEditorsShowTheCell)) SyncEditorsWithCell();
}

void MainWindow::HeaderClickSort(int column, bool shift) {
  commands_->RunHeaderClick(state_.sort, column, shift, table::Variant::Zellom, kRefreshGrid);
}

void MainWindow::CheckFileChange() { commands_->RunFileCheck(); }

}  // namespace zellom
