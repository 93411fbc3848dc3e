#pragma once

// Stand-ins for the window's side of the sort and of the command runner, for tests that run the
// programs' commands on a state without a window.

#include "core/undo_history.h"
#include "grid/rules/command_runner.h"
#include "grid/rules/sort_cycle.h"

namespace table::testing {

// A header that shows no sort arrows.
class NoArrows : public SortHeader {
 public:
  void ClearHeaderSortImages() override {}
  void SetHeaderSortImage(int32_t, SortDirection) override {}
};

// The window's side of the runner: the table and its undo history, and the last result.
class RunnerHost final : public CommandHost {
 public:
  RunnerHost(Table& t, UndoHistory& history) : t_(t), history_(history) {}
  Table& CommandTable() override { return t_; }
  void EndRunningEdit() override {}
  void HoldFileCheck() override {}
  void ReleaseFileCheck() override {}
  void ApplyResult(const CommandResult& result) override { last_ = result; }
  UndoHistory* History() override { return &history_; }
  const CommandResult& Last() const { return last_; }

 private:
  Table& t_;
  UndoHistory& history_;
  CommandResult last_;
};

}  // namespace table::testing
