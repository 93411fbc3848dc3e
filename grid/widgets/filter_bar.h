#pragma once

// The filter box both programs show over their grid: a text or a pattern, the column it looks
// in ("All columns" or one of the titles) and the find switches. ENTER or a short pause in the
// typing asks for the filter; ESC in the box and its clear button ask for every row again. The
// bar only says what is asked (a RowFilter): the program runs the filter as one of its
// commands (grid/rules/row_filter.h). The text is matched as characters, as the find box's is,
// so the box takes any character: one the code page cannot hold matches no cell.

#include <QWidget>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "grid/rules/row_filter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;

namespace table {

struct Table;

class FilterBar : public QWidget {
  Q_OBJECT

 public:
  explicit FilterBar(QWidget* parent = nullptr);

  // The column choice: "All columns", then the titles of `t` in its code page (an untitled
  // column by its number). The column chosen stays chosen while the table has it. Nothing is
  // done while the titles are those shown, so that a window may call it after every command.
  void ShowColumns(const Table& t);
  // What the box and the switches ask for now.
  RowFilter Filter() const;
  // Empties the box without asking for anything: the program shows every row itself (a load,
  // a delete that took every row shown).
  void Clear();
  // The keyboard to the box, its text selected.
  void FocusBox();
  // Shows the bar with the columns of `t` and puts the keyboard in its box (Ctrl+Shift+F);
  // true when it was hidden, so that the window makes room for it.
  bool Open(const Table& t);
  // How long the typing pauses before the filter is asked for.
  void SetPause(std::chrono::milliseconds pause);

  QLineEdit* Box() const { return box_; }
  QComboBox* ColumnChoice() const { return column_; }
  QCheckBox* CaseBox() const { return caseBox_; }
  QCheckBox* WholeWordsBox() const { return wordsBox_; }
  QCheckBox* RegexBox() const { return regexBox_; }

 signals:
  // The user asked for `filter`; an empty text asks for every row.
  void FilterAsked(const table::RowFilter& filter);
  // ESC in a box that is empty and asks for nothing: the keyboard goes back to the table.
  void LeaveAsked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Asks for Filter(); unless `again`, only when it differs from what was asked last.
  void Ask(bool again);
  // A switch or the column changed: a filter in force is asked for anew.
  void AskIfFiltering();

  QLineEdit* box_ = nullptr;
  QComboBox* column_ = nullptr;
  QCheckBox* caseBox_ = nullptr;
  QCheckBox* wordsBox_ = nullptr;
  QCheckBox* regexBox_ = nullptr;
  QTimer* pause_ = nullptr;
  // What was asked last: what the program shows, unless it refused it.
  RowFilter asked_;
  // The titles the column choice shows, as stored, and their code page.
  std::vector<std::string> titles_;
  std::optional<AnsiCodePage> titlesPage_;
};

}  // namespace table
