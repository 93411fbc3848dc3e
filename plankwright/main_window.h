#pragma once

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "command_table.h"
#include "core/journal_keeper.h"
#include "core/program_folder.h"
#include "grid/grid_view.h"
#include "grid/window_commands.h"
#include "plankwright_state.h"
#include "platform/ui_services.h"
#include "recent_files.h"
#include "record_commands.h"

namespace table {
class FindDialog;
}  // namespace table

namespace plankwright {

using ProgramPaths = table::ProgramPaths;
ProgramPaths DefaultPaths();

// Plankwright's one window: the menu bar, the grid of records and the status line, and the
// dispatch of every command identifier and grid notification to the action that owns it.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `startFile`, when given, is opened instead of the most recent file.
  MainWindow(table::UiServices& ui, ProgramPaths paths, std::string startFile = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // Runs one command, as a menu item or key would.
  void Dispatch(int command);
  static std::span<const CommandEntry> Commands();

  // The program's state, for tests and benchmarks to set up and look at.
  PlankwrightState& State() { return state_; }
  table::GridView* Grid() { return grid_; }
  QMenuBar* MenuBar() { return menuBar_; }
  QMenu* RecentMenu() { return recentMenu_; }
  QMenu* RowMenu() { return rowMenu_; }
  QMenu* HeaderMenu() { return headerMenu_; }
  QMenu* EditorMenu() { return editorMenu_; }
  QMenu* LastContextMenu() const { return lastContextMenu_; }
  // The menu item of `command`; nullptr when there is none.
  QAction* Action(int command) const;
  QString StatusText(int part) const;  // 1 ... 3
  QWidget* StatusPart(int part) const { return statusParts_[part - 1]; }
  QWidget* HelpWindow() { return helpWindow_; }
  // The end of the desktop session, as the session manager's question asks it: the save
  // question when the session lets the window ask, else the journal stays for the next start.
  // False when the user stopped the logout.
  bool EndSession(bool mayAsk);
  // The table's recovery journal, for tests and benchmarks.
  table::JournalKeeper* Journal();
  const ProgramPaths& Paths() const { return paths_; }
  bool FileCheckRunning() const { return fileCheck_.isActive(); }
  // The find dialog while it is open; nullptr otherwise.
  table::FindDialog* FindDialogWidget() const;
  void CheckFileChange();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The document's life (document.cpp): the window is the host of the shared lifecycle.
  class WindowHost;
  struct WindowHostDeleter {
    void operator()(WindowHost* host) const;
  };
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
  void OpenReplacing(const std::function<bool()>& load);
  // A drag that carries a local file (window or grid): the file opens once it is dropped.
  bool TakeFileDrag(QDropEvent* event);
  void SaveCommand();
  void SaveAsCommand();
  void ReloadCommand();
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
  // Whether the window may close: the close question while the table has edits.
  bool ConfirmClose();
  // After a file was opened or made: fitted widths where none are known, then the widths.
  // A column the widths text has no width for is fitted.
  void ApplyWidthsAfterLoad();
  std::unique_ptr<WindowHost, WindowHostDeleter> document_;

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

  // The window's parts (main_window.cpp).
  void ResizeWindow();
  void LayoutStatusParts();
  void BindGridToTable();
  void ApplyGridFont();
  void ApplyColumnWidths();
  void FitColumnWidths();
  void CaptureColumnWidths();
  void RefreshCellStatus();
  void DisplayLocalHelp();
  void HeaderClickSort(int column, bool shift);
  void ShowInvalidDates(const table::SortReport& report);
  void ChooseFont();
  void RefreshAfterCommand(uint32_t what);
  void SaveSettings();

  // The runner's host (command_host.cpp): every command, header click, drop and file check
  // runs through it.
  std::unique_ptr<table::WindowCommandHost> commands_;
  void StartCommands();
  // The outside-change check itself, run as a command (CheckFileChange).
  void CheckFileChangeNow();

  table::UiServices& ui_;
  ProgramPaths paths_;
  std::string startFile_;
  PlankwrightState state_;
  QMenuBar* menuBar_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  std::map<int, QAction*> actions_;
  table::GridView* grid_ = nullptr;
  QWidget* statusBar_ = nullptr;
  QLabel* statusParts_[3] = {nullptr, nullptr, nullptr};
  QTimer fileCheck_;
  QWidget* helpWindow_ = nullptr;
  QMenu* rowMenu_ = nullptr;
  QMenu* headerMenu_ = nullptr;
  QMenu* editorMenu_ = nullptr;
  QMenu* lastContextMenu_ = nullptr;
  bool settingsSaved_ = false;
};

}  // namespace plankwright
