#pragma once

// The one-line editor of a cell's text. A text up to kLongText characters is edited in a line
// edit, as every text box is; a longer one in a LongLineEdit, which lays out only what it shows.
// Which of the two shows is chosen whenever a text is set while the editor has no focus, so an
// edit never changes hands under the user: a text that grows long while it is typed stays in
// the line edit until the edit ends. Both take the same calls (a line edit's names), refuse the
// same characters and tell the same textEdited.

#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "grid/widgets/held_text_input.h"
#include "grid/widgets/long_line_edit.h"

namespace table {

class CellLineEdit : public QWidget {
  Q_OBJECT

 public:
  // Past this length (UTF-16 units) a line edit's layout of the whole text at every keystroke
  // starts to be felt.
  static constexpr qsizetype kLongText = 10'000;

  explicit CellLineEdit(QWidget* parent);

  QString text() const;
  // Shows `text` with the cursor at its end, telling no textEdited.
  void setText(const QString& text);
  void selectAll();
  void home(bool mark);
  void end(bool mark);
  int cursorPosition() const;
  void setCursorPosition(int position);
  void setSelection(int start, int length);
  bool hasSelectedText() const;
  QString selectedText() const;
  void cut();
  void copy() const;
  void paste();
  // Deletes the selection, or the character after the cursor.
  void del();

  // Both editors refuse what `held` refuses, the line edit through a validator.
  void SetHeldCharacters(const HeldCharacters& held);
  // The text and background colours, or the theme's when nullopt.
  void ShowColors(std::optional<std::pair<QColor, QColor>> textOnBackground);
  void SetAccessibleName(const QString& name);
  void SetFocusPolicy(Qt::FocusPolicy policy);
  // Installs `filter` on both editors, which take the events.
  void WatchParts(QObject* filter);
  // True when `object` is this editor or one of its two.
  bool Owns(const QObject* object) const;

  // The editor that shows, and the two, for tests.
  QWidget* Shown() const;
  bool ShowsLong() const { return showsLong_; }
  QLineEdit* Line() const { return line_; }
  LongLineEdit* Long() const { return long_; }

 signals:
  void textEdited();

 protected:
  // Keys, compositions and clicks sent to the editor itself go to the one that shows.
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <typename Call>
  auto OnShown(Call call) const {
    return showsLong_ ? call(long_) : call(line_);
  }
  void ShowLong(bool showLong);

  // The input event the shown editor left last, which comes here next on its way up.
  const QEvent* passedOn_ = nullptr;
  QLineEdit* line_;
  LongLineEdit* long_;
  bool showsLong_ = false;
};

}  // namespace table
