#pragma once

#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/program_folder.h"
#include "grid/widgets/cell_line_edit.h"
#include "grid/widgets/editor_window.h"
#include "grid/widgets/filter_bar.h"
#include "grid/widgets/find_dialog.h"
#include "grid/widgets/grid_view.h"
#include "grid/widgets/window_commands.h"
#include "platform/ui_services.h"
#include "zellom/commands/clipboard_commands.h"
#include "zellom/commands/zellom_state.h"
#include "zellom/window/command_table.h"

namespace zellom {

// Zellom's window on the window base: the toolbar, the two editors over and beside the grid,
// its context menus and its commands.
class MainWindow : public table::EditorWindow {
  Q_OBJECT

 public:
  // `startFile`, when given, is opened instead of the file that was open last.
  MainWindow(table::UiServices& ui, table::ProgramPaths paths, std::string startFile = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  void Dispatch(int command) override;
  // Every command identifier with what runs it and what is refreshed after it.
  static std::span<const CommandEntry> Commands();
  // How many commands were dispatched, and the last one, for tests.
  int DispatchCount() const { return dispatchCount_; }
  int LastCommand() const { return lastCommand_; }

  // The program's state, for tests and benchmarks to set up and look at.
  ZellomState& State() { return state_; }
  // The widgets tests click and type into, and what they show.
  table::CellLineEdit* FixedEditor() { return fixedEditor_; }
  table::CellLineEdit* InPlaceEditor() { return inPlaceEditor_; }
  QToolBar* Toolbar() { return toolbar_; }
  table::FilterBar* FilterBar() { return filterBar_; }
  // The button or Settings or Help menu item of `command`; nullptr when there is none.
  QAction* Action(int command) const;
  // The context menu shown last (cell, header or editor menu), for tests.
  QMenu* LastContextMenu() const { return lastContextMenu_; }
  QMenu* CellMenu() { return cellMenu_; }
  QMenu* HeaderMenu() { return headerMenu_; }
  QMenu* EditorMenu() { return editorMenu_; }
  static QString Caption();

 private:
  // Start-up and the file commands (file_commands.cpp).
  void StartUp();
  // The open dialog, the save question, then the load. True when a file was loaded.
  CommandResult OpenChosenFile();
  bool SaveFileAs();
  CommandResult ReloadCommand();
  // "Reopen with delimiter…": the delimiter, the save question, then the load.
  CommandResult ReopenWithDelimiterCommand();
  // The outside-change check itself, run as a command (RunFileCheck).
  void CheckFileChangeNow() override;
  // EditorWindow and its DocumentViews.
  void OpenDroppedFile(const std::string& path) override;
  void StoreSettings() override;
  bool MonitorsFile() override;
  void ReleaseTable() override;
  void TableReplaced() override;
  void TableReencoded(table::AnsiCodePage from) override;
  // The delimiters chosen for files, kept in the settings (FileDelimiters).
  std::optional<char> RememberedDelimiter(const std::string& fileName) override;
  void RememberDelimiter(const std::string& fileName, char delimiter) override;

  // Editing (editing.cpp).
  // The editors' text for a cell: its whole stored text, line breaks shown as symbols.
  QString EditorText(const std::string& cell) const;
  CommandResult BeginEdit(bool forceInPlace);
  // The Edit Record dialog on the current row; the grid and the editors show what it saved.
  CommandResult OpenEditRecordDialog();
  CommandResult HandleEnter();
  void CancelEdit();
  void MirrorEditorText(table::CellLineEdit* source);
  void RefreshEditors();
  void SyncEditorsWithCell();
  void PlaceInPlaceEditor();
  void ParkInPlaceEditor();
  void RefuseCharacter(char32_t c);
  void GuardEditorInput(table::CellLineEdit* editor);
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

  // The row filter (filter_box.cpp): Ctrl+Shift+F and the toolbar's Filter show the box and go
  // to it; what it asks for runs as the filter command.
  void BuildFilterBar();
  void ShowFilterBar();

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
  // Undo and Redo are enabled while their stacks hold a step.
  void SyncUndoButtons();
  void ManageFixedEditor();
  void ResizeWindow() override;
  void BindGridToTable() override;
  void ApplyGridFont();
  void ApplyColors();
  // The fixed editor in the edit colour, with a text colour that reads on it, or in the
  // theme's colours.
  void PaintFixedEditor(bool inEditColor);
  void RefreshCellStatus() override;
  void ReleaseGrid();
  void DisplayLocalHelp();
  void HeaderClickSort(int column, bool shift) override;
  // The repaints and updates `what` (Refresh flags) asks for, then the editors follow the cell.
  void RefreshAfterCommand(uint32_t what) override;

  void RunEntry(const CommandEntry& entry);
  // A running edit ends the way ENTER ends it, keeping what was typed.
  void EndRunningEdit() override;
  bool EditRunning() const;
  void ChooseFont();
  void OpenTutorial(int number);
  template <int kNumber>
  static CommandResult OpenTutorialEntry(MainWindow& w) {
    w.OpenTutorial(kNumber);
    return {};
  }

  ZellomState state_;
  QToolBar* toolbar_ = nullptr;
  table::FilterBar* filterBar_ = nullptr;
  QMenu* settingsMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  // The buttons whose arrows show the Settings and Help menus, left to right.
  std::vector<QToolButton*> menuButtons_;
  std::map<int, QAction*> actions_;
  table::CellLineEdit* fixedEditor_ = nullptr;
  table::CellLineEdit* inPlaceEditor_ = nullptr;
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
  int dispatchCount_ = 0;
  int lastCommand_ = 0;
};

}  // namespace zellom
