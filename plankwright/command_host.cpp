// The window's side of the one runner (grid/command_runner.h): every command identifier,
// header click, drop and file check of Plankwright's window runs through it.

#include "commands.h"
#include "grid/header_click.h"
#include "grid/window_commands.h"
#include "main_window.h"

namespace plankwright {
namespace {

// An inserted column's width in pixels.
constexpr int kInsertedColumnWidth = 100;

}  // namespace

class MainWindow::CommandHost final : public table::WindowCommandHost {
 public:
  explicit CommandHost(MainWindow& w)
      : WindowCommandHost(w.ui_, w, w.state_.table, *w.statusParts_[2],
                          [&w] { w.CheckFileChangeNow(); }),
        w_(w) {}

 protected:
  void FollowResult(const CommandResult& result) override {
    for (const table::ShapeChange& change : result.shapeChanges)
      w_.grid_->ApplyShapeChange(change, kInsertedColumnWidth);
    w_.RefreshAfterCommand(result.refresh);
  }
  void StatusShown() override { w_.LayoutStatusParts(); }

 private:
  MainWindow& w_;
};

void MainWindow::CommandHostDeleter::operator()(CommandHost* host) const { delete host; }

table::WindowCommandHost& MainWindow::Runner() { return *commands_; }

void MainWindow::StartCommands() { commands_.reset(new CommandHost(*this)); }

void MainWindow::Dispatch(int command) {
  const CommandEntry* entry = FindCommand(Commands(), command);
  if (entry == nullptr) return;
  Runner().Run({.holdsFileCheck = entry->holdsFileCheck, .refresh = entry->refresh}, [&] {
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
  Runner().Run({.refresh = kRefreshGrid}, [&] {
    return table::HeaderClickCommand(state_.table, state_.sort, column + 1, shift,
                                     table::Variant::Plankwright, *grid_);
  });
}

void MainWindow::CheckFileChange() { Runner().RunFileCheck(); }

}  // namespace plankwright
