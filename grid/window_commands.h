#pragma once

// The part of the command runner's host (command_runner.h) that is the same in every
// program's window: the hold on the window's file check (file_check.h), and the beep, the status
// text and the boxes of a command's result. A program's host adds how an edit ends and what its
// views refresh.

#include <QLabel>
#include <QWidget>
#include <functional>

#include "command_runner.h"
#include "file_check.h"
#include "platform/ui_services.h"

namespace table {

class WindowCommandHost : public CommandHost {
 public:
  // `status` is the status line's third part; `fileCheck` waits while a command runs, and
  // `check` is the outside-change check it runs.
  WindowCommandHost(UiServices& ui, QWidget& window, Table& t, QLabel& status, FileCheck& fileCheck,
                    std::function<void()> check)
      : ui_(ui),
        window_(window),
        table_(t),
        status_(status),
        fileCheck_(fileCheck),
        check_(std::move(check)) {}

  // Runs `command` as a command of this window.
  void Run(const CommandRun& run, const Command& command) { RunCommand(*this, run, command); }

  // The outside-change check as a command: the file check's tick when nothing holds it.
  void RunFileCheck();

  Table& CommandTable() override { return table_; }
  void EndRunningEdit() override {}
  void HoldFileCheck() override { fileCheck_.AddHold(); }
  void ReleaseFileCheck() override { fileCheck_.DropHold(); }
  // The shape changes and refreshes first (FollowResult), then the beep, the status text and
  // the boxes.
  void ApplyResult(const CommandResult& result) override;

 protected:
  // The grid follows the shape changes and the views refresh what `result` names.
  virtual void FollowResult(const CommandResult& result) = 0;
  // The status line shows a new text (its parts may need laying out again).
  virtual void StatusShown() {}

  UiServices& ui_;
  QWidget& window_;
  Table& table_;
  QLabel& status_;

 private:
  FileCheck& fileCheck_;
  std::function<void()> check_;
};

}  // namespace table
