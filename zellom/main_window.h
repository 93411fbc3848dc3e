#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "clipboard_commands.h"
#include "command_table.h"
#include "core/journal_keeper.h"
#include "core/program_folder.h"
#include "grid/find_dialog.h"
#include "grid/grid_view.h"
#include "grid/window_commands.h"
#include "platform/ui_services.h"
#include "zellom_state.h"

namespace table {}

namespace zellom {

using ProgramPaths = table::ProgramPaths;
ProgramPaths DefaultPaths();

// Zellom's one window: toolbar, grid, the two editors and the status line, and the dispatch of
// every command identifier and grid notification to the action that owns it.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `startFile`, when given, is opened instead of the file that was open last.
  MainWindow(table::UiServices& ui, ProgramPaths paths, std::string startFile = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // Runs one command, as a button, menu item or key would.
  void Dispatch(int command);
  // Every command identifier with what runs it and what is refreshed after it.
  static std::span<const CommandEntry> Commands();
  // How many commands were dispatched, and the last one, for tests.
  int DispatchCount() const { return dispatchCount_; }
  int LastCommand() const { return lastCommand_; }

  // The program's state, for tests and benchmarks to set up and look at.
  ZellomState& State() { return state_; }
  // The widgets tests click and type into, and what they show.
  table::GridView* Grid() { return grid_; }
  QLineEdit* FixedEditor() { return fixedEditor_; }
  QLineEdit* InPlaceEditor() { return inPlaceEditor_; }
  QToolBar* Toolbar() { return toolbar_; }
  // The button or Settings or Help menu item of `command`; nullptr when there is none.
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
  // The full path of help page `page` ("index.html"); empty when it is not found.
  QString HelpPagePath(const QString& page) const;
  // The folders help pages are looked up in, in place of the executable's and the data folder.
  void SetHelpFoldersForTesting(std::vector<std::string> folders) {
    helpFolders_ = std::move(folders);
  }
  // The context menu shown last (cell, header or editor menu), for tests.
  QMenu* LastContextMenu() const { return lastContextMenu_; }
  QMenu* CellMenu() { return cellMenu_; }
  QMenu* HeaderMenu() { return headerMenu_; }
  QMenu* EditorMenu() { return editorMenu_; }
  bool FileCheckRunning() const { return fileCheck_.isActive(); }
  // The open find dialog; nullptr when there is none.
  table::FindDialog* FindDialogWidget() const;
  // The outside-change check the timer runs each second.
  void CheckFileChange();
  static QString Caption();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A file dropped anywhere on the window opens, after the save question (document.cpp).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Start-up and the document's life (document.cpp): the window's side of the lifecycle both
  // programs share (core/document.h) is its document host.
  class WindowHost;
  struct WindowHostDeleter {
    void operator()(WindowHost* host) const;
  };
  void StartUp();
  // The open dialog, the save question, then the load. True when a file was loaded.
  CommandResult OpenChosenFile();
  bool SaveFileAs();
  CommandResult ReloadCommand();
  // Takes a drag that carries a file (on the window or on an editor); false for other drags.
  bool TakeFileDrag(QDropEvent* event);
  void OpenDroppedFile(const std::string& path);
  // The outside-change check itself, run as a command (CheckFileChange).
  void CheckFileChangeNow();
  // Whether the window may close: the save question while the table has edits.
  bool ConfirmClose();
  std::unique_ptr<WindowHost, WindowHostDeleter> document_;

  // Editing (editing.cpp).
  // The editors' text for a cell: its whole stored text, line breaks shown as symbols.
  QString EditorText(const std::string& cell) const;
  CommandResult BeginEdit(bool forceInPlace);
  // The Edit Record dialog on the current row; the grid and the editors show what it saved.
  CommandResult OpenEditRecordDialog();
  CommandResult HandleEnter();
  void CancelEdit();
  void MirrorEditorText(QLineEdit* source);
  void RefreshEditors();
  void SyncEditorsWithCell();
  void PlaceInPlaceEditor();
  void ParkInPlaceEditor();
  void RefuseCharacter(char32_t c);
  void GuardEditorInput(QLineEdit* editor);
  bool EditorHasFocus() const;
  std::string StoredText(const QString& editorText) const;
  std::string CurrentCellText() const;
  // False, with a beep and why, when the cell store could not take the text.
  bool SetCurrentCellText(const std::string& text);
  void RefuseStoring();
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Find and replace (find_command.cpp).
  class FindWindowHost;
  void ShowFindDialog();

  // The grid's keys, mouse and context menus (grid_input.cpp).
  void ConnectGridInput();
  bool GridKey(QKeyEvent* event);
  bool TypeIntoCell(QKeyEvent* event);
  void Move(int64_t dRow, int64_t dCol, bool shift);
  void BuildContextMenus();
  void ShowContextMenu(QMenu* menu, const QPoint& globalPos);

  // The block commands and the clipboard (clipboard.cpp).

  // The row and column commands and Ctrl+G (row_column_window.cpp).

  // The window's parts (main_window.cpp, toolbar.cpp).
  void CreateToolbar();
  void BuildAcceleratorTable();
  void SetMenus();
  void ManageFixedEditor();
  void ResizeWindow();
  void LayoutStatusParts();
  void BindGridToTable();
  void ApplyGridFont();
  void ApplyColors();
  void RefreshCellStatus();
  void ReleaseGrid();
  void DisplayLocalHelp();
  void OpenHelpPage(const QString& page);
  void HeaderClickSort(int column, bool shift);
  // The repaints and updates `what` (Refresh flags) asks for, then the editors follow the cell.
  void RefreshAfterCommand(uint32_t what);

  // The runner's host (command_host.cpp): every command, key, click and commit that changes the
  // table runs through it.
  std::unique_ptr<table::WindowCommandHost> commands_;
  void StartCommands();
  void RunEntry(const CommandEntry& entry);
  // A running edit ends the way ENTER ends it, keeping what was typed.
  void EndRunningEdit();
  bool EditRunning() const;
  void ChooseFont();
  void OpenTutorial(int number);
  template <int kNumber>
  static CommandResult OpenTutorialEntry(MainWindow& w) {
    w.OpenTutorial(kNumber);
    return {};
  }
  void PlaceFromSettings();

  table::UiServices& ui_;
  ProgramPaths paths_;
  std::string startFile_;
  ZellomState state_;
  QToolBar* toolbar_ = nullptr;
  QMenu* settingsMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  std::map<int, QAction*> actions_;
  table::GridView* grid_ = nullptr;
  QLineEdit* fixedEditor_ = nullptr;
  QLineEdit* inPlaceEditor_ = nullptr;
  QWidget* statusBar_ = nullptr;
  QLabel* statusParts_[3] = {nullptr, nullptr, nullptr};
  QTimer fileCheck_;
  QWidget* helpWindow_ = nullptr;
  std::string originalText_;
  bool editorMapsBreaks_ = true;
  // The in-place editor lies over this cell (display coordinates) until it is parked.
  bool inPlacePlaced_ = false;
  int32_t inPlaceRow_ = 0;
  int32_t inPlaceCol_ = 0;
  // The handle the last keystroke stored into the current cell, which the next keystroke may
  // overwrite; 0 when nothing may be overwritten.
  table::CellHandle liveHandle_ = 0;
  QMenu* cellMenu_ = nullptr;
  QMenu* headerMenu_ = nullptr;
  QMenu* editorMenu_ = nullptr;
  QMenu* lastContextMenu_ = nullptr;
  std::vector<std::string> helpFolders_;  // empty: the executable's folder and the data folder
  int dispatchCount_ = 0;
  int lastCommand_ = 0;
};

}  // namespace zellom
