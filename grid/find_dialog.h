#pragma once

// The find dialog both programs show, in two variants: Zellom's "Find & Replace" searches cell
// by cell and replaces in the current cell, Plankwright's "Find" searches whole rows. The
// search itself is grid/find.h; the program answers through a FindHost.

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/settings.h"
#include "find.h"
#include "platform/ui_services.h"

class QCheckBox;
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
  // Replace changed the current cell: the grid is redrawn.
  virtual void CellReplaced() {}
  // A long search shows its progress here; an empty text puts back the usual status.
  virtual void ShowSearchStatus(const QString& text) = 0;
  // A search starts or ends: whatever could change the table on its own waits meanwhile.
  virtual void SearchRunning(bool running) { (void)running; }
  // A search or a replace the user asked for, as a command of the window's: it runs `action`.
  virtual void RunAction(const std::function<void()>& action) { action(); }
};

// The settings the dialog reads and keeps: the search and replacement texts (UTF-8, at most
// 259 UTF-16 units each) and the case flag the sort shares.
struct FindTexts {
  std::string& findThis;
  std::string& replaceWithThis;
  int32_t& caseSensitive;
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

  // How a search is cut into slices: cells per call of the search, the time one slice runs
  // before the window gets its events, and when the progress starts to show. Tests make them
  // small to see a search that runs over many slices.
  struct Slicing {
    int64_t cellsPerCall = 1 << 20;
    std::chrono::milliseconds slice{30};
    std::chrono::milliseconds showProgressAfter{500};
  };
  void SetSlicing(const Slicing& slicing) { slicing_ = slicing; }

  FindDirection Direction() const { return direction_; }
  QLineEdit* FindBox() const { return findBox_; }
  QLineEdit* ReplaceBox() const { return replaceBox_; }  // nullptr in Plankwright's variant
  QPushButton* NextButton() const { return next_; }
  QPushButton* PrevButton() const { return prev_; }
  QPushButton* ReplaceButton() const { return replace_; }  // nullptr in Plankwright's variant
  QCheckBox* CaseBox() const { return caseBox_; }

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

  Variant variant_;
  UiServices& ui_;
  FindHost& host_;
  FindTexts texts_;
  QWidget* mainWindow_;
  FindDirection direction_ = FindDirection::Forward;
  Slicing slicing_;
  QLineEdit* findBox_ = nullptr;
  QLineEdit* replaceBox_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* prev_ = nullptr;
  QPushButton* replace_ = nullptr;
  QCheckBox* caseBox_ = nullptr;
};

}  // namespace table
