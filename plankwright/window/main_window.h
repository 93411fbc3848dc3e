#pragma once

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/program_folder.h"
#include "grid/widgets/editor_window.h"
#include "grid/widgets/filter_bar.h"
#include "grid/widgets/grid_view.h"
#include "grid/widgets/window_commands.h"
#include "plankwright/rules/plankwright_state.h"
#include "plankwright/rules/recent_files.h"
#include "plankwright/rules/record_commands.h"
#include "plankwright/window/command_table.h"
#include "platform/ui_services.h"

namespace plankwright {

// Plankwright's window on the window base: the menu bar over the grid of records, its context
// menus and its commands.
class MainWindow : public table::EditorWindow {
  Q_OBJECT

 public:
  // `startFile`, when given, is opened instead of the most recent file.
  MainWindow(table::UiServices& ui, table::ProgramPaths paths, std::string startFile = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  void Dispatch(int command) override;
  static std::span<const CommandEntry> Commands();

  // The program's state, for tests and benchmarks to set up and look at.
  PlankwrightState& State() { return state_; }
  QMenuBar* MenuBar() { return menuBar_; }
  QMenu* RecentMenu() { return recentMenu_; }
  QMenu* RowMenu() { return rowMenu_; }
  QMenu* HeaderMenu() { return headerMenu_; }
  QMenu* EditorMenu() { return editorMenu_; }
  QMenu* LastContextMenu() const { return lastContextMenu_; }
  table::FilterBar* FilterBar() const { return filterBar_; }
  // The menu item of `command`; nullptr when there is none.
  QAction* Action(int command) const;
  // Undo and Redo are enabled while their stacks hold a step.
  void SyncUndoItems();

 private:
  // Start-up, the file commands and the recent files (file_commands.cpp).
  void StartUp();
  // After the first paint: the widths (fitted where none are known), the status line and the
  // current row in view.
  void FinishStartUp();
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool startUpPending_ = false;
  void NewCommand();
  void OpenCommand();
  // Opens the file `load` loads in place of the table, with fitted widths, first in the
  // recent list; nothing changes when it loads nothing.
  void OpenReplacingTable(const std::function<bool()>& load);
  void SaveCommand();
  void SaveAsCommand();
  void ReloadCommand();
  // "Reopen with delimiter…": the delimiter, the save question, then the load, with the
  // columns it makes fitted anew and no sort, as Open shows a file.
  CommandResult ReopenWithDelimiterCommand();
  // Recent entry `index` (0 ... 9).
  void OpenRecent(size_t index);
  template <size_t kIndex>
  static CommandResult OpenRecentEntry(MainWindow& w) {
    w.OpenRecent(kIndex);
    CommandResult opened;
    opened.changed = table::kChangedTable;  // when it loaded
    return opened;
  }
  // Reload's load, where the widths shown and the sort in force go on over the new rows, or a
  // recent entry's (`sortOfFile` given): the widths set before and that sort of the file's own.
  // False when the user stopped the load: the table stays, sorted again.
  bool ReloadAndReSort(const std::optional<std::string>& sortOfFile = std::nullopt);
  // The widths and the sort shown now, which the open file's recent entry keeps before the
  // table is replaced.
  FileView ShownView();
  void KeepShownView();
  // A file to open that is gone: says so, and the sample stands in under no name, with its own
  // widths and no sort, so that no save writes it over the missing name.
  void ShowSampleForMissingFile(const std::string& name);
  void ClearRecent();
  // After a file was opened or made: fitted widths where none are known, then the widths.
  // A column the widths text has no width for is fitted.
  void ApplyWidthsAfterLoad();
  // EditorWindow and its DocumentViews.
  void OpenDroppedFile(const std::string& path) override;
  void StoreSettings() override;
  bool MonitorsFile() override { return true; }
  // Save As names the file first in the recent list before it is written.
  void NamedForSave(const std::string& fileName) override;
  // The delimiters chosen for files, kept in their recent entries (RD).
  std::optional<char> RememberedDelimiter(const std::string& fileName) override;
  void RememberDelimiter(const std::string& fileName, char delimiter) override;

  // Menus and keys (menus.cpp).
  void CreateMainMenu();
  void CreateRecentMenu();
  void BuildAcceleratorTable();
  void BuildContextMenus();
  void SetMenus();
  void ShowContextMenu(QMenu* menu, const QPoint& globalPos);

  // Rows and columns (record_window.cpp).
  void ConnectGridInput();
  bool GridKey(QKeyEvent* event);
  void SelectRow(int32_t row);
  CommandResult OpenEditRecordDialog();

  // Find (find_command.cpp): one dialog at a time, over the window.
  class FindWindowHost;
  void ShowFindDialog();

  // The filter box (filter_command.cpp), under the menu bar while it is shown. A new table
  // (a load, a reload, New) shows every row and empties it.
  void CreateFilterBar();
  void ShowFilterBar();
  void ClearFilterForNewTable();

  // The window's parts (main_window.cpp).
  void ResizeWindow() override;
  void BindGridToTable() override;
  void ApplyColumnWidths();
  void FitColumnWidths();
  void CaptureColumnWidths();
  void RefreshCellStatus() override;
  void DisplayLocalHelp();
  void HeaderClickSort(int column, bool shift) override;
  void ShowInvalidDates(const table::SortReport& report);
  void ChooseFont();
  void RefreshAfterCommand(uint32_t what) override;

  // The outside-change check itself, run as a command (RunFileCheck).
  void CheckFileChangeNow() override;

  PlankwrightState state_;
  QMenuBar* menuBar_ = nullptr;
  table::FilterBar* filterBar_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  std::map<int, QAction*> actions_;
  QMenu* rowMenu_ = nullptr;
  QMenu* headerMenu_ = nullptr;
  QMenu* editorMenu_ = nullptr;
  QMenu* lastContextMenu_ = nullptr;
  bool settingsSaved_ = false;
};

}  // namespace plankwright
