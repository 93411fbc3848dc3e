#pragma once

// The find dialog both programs show, in two variants: Zellom's "Find & Replace" searches cell
// by cell and replaces in the current cell, Plankwright's "Find" searches whole rows. Both find
// texts or regular expressions, as whole words or anywhere, in the whole table or in its
// selection, count the cells that match and replace every match at once (Replace All). The
// search itself is grid/rules/find.h and grid/rules/find_scan.h, Replace All
// grid/rules/replace_all.h; the program answers through a FindHost.

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/settings.h"
#include "grid/rules/command_result.h"
#include "grid/rules/find.h"
#include "grid/rules/find_pattern.h"
#include "grid/rules/find_scan.h"
#include "grid/rules/replace_all.h"
#include "platform/ui_services.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace table {

struct Table;

// The program's side of the dialog.
class FindHost {
 public:
  virtual ~FindHost() = default;
  virtual Table& FindTable() = 0;
  // Plankwright: the selected display row, -1 when none.
  virtual int32_t SelectedRow() { return -1; }
  // A search found display cell (row, col) (Plankwright: row, col 0): make it current, show it
  // and refresh the status line.
  virtual void ShowFound(int32_t row, int32_t col) = 0;
  // A search "In selection" found display cell (row, col): make it current and show it, keeping
  // the selection, so that the next search looks in it again.
  virtual void ShowFoundInSelection(int32_t row, int32_t col) { ShowFound(row, col); }
  // The cells "In selection" takes: Zellom's blocks, Plankwright's selected record.
  virtual FindScope SelectionScope() { return {true, {}}; }
  // Replace or Replace All changed cells: the grid is redrawn.
  virtual void CellReplaced() {}
  // A long search shows its progress here; an empty text puts back the usual status.
  virtual void ShowSearchStatus(const QString& text) = 0;
  // A search starts or ends: whatever could change the table on its own waits meanwhile.
  virtual void SearchRunning(bool running) { (void)running; }
  // A search or a replace the user asked for, as one command of the window's: it runs `action`
  // and applies the result.
  virtual void RunAction(const std::function<CommandResult()>& action) { (void)action(); }
  // The runner of an action's long work (a search on every thread, a count, a Replace All): on a
  // worker while the window paints, ESC stopping it; the progress shows from `showAfter` on.
  // A window runs it as its long commands run, so that the commands that come meanwhile wait
  // for the action to end instead of changing the table under it.
  virtual WorkRunner LongWork(std::chrono::milliseconds showAfter);
};

// The settings the dialog reads and keeps: the search and replacement texts (UTF-8, at most
// 259 UTF-16 units each), the case flag the sort shares and the dialog's own switches.
struct FindTexts {
  std::string& findThis;
  std::string& replaceWithThis;
  int32_t& caseSensitive;
  int32_t& regex;
  int32_t& wholeWords;
  int32_t& inSelection;
};

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  FindDialog(Variant variant, UiServices& ui, FindHost& host, FindTexts texts, QWidget* mainWindow);

  // Shows the dialog over `mainWindow`, as its child, and returns once it is closed; the window
  // stays usable meanwhile.
  static void ShowFindDialog(Variant variant, UiServices& ui, FindHost& host, FindTexts texts,
                             QWidget* mainWindow);

  // Searches from the current cell or row in `direction`; a long search can be stopped with
  // ESC. Shows the not-found message when nothing matched.
  void FindText(FindDirection direction);
  // Zellom: every occurrence in the current cell, then the next match in the current direction.
  void ReplaceAndFind();
  // The number of matching cells, shown in the dialog; ESC stops it.
  void CountMatches();
  // Every match in the table or the selection replaced, as one command; ESC before it is done
  // changes nothing.
  CommandResult ReplaceAll();

  // How a search is cut into slices: cells per call of the search, the time one slice runs
  // before the window gets its events, and when the progress starts to show. Tests make them
  // small to see a search that runs over many slices.
  struct Slicing {
    int64_t cellsPerCall = 1 << 20;
    std::chrono::milliseconds slice{30};
    std::chrono::milliseconds showProgressAfter{500};
    // Cells Replace All stores at a time between two of the window's events.
    int64_t cellsPerStore = 1 << 16;
  };
  void SetSlicing(const Slicing& slicing) { slicing_ = slicing; }
  // Runs on the worker thread before a search, count or Replace All on every thread starts: a
  // test holds the work there until it has pressed ESC.
  void SetBeforeWorkForTesting(std::function<void(const ScanWatch&)> hook) {
    beforeWork_ = std::move(hook);
  }

  FindDirection Direction() const { return direction_; }
  QLineEdit* FindBox() const { return findBox_; }
  QLineEdit* ReplaceBox() const { return replaceBox_; }
  QPushButton* NextButton() const { return next_; }
  QPushButton* PrevButton() const { return prev_; }
  QPushButton* ReplaceButton() const { return replace_; }  // nullptr in Plankwright's variant
  QPushButton* ReplaceAllButton() const { return replaceAll_; }
  QPushButton* CountButton() const { return count_; }
  QCheckBox* CaseBox() const { return caseBox_; }
  QCheckBox* WholeWordsBox() const { return wordsBox_; }
  QCheckBox* RegexBox() const { return regexBox_; }
  QCheckBox* InSelectionBox() const { return selectionBox_; }
  // What the last count or Replace All found, or why a pattern did not compile.
  QLabel* CountLabel() const { return countLabel_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The case flag can change in the window while the dialog waits (Plankwright's menu): the
  // box shows it again whenever the dialog becomes active.
  void changeEvent(QEvent* event) override;

 private:
  void Build();
  // A replacement character the table's code page cannot hold: a beep and a status text after
  // `lead`.
  void RefuseReplacement(char32_t c, const char* lead);
  FindOptions Options() const;
  FindScope Scope();
  // The pattern of the search text, or nothing after showing why it does not compile.
  std::optional<FindPattern> CompiledPattern();
  // Why a pattern gave no answer (it does not compile, or gave up on a cell): in the count's
  // place and in a box.
  void ShowPatternProblem(const std::string& text);
  // Runs `work` through the host's long work with the progress of `rows` rows; ESC stops the
  // watch it is given, whose `work` is always set. False when it was stopped.
  bool RunWatched(const std::function<void(const ScanWatch&)>& work, int64_t rows);
  // Stores a Replace All's plan from the work's thread, a slice at a time between two of the
  // window's events; ESC no longer stops it.
  ReplaceApplied StorePlan(ReplacePlan& plan, WorkWatch& watch);
  // A search that the display order alone can answer: a text, not as whole words, over the
  // whole table, shown in storage order. It runs in slices, nearest cells first.
  bool FindSliced(FindRange& range, std::optional<int64_t>& found);
  // Replace in the current cell with a pattern or whole words; false when the pattern does not
  // compile (the message is shown).
  bool ReplaceInCell();

  Variant variant_;
  UiServices& ui_;
  FindHost& host_;
  FindTexts texts_;
  QWidget* mainWindow_;
  FindDirection direction_ = FindDirection::Forward;
  Slicing slicing_;
  std::function<void(const ScanWatch&)> beforeWork_;
  QLineEdit* findBox_ = nullptr;
  QLineEdit* replaceBox_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* prev_ = nullptr;
  QPushButton* replace_ = nullptr;
  QPushButton* replaceAll_ = nullptr;
  QPushButton* count_ = nullptr;
  QCheckBox* caseBox_ = nullptr;
  QCheckBox* wordsBox_ = nullptr;
  QCheckBox* regexBox_ = nullptr;
  QCheckBox* selectionBox_ = nullptr;
  QLabel* countLabel_ = nullptr;
};

}  // namespace table
