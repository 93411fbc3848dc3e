#pragma once

// The window's side of the command runner (command_runner.h), the same in every program's
// window: the hold on the window's file check (file_check.h), the grid following a command's shape
// changes, and the beep, the status text and the boxes of its result. What differs between the
// programs (how an edit ends, what the views refresh) comes as hooks.

#include <QLabel>
#include <QWidget>
#include <functional>
#include <vector>

#include "grid/rules/command_runner.h"
#include "grid/widgets/file_check.h"
#include "grid/widgets/grid_view.h"
#include "grid/widgets/sliced_work.h"
#include "platform/ui_services.h"

namespace table {

struct WindowCommandHooks {
  // Ends a running edit, keeping what was typed; none for a window without editors.
  std::function<void()> endRunningEdit;
  // Refreshes what the program's refresh bits name.
  std::function<void(uint32_t refresh)> refresh;
  // The status line shows a new text (its parts may need laying out again).
  std::function<void()> statusShown;
  // The outside-change check itself.
  std::function<void()> checkFile;
};

class WindowCommandHost final : public CommandHost {
 public:
  // `status` is the status line's third part; `fileCheck` waits while a command runs; an
  // inserted column is `insertedColumnWidth` pixels wide.
  WindowCommandHost(UiServices& ui, QWidget& window, Table& t, QLabel& status, GridView& grid,
                    FileCheck& fileCheck, int insertedColumnWidth, WindowCommandHooks hooks,
                    UndoHistory* history = nullptr)
      : ui_(ui),
        window_(window),
        table_(t),
        status_(status),
        grid_(grid),
        fileCheck_(fileCheck),
        insertedColumnWidth_(insertedColumnWidth),
        hooks_(std::move(hooks)),
        history_(history) {}

  // Runs `command` as a command of this window.
  void Run(const CommandRun& run, const Command& command) { RunCommand(*this, run, command); }
  // The runner of a long command's reading half, shown as `doing` ("  Copying") in its progress.
  WorkRunner LongWork(const char* doing) { return LongWorkRunner(*this, doing); }

  // A click on the title of `column` (from 0), with Shift or without, as a command: the sort,
  // timed for the status line; the views refresh what `refresh` names.
  void RunHeaderClick(SortState& sort, int column, bool shift, Variant variant, uint32_t refresh);

  // The outside-change check as a command: the file check's tick when nothing holds it.
  void RunFileCheck();

  Table& CommandTable() override { return table_; }
  void EndRunningEdit() override;
  void HoldFileCheck() override { fileCheck_.AddHold(); }
  void ReleaseFileCheck() override { fileCheck_.DropHold(); }
  // The shape changes and the refreshes first, then the beep, the status text and the boxes;
  // then the keys pressed while the command worked are given again.
  void ApplyResult(const CommandResult& result) override;
  // On a worker (RunCommandWork) while the window paints and scrolls; after half a second the
  // status line shows "  Copying ... 42%  (ESC stops)", and a click the window refuses beeps.
  bool RunLongWork(const WatchedWork& work, const char* doing) override;
  UndoHistory* History() override { return history_; }

 private:
  UiServices& ui_;
  QWidget& window_;
  Table& table_;
  QLabel& status_;
  GridView& grid_;
  FileCheck& fileCheck_;
  int insertedColumnWidth_;
  WindowCommandHooks hooks_;
  // The keys pressed while a long command worked, given again once it has ended.
  std::vector<HeldKey> heldKeys_;
  UndoHistory* history_;
};

}  // namespace table
