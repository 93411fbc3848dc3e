#pragma once

// The find dialog in a program's window: one dialog at a time, brought to the front again by
// its command, closed with the window; the window's outside-change check waits while a search
// runs. The variant's own answers (what a found match selects, where the progress shows) stay
// with the program.

#include <optional>

#include "grid/widgets/file_check.h"
#include "grid/widgets/find_dialog.h"
#include "grid/widgets/window_commands.h"

namespace table {

// A FindHost on a window's table whose outside-change check pauses during a search: a reload
// would replace the table under it. Each search and replace runs as a command of the window.
class WindowFindHost : public FindHost {
 public:
  WindowFindHost(Table& table, FileCheck& fileCheck, WindowCommandHost& commands)
      : table_(table), fileCheck_(fileCheck), commands_(commands) {}

  Table& FindTable() override { return table_; }
  void SearchRunning(bool running) override;
  void RunAction(const std::function<CommandResult()>& action) override;
  // The window's long-command path: keys and commands wait for the work, and the progress shows
  // in the status line after the window's own half second.
  WorkRunner LongWork(std::chrono::milliseconds showAfter) override;

 private:
  Table& table_;
  FileCheck& fileCheck_;
  WindowCommandHost& commands_;
  std::optional<FileCheck::Hold> held_;
};

// The find dialog open over `window`; nullptr when none is.
FindDialog* OpenFindDialog(const QWidget& window);

// Brings the open find dialog to the front; false when none is open.
bool RaiseOpenFindDialog(const QWidget& window);

// Closes the open find dialog, which would otherwise keep the program running without its
// window.
void CloseFindDialog(const QWidget& window);

// Shows the find dialog over `window` and returns once it is closed; the window and `grid`
// then get the keyboard focus back.
void RunFindDialog(Variant variant, UiServices& ui, FindHost& host, FindTexts texts,
                   QWidget& window, QWidget& grid);

}  // namespace table
