/*
 * Sends a clipboard action to the text box that has the focus, by testing the box's type and
 * handing it to one of two templates, one for line boxes and one for multi-line boxes.
 */
#include "grid/widgets/text_box_actions.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "grid/widgets/long_line_edit.h"

namespace table {
namespace {

template <typename Box>
void RunOnTextBox(Box* box, TextBoxAction action) {
  switch (action) {
    case TextBoxAction::Cut:
      box->cut();
      break;
    case TextBoxAction::Copy:
      box->copy();
      break;
    case TextBoxAction::Paste:
      box->paste();
      break;
    case TextBoxAction::Delete:
      // Does nothing without a selection, where deleteChar() would take the next character.
      box->textCursor().removeSelectedText();
      break;
  }
}

// A line edit's Delete, unlike its del(), takes the selection only.
template <typename Line>
void RunOnLineBox(Line* line, TextBoxAction action) {
  if (action == TextBoxAction::Cut) line->cut();
  if (action == TextBoxAction::Copy) line->copy();
  if (action == TextBoxAction::Paste) line->paste();
  if (action == TextBoxAction::Delete && line->hasSelectedText()) line->del();
}

}  // namespace

// qobject_cast gives null for null, so with no focused widget no branch is taken. QPlainTextEdit
// and QTextEdit are not derived from one another, so each needs its own test.
void RunOnFocusedTextBox(TextBoxAction action) {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    RunOnLineBox(line, action);
  } else if (auto* longLine = qobject_cast<LongLineEdit*>(focus)) {
    RunOnLineBox(longLine, action);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    RunOnTextBox(plain, action);
  } else if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
    RunOnTextBox(rich, action);
  }
}

}  // namespace table
