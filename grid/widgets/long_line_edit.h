#pragma once

// A one-line editor for very long texts. A line edit lays its whole text out at every change,
// which costs milliseconds a keystroke at a hundred thousand characters; this editor keeps the
// text as it is and lays out only the stretch it shows, around the cursor, so a keystroke costs
// what is on screen. It takes the keys, the mouse, input methods, the clipboard and drops as a
// line edit does, draws in the palette's colours and speaks to screen readers as an editable
// text. It refuses characters through `HeldCharacters`, checking only what comes in.

#include <QBasicTimer>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include "grid/widgets/held_text_input.h"
#include "grid/widgets/line_edit_text.h"

namespace table {

class LongLineEdit : public QWidget {
  Q_OBJECT

 public:
  explicit LongLineEdit(QWidget* parent = nullptr);

  // A line edit's names, for callers that drive either.
  const QString& text() const { return text_.Text(); }
  // Shows `text` with the cursor at its end, as a line edit's setText does: no textEdited.
  void setText(const QString& text);
  int cursorPosition() const { return static_cast<int>(text_.Cursor()); }
  void setCursorPosition(int position);
  void setSelection(int start, int length);
  void selectAll();
  void home(bool mark);
  void end(bool mark);
  bool hasSelectedText() const { return text_.HasSelection(); }
  QString selectedText() const { return text_.SelectedText(); }
  int selectionStart() const { return text_.HasSelection() ? int(text_.SelectionStart()) : -1; }
  void copy() const;
  void cut();
  void paste();
  // Deletes the selection, or the character after the cursor.
  void del();
  // The editor's own undo and redo of its edits since the text was last set.
  void undo();
  void redo();

  void SetHeldCharacters(HeldCharacters held) { held_ = std::move(held); }

  // For the accessible interface: the cursor's rectangle for `position` when it is shown, and
  // the text position under `point`.
  QRect CursorRect(qsizetype position) const;
  qsizetype PositionAt(const QPoint& point) const;
  // Replaces [start, end) with `text` as typing would, telling textEdited; false when the
  // text was refused.
  bool EditAs(qsizetype start, qsizetype end, const QString& text,
              EditKind kind = EditKind::kOther);
  // The first text position shown, for tests: only the stretch from there is laid out.
  qsizetype FirstShown() const { return firstShown_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 signals:
  void textEdited(const QString& text);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // True when the key moved, selected or edited.
  bool HandleKey(QKeyEvent* event);
  // Puts `text` in place of the selection, unless refused; tells textEdited.
  bool InsertTyped(const QString& text, EditKind kind);
  // After every change of the text: where the view starts, the repaint, what the input method
  // and screen readers are told, and textEdited. Nothing when there was no change.
  void Changed(std::optional<TextEdit> edit);
  void CursorMoved();
  void MoveCursor(qsizetype position, bool select);
  void ScrollToCursor();
  // The stretch of text around the view, laid out on one line: [start, end) of the text with
  // control characters shown as spaces, and the composition at the cursor.
  void LayOut(QTextLayout& layout, qsizetype start, qsizetype end, bool withPreedit) const;
  // How many characters a view of the widget's width lays out at most.
  qsizetype StretchLength() const;
  // Where the text goes inside the frame, and the part of it inside the window.
  QRect LineRect() const;
  QRect ViewRect() const;
  // What an input method is shown of the text: [start, end), around the cursor.
  std::pair<qsizetype, qsizetype> SurroundingText() const;
  void RestartBlink();
  void UpdateSelectionClipboard() const;

  LineEditText text_;
  HeldCharacters held_;
  // The first text position the view shows; the view lays out from here, StretchLength() on.
  qsizetype firstShown_ = 0;
  QString preedit_;
  int preeditCursor_ = 0;
  bool cursorOn_ = false;
  QBasicTimer blink_;
  bool selecting_ = false;
};

}  // namespace table
