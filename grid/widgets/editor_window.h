#pragma once

// What both programs' main windows share: the UI services, the grid, the status line and its
// parts, the file check, the help window and the document host; start-up, files dropped on the
// window, closing and the end of the desktop session. A program's window derives from it and
// adds its own widgets (toolbar, menus, editors) and commands.

#include <QLabel>
#include <QWidget>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/program_folder.h"
#include "core/settings.h"
#include "core/table.h"
#include "core/undo_history.h"
#include "grid/rules/command_result.h"
#include "grid/rules/sort.h"
#include "grid/widgets/file_check.h"
#include "grid/widgets/grid_view.h"
#include "grid/widgets/held_ui_services.h"
#include "grid/widgets/window_commands.h"
#include "grid/widgets/window_document_host.h"

namespace table {

class FindDialog;
class FindHost;

class EditorWindow : public QWidget, protected DocumentViews {
  // Gives the class its name, by which assistive technology is told it is a window.
  Q_OBJECT

 public:
  ~EditorWindow() override;

  // Runs one command, as a button, menu item or key would.
  virtual void Dispatch(int command) = 0;

  GridView* Grid() { return grid_; }
  QString StatusText(int part) const;  // 1 ... 3
  QWidget* StatusPart(int part) const { return statusParts_[part - 1]; }
  QWidget* HelpWindow() { return helpWindow_; }
  const ProgramPaths& Paths() const { return paths_; }
  // The end of the desktop session, as the session manager's question asks it: the save
  // question when the session lets the window ask, else the journal stays for the next start.
  // False when the user stopped the logout.
  bool EndSession(bool mayAsk);
  // The table's recovery journal, for tests and benchmarks.
  JournalKeeper* Journal();
  // Whether the file check ticks and is not held.
  bool FileCheckRunning() const { return fileCheck_.IsRunning(); }
  // The file check's tick, as the timer gives it each second: the outside-change check, now or,
  // while a box or dialog is open, once it has closed.
  void CheckFileChange() { fileCheck_.Tick(); }
  // The open find dialog; nullptr when there is none.
  FindDialog* FindDialogWidget() const;

  // The full path of the program's help page `page` ("index.html"); empty when it is not
  // found. Each program has pages of its own: help/<program>/ beside the executable (a build
  // tree), else help/ in the data folder (an install, share/<program>/help/).
  QString HelpPagePath(const QString& page) const;
  // Opens help page `page` with the desktop, or in a window of the program's own when nothing
  // opens it; a page that is missing is named in a box.
  void OpenHelpPage(const QString& page);
  // The folders the pages are looked up in, in place of those two.
  void SetHelpFoldersForTesting(std::vector<std::string> folders) {
    helpFolders_ = std::move(folders);
  }

 protected:
  // The window as the program entry makes it, titled `caption`; nothing is shown or read yet.
  // `startFile`, when given, is opened instead of the file the settings name.
  EditorWindow(UiServices& ui, ProgramPaths paths, std::string startFile, Variant variant,
               const QString& caption, QWidget* parent);

  // The first step of start-up, before anything is read: the document the window shows (its
  // table, sort and settings, which live as long as the window) and the title without a file.
  // Then the journal, the end of the session (asked by the session manager or by a signal),
  // the data folder, the settings (a file that cannot be read is reported) and the stored
  // placement.
  void StartUpSettings(Table& t, SortState& sort, ProgramSettings& settings, UndoHistory& history,
                       const std::string& caption);
  // The file start-up opens: the one named at start when it is an existing file, else `stored`.
  std::string StartFile(const std::string& stored);
  // Loads `file`, or the sample table when it names no existing file.
  void StartUpDocument(const std::string& file);
  // The outside-change check itself; true when it asked.
  bool CheckFileNow();
  // The runner every command of the window goes through (window_commands.h).
  WindowCommandHost& Runner();
  // The find dialog over the window on `host`, or the open one brought to the front.
  void RunFindDialog(FindHost& host);
  // The Edit Record dialog on the current row, which writes what it saved back into the table;
  // `opened` hears whether it opened (without a current row it only beeps).
  CommandResult EditRecordOnGrid(bool* opened = nullptr);
  // The Local Help window with `lines`, `height` pixels high; the one shown before goes.
  void ShowLocalHelp(std::span<const char* const> lines, int height);
  // Table bytes as the user sees them, in the table's code page.
  QString Shown(const std::string& bytes) const;
  // Sets the grid's font from the settings and returns it.
  QFont ApplyGridFontSetting();
  // Fits the grid's columns to their content; a long table is measured on another thread
  // while the window paints (WindowDocumentHost::RunReading).
  void FitGridColumns();
  // Puts the status line along the window's bottom, `height` high, and lays out its parts.
  void LayoutStatusLine(int height);
  // The first two parts are at least 150 and 100 pixels wide, and wider where their texts need
  // it ("Row: 10,000,000 of 10,000,000"), so that no text is cut; the third takes the rest.
  void LayoutStatusParts();

  // DocumentViews: the grid lets go of the old table, and the undo steps go with it; the new
  // one is bound and shown unsorted from its start, or sorted as the journal its changes were
  // restored from says.
  void ReleaseTable() override;
  void TableReplaced() override;
  // The sort a restore from the journal gave is shown once the table is (ShowRestoredSort).
  void RestoreSort(const std::string& sortOrder) override { restoredSort_ = sortOrder; }
  // Sorts the table shown as the journal it was restored from says, when it was; true then.
  // The sort the window keeps for the file comes second to it.
  bool ShowRestoredSort();
  // Whether the table TableReplaced showed last was sorted so; asking forgets it.
  bool TakeRestoredSortShown() { return std::exchange(restoredSortShown_, false); }

  // The program's side of the start of a new table, and of the status line.
  virtual void BindGridToTable() = 0;
  virtual void RefreshCellStatus() = 0;
  // Lays the widgets out in the window's present size.
  virtual void ResizeWindow() = 0;
  // A click on the title of `column` (from 0), with Shift or without.
  virtual void HeaderClickSort(int column, bool shift) = 0;
  // A file was dropped on the window: the program opens it as it opens a chosen one.
  virtual void OpenDroppedFile(const std::string& path) = 0;
  // The outside-change check as the runner runs it, with what the program's views do after it.
  virtual void CheckFileChangeNow() = 0;
  // The runner's hooks: a running edit ends (ENTER's way), the views refresh what `what`
  // (the program's refresh bits) names, the status line shows a new text.
  virtual void EndRunningEdit() {}
  virtual void RefreshAfterCommand(uint32_t what) = 0;
  virtual void StatusShown() { LayoutStatusParts(); }
  // The window closes: what the program keeps of this run goes into the settings file.
  virtual void StoreSettings() = 0;

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  // The file check first: the UI services hold it while a box or dialog is open.
  FileCheck fileCheck_;
  HeldUiServices heldUi_;
  UiServices& ui_;
  ProgramPaths paths_;
  GridView* grid_ = nullptr;
  QWidget* statusBar_ = nullptr;
  QLabel* statusParts_[3] = {nullptr, nullptr, nullptr};
  QWidget* helpWindow_ = nullptr;
  std::vector<std::string> helpFolders_;  // empty: the build tree's and the data folder's
  std::unique_ptr<WindowDocumentHost> document_;

  // Takes a drag that carries a file (on the window or on a widget of it); false for others.
  bool TakeFileDrag(QDropEvent* event);

 private:
  // The runner's host (Runner); made with the document at start-up.
  std::unique_ptr<WindowCommandHost> commands_;
  std::string startFile_;
  Variant variant_;
  Table* table_ = nullptr;
  SortState* sort_ = nullptr;
  ProgramSettings* settings_ = nullptr;
  std::optional<std::string> restoredSort_;
  bool restoredSortShown_ = false;
  UndoHistory* history_ = nullptr;
};

}  // namespace table
