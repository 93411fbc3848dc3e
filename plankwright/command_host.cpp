// The window's side of the one runner (grid/command_runner.h): every command identifier,
// header click, drop and file check of Plankwright's window runs through it.

#include "commands.h"
#include "grid/window_commands.h"
#include "main_window.h"

namespace plankwright {
namespace {

// An inserted column's width in pixels.
constexpr int kInsertedColumnWidth = 100;

}  // namespace

void MainWindow::StartCommands() {
  table::WindowCommandHooks hooks;
  hooks.refresh = [this](uint32_t what) { RefreshAfterCommand(what); };
  hooks.statusShown = [this] { LayoutStatusParts(); };
  hooks.checkFile = [this] { CheckFileChangeNow(); };
  commands_ = std::make_unique<table::WindowCommandHost>(
      ui_, *this, state_.table, *statusParts_[2], *grid_, kInsertedColumnWidth, std::move(hooks));
}

void MainWindow::Dispatch(int command) {
  const CommandEntry* entry = FindCommand(Commands(), command);
  if (entry == nullptr) return;
  commands_->Run({.holdsFileCheck = entry->holdsFileCheck, .refresh = entry->refresh}, [&] {
    // A command that does not exist yet.
    if (!entry->Available()) return CommandResult::Refused();
    if (entry->onState != nullptr) return entry->onState({state_, *grid_, ui_, this});
    return entry->onWindow(*this);
  });
}

void MainWindow::RefreshAfterCommand(uint32_t what) {
  if (what & kRefreshMenus) SetMenus();
  if (what & kRefreshGridFocus) grid_->setFocus();
  if ((what & kRefreshCurrentRow) && state_.table.CurrentRow >= 0)
    grid_->EnsureCellVisible(state_.table.CurrentRow, 0);
  if (what & kRefreshHeader) grid_->HeaderWidget()->update();
  if (what & kRefreshGrid) grid_->RedrawAll();
  if (what & kRefreshStatus) RefreshCellStatus();
}

void MainWindow::HeaderClickSort(int column, bool shift) {
  commands_->RunHeaderClick(state_.sort, column, shift, table::Variant::Plankwright, kRefreshGrid);
}

void MainWindow::CheckFileChange() { commands_->RunFileCheck(); }

}  // namespace plankwright
