/*
 * A one-line editor widget whose painting, hit testing and scrolling cost what the view costs, not
 * what the text costs. `text_` holds the text, cursor, selection and undo steps; the widget adds
 * `firstShown_`, the first position in view, and lays out a bounded stretch from there. Cursor
 * moves by key and mouse go through CursorMoved; edits go through EditAs to Changed, which also
 * emits textEdited. Both scroll, repaint and inform accessibility. ScrollToCursor has to run after
 * a change of text, cursor or width, since painting and hit testing start from `firstShown_`.
 */
#include "grid/widgets/long_line_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLine>
#include <algorithm>
#include <limits>

#include "grid/widgets/long_line_edit_accessible.h"

namespace table {
namespace {

// The margins a line edit keeps inside its frame.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
// What an input method is shown of the text on each side of the cursor.
constexpr qsizetype kSurroundingLength = 1024;

// Line breaks and other control characters must not end or disturb the single line laid out. Each
// is swapped for exactly one blank, so an offset in the layout stays an offset in the text; a tab
// is left as it is.
bool ShownAsSpace(QChar c) {
  return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

// [from, to) of `text`, widened so that no surrogate pair is cut.
std::pair<qsizetype, qsizetype> WholeCodePoints(const QString& text, qsizetype from, qsizetype to) {
  // `from` is clamped first and then bounds `to`, so the range is never reversed, even when both
  // ends lie outside the text.
  from = std::clamp<qsizetype>(from, 0, text.size());
  to = std::clamp<qsizetype>(to, from, text.size());
  // With a pair at 4 and 5, a range starting at 5 is moved back to 4, and one ending at 5 is
  // extended to 6.
  if (from > 0 && text[from].isLowSurrogate()) --from;
  if (to < text.size() && to > 0 && text[to].isLowSurrogate()) ++to;
  return {from, to};
}

}  // namespace

LongLineEdit::LongLineEdit(QWidget* parent) : QWidget(parent) {
  InstallLongLineEditAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Quick keystrokes may arrive merged into one event, which is why HandleKey inserts the event's
  // whole text and not a single character.
  setAttribute(Qt::WA_KeyCompression);
  setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);
  // The panel covers the widget: an editor over the grid repaints without the cells under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setBackgroundRole(QPalette::Base);
  setForegroundRole(QPalette::Text);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Replaces the content from the program's side: `held_` is not asked and textEdited is not
// emitted. The view starts again at 0 and ScrollToCursor then brings the cursor, now at the end of
// the text, into view. The old text is kept first because the accessibility event needs both.
void LongLineEdit::setText(const QString& text) {
  const QString old = text_.Text();
  text_.SetText(text);
  preedit_.clear();
  firstShown_ = 0;
  ScrollToCursor();
  update();
  updateMicroFocus();
  if (QAccessible::isActive()) {
    QAccessibleTextUpdateEvent changed(this, 0, old, text);
    QAccessible::updateAccessibility(&changed);
  }
}

void LongLineEdit::setCursorPosition(int position) { MoveCursor(position, false); }

void LongLineEdit::setSelection(int start, int length) {
  text_.Select(start, length);
  CursorMoved();
}

void LongLineEdit::selectAll() {
  text_.SelectAll();
  CursorMoved();
}

void LongLineEdit::home(bool mark) { MoveCursor(0, mark); }

void LongLineEdit::end(bool mark) { MoveCursor(text_.Text().size(), mark); }

// Without a selection the clipboard keeps what it has, and is not emptied.
void LongLineEdit::copy() const {
  if (text_.HasSelection()) QGuiApplication::clipboard()->setText(text_.SelectedText());
}

void LongLineEdit::cut() {
  if (!text_.HasSelection()) return;
  copy();
  EditAs(text_.SelectionStart(), text_.SelectionEnd(), QString());
}

// Undo and Redo have already changed `text_` when Changed runs. With no step left they give
// nullopt, and then nothing is repainted or emitted.
void LongLineEdit::undo() { Changed(text_.Undo()); }

void LongLineEdit::redo() { Changed(text_.Redo()); }

void LongLineEdit::paste() {
  const QString clip = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
  // An empty clipboard still removes a selection; with neither text nor selection there is nothing
  // to do.
  if (!clip.isEmpty() || text_.HasSelection()) InsertTyped(clip, EditKind::kOther);
}

void LongLineEdit::del() {
  if (text_.HasSelection()) {
    EditAs(text_.SelectionStart(), text_.SelectionEnd(), QString(), EditKind::kDelete);
  } else if (text_.Cursor() < text_.Text().size()) {
    EditAs(text_.Cursor(), text_.NextCharacter(text_.Cursor()), QString(), EditKind::kDelete);
  }
}

bool LongLineEdit::InsertTyped(const QString& text, EditKind kind) {
  return EditAs(text_.SelectionStart(), text_.SelectionEnd(), text, kind);
}

// The common path of typing, deletion, paste, drop and input method edits. It gives false only
// when `held_` refuses the text, and then nothing has changed. An empty text for an empty range
// counts as done, but leaves no undo step and emits nothing.
bool LongLineEdit::EditAs(qsizetype start, qsizetype end, const QString& text, EditKind kind) {
  if (held_.Refuses(text)) return false;
  start = std::clamp<qsizetype>(start, 0, text_.Text().size());
  end = std::clamp<qsizetype>(end, start, text_.Text().size());
  if (start == end && text.isEmpty()) return true;
  // The removed text has to be read before Replace takes it out, because Changed reports it to
  // accessibility.
  TextEdit edit{start, text_.Text().mid(start, end - start), text};
  text_.Replace(start, end, text, kind);
  Changed(std::move(edit));
  return true;
}

// Expects `text_` to hold the edit already. A replacement is told as a removal and then an
// insertion at the same position, and the signal comes last, so that its receivers find the view
// already scrolled to the cursor.
void LongLineEdit::Changed(std::optional<TextEdit> edit) {
  if (!edit) return;
  ScrollToCursor();
  RestartBlink();
  update();
  updateMicroFocus();
  if (QAccessible::isActive()) {
    const int at = static_cast<int>(edit->at);
    if (!edit->removed.isEmpty()) {
      QAccessibleTextRemoveEvent gone(this, at, edit->removed);
      QAccessible::updateAccessibility(&gone);
    }
    if (!edit->inserted.isEmpty()) {
      QAccessibleTextInsertEvent added(this, at, edit->inserted);
      QAccessible::updateAccessibility(&added);
    }
  }
  emit textEdited(text_.Text());
}

void LongLineEdit::MoveCursor(qsizetype position, bool select) {
  text_.MoveTo(position, select);
  CursorMoved();
}

// The counterpart of Changed for moves that leave the text alone, so textEdited is not emitted.
// Accessibility gets either a selection event that carries the cursor or a plain cursor event.
void LongLineEdit::CursorMoved() {
  ScrollToCursor();
  RestartBlink();
  update();
  updateMicroFocus();
  if (!QAccessible::isActive()) return;
  if (text_.HasSelection()) {
    QAccessibleTextSelectionEvent selected(this, static_cast<int>(text_.SelectionStart()),
                                           static_cast<int>(text_.SelectionEnd()));
    selected.setCursorPosition(cursorPosition());
    QAccessible::updateAccessibility(&selected);
  } else {
    QAccessibleTextCursorEvent moved(this, cursorPosition());
    QAccessible::updateAccessibility(&moved);
  }
}

// The number of text positions laid out at a time: a view 300 pixels wide gives 600, one 100
// pixels wide gives the minimum of 256. It bounds the cost of every layout here.
qsizetype LongLineEdit::StretchLength() const {
  // Every character shown is at least about a pixel wide; twice the width leaves room for the
  // narrowest.
  return std::max<qsizetype>(256, 2 * static_cast<qsizetype>(ViewRect().width()));
}

// An editor over a cell may be far wider than its window (a column fitted to a long text): only
// the part inside the window shows the text, and keeps the cursor in view.
QRect LongLineEdit::ViewRect() const {
  const QRect line = LineRect();
  const QWidget* top = window();
  if (top == this) return line;
  const QPoint at = mapTo(top, QPoint(0, 0));
  // `-at` is the window's corner in this widget's coordinates. For an editor at x = -500 in a
  // window 800 wide, the window covers x from 500 to 1299, so a line reaching from 3 to 3002 is
  // cut to 800 pixels starting at 500.
  const QRect inWindow = QRect(-at, top->size()).intersected(line);
  // Only the horizontal cut is used; y and height stay those of the line, so an editor half out at
  // the top or bottom keeps its text in place.
  if (!inWindow.isEmpty()) return QRect(inWindow.x(), line.y(), inWindow.width(), line.height());
  // Out of the window (an editor parked away): as wide as the window at most.
  return QRect(line.x(), line.y(), std::min(line.width(), top->width()), line.height());
}

// Takes the style's contents rectangle less the margins, and centres a strip of one font height in
// it. The + 1 puts an odd spare pixel above: 20 pixels inside and a font height of 15 give (20 -
// 15 + 1) / 2 = 3 above and 2 below.
QRect LongLineEdit::LineRect() const {
  QStyleOptionFrame panel;
  panel.initFrom(this);
  panel.rect = rect();
  panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
  panel.midLineWidth = 0;
  panel.state |= QStyle::State_Sunken;
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  const QRect inside =
      contents.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
  const int height = fontMetrics().height();
  return QRect(inside.x(), inside.y() + (inside.height() - height + 1) / 2, inside.width(), height);
}

// Lays [start, end) out as one unwrapped line. Offsets in `layout` count from `start`, and with
// the composition included, positions behind the cursor are shifted by its length. Callers must
// allow for both when they go between the text and the layout.
void LongLineEdit::LayOut(QTextLayout& layout, qsizetype start, qsizetype end,
                          bool withPreedit) const {
  QString shown = text_.Text().mid(start, end - start);
  for (QChar& c : shown)
    if (ShownAsSpace(c)) c = QLatin1Char(' ');
  layout.setText(shown);
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(layoutDirection());
  // Trailing blanks count in the natural width, which ScrollToCursor compares with the view to see
  // whether the end of the text leaves room free.
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  const qsizetype cursor = text_.Cursor();
  if (withPreedit && !preedit_.isEmpty() && cursor >= start && cursor <= end)
    layout.setPreeditArea(static_cast<int>(cursor - start), preedit_);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
}

// Keeps the cursor in view as a line edit does: a cursor that went out to the left is shown at
// the left edge, one that went out to the right at the right edge, and a text whose end is in
// view fills the width.
void LongLineEdit::ScrollToCursor() {
  const QString& text = text_.Text();
  const qsizetype cursor = text_.Cursor();
  const qsizetype stretch = StretchLength();
  // At least 1, so that a view without any width still gives a usable limit.
  const qreal width = std::max(1, ViewRect().width());
  const auto startBefore = [&](qsizetype to) {
    // The first position from which [start, to) fits the width.
    const qsizetype from = text_.BoundaryAtOrBefore(std::max<qsizetype>(0, to - stretch));
    QTextLayout layout;
    LayOut(layout, from, to, false);
    const QTextLine line = layout.lineAt(0);
    const qreal total = line.cursorToX(static_cast<int>(to - from));
    if (total <= width) return from;
    // Looks for the boundary `width` pixels before the end: a stretch of 500 pixels in a view of
    // 200 is searched at x = 300. The nearest boundary may lie a little to the left, say at 295,
    // which would leave 205 pixels to show, so the next character is taken instead.
    qsizetype start = line.xToCursor(total - width, QTextLine::CursorBetweenCharacters);
    if (line.cursorToX(static_cast<int>(start)) < total - width)
      start = text_.NextCharacter(from + start) - from;
    return from + start;
  };
  // A deletion may have left the old start of the view beyond the end of the text.
  firstShown_ = std::min(firstShown_, text.size());
  if (cursor < firstShown_) {
    firstShown_ = text_.BoundaryAtOrBefore(cursor);
  } else if (cursor - firstShown_ > stretch) {
    // The cursor is further off than one stretch, so the start is found backwards from it, without
    // laying out the text in between.
    firstShown_ = startBefore(cursor);
  } else {
    QTextLayout layout;
    const qsizetype end = std::min(text.size(), firstShown_ + stretch);
    // The composition is included because it takes up room too; the test below wants its end in
    // view, not just the cursor before it.
    LayOut(layout, firstShown_, end, true);
    const QTextLine line = layout.lineAt(0);
    if (line.cursorToX(static_cast<int>(cursor - firstShown_ + preedit_.size())) > width) {
      firstShown_ = startBefore(cursor);
    } else if (firstShown_ > 0 && end == text.size() && line.naturalTextWidth() < width) {
      // After a deletion near the end, the rest may fill only 120 of 200 pixels; starting earlier
      // brings 80 more into view. The minimum with `cursor` keeps the cursor from falling out at
      // the left.
      firstShown_ = std::min(cursor, startBefore(text.size()));
    }
  }
}

// Gives an empty rectangle for a position outside the view, which inputMethodQuery tests for.
QRect LongLineEdit::CursorRect(qsizetype position) const {
  const qsizetype end = std::min(text_.Text().size(), firstShown_ + StretchLength());
  if (position < firstShown_ || position > end) return {};
  QTextLayout layout;
  LayOut(layout, firstShown_, end, true);
  const QTextLine line = layout.lineAt(0);
  const QRect lineRect = ViewRect();
  qsizetype at = position - firstShown_;
  // At the cursor itself the caret stands inside the composition, so its offset there is added.
  if (position == text_.Cursor()) at += preeditCursor_;
  const int x = lineRect.x() + qRound(line.cursorToX(static_cast<int>(at)));
  // right() is the last pixel inside: for x = 10 and width 100 it is 109, and a cursor at 110,
  // just after the last character that fits, still counts as visible.
  if (x > lineRect.right() + 1) return {};
  return QRect(x, lineRect.y(), 1, lineRect.height());
}

// Only the x of `point` matters. The composition is left out, so the offset found can be added to
// `firstShown_` directly: offset 7 in a view starting at 40 is position 47.
qsizetype LongLineEdit::PositionAt(const QPoint& point) const {
  const qsizetype end = std::min(text_.Text().size(), firstShown_ + StretchLength());
  QTextLayout layout;
  LayOut(layout, firstShown_, end, false);
  const int at = layout.lineAt(0).xToCursor(point.x() - ViewRect().x());
  return firstShown_ + at;
}

void LongLineEdit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Behind the panel's rounded corners, as a line edit shows its parent there.
  painter.fillRect(rect(),
                   palette().brush(parentWidget() != nullptr ? parentWidget()->backgroundRole()
                                                             : QPalette::Window));
  QStyleOptionFrame panel;
  panel.initFrom(this);
  panel.rect = rect();
  panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
  panel.midLineWidth = 0;
  panel.state |= QStyle::State_Sunken;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

  const QRect lineRect = ViewRect();
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  // The stretch laid out is usually wider than the view, so drawing is clipped to keep the text
  // off the frame.
  painter.setClipRect(contents);
  const qsizetype end = std::min(text_.Text().size(), firstShown_ + StretchLength());
  QTextLayout layout;
  LayOut(layout, firstShown_, end, true);
  QList<QTextLayout::FormatRange> selections;
  // The selection is cut to the stretch laid out and then counted from its start: 90 to 120 in a
  // view starting at 100 becomes start 0, length 20.
  const qsizetype from = std::max(text_.SelectionStart(), firstShown_);
  const qsizetype to = std::min(text_.SelectionEnd(), end);
  if (text_.HasSelection() && from < to) {
    QTextLayout::FormatRange selected;
    qsizetype start = from - firstShown_;
    // The composition sits at the cursor in the layout, so a selection that begins there or later
    // moves on by its length.
    if (!preedit_.isEmpty() && from >= text_.Cursor()) start += preedit_.size();
    selected.start = static_cast<int>(start);
    selected.length = static_cast<int>(to - from);
    selected.format.setBackground(palette().brush(QPalette::Highlight));
    selected.format.setForeground(palette().brush(QPalette::HighlightedText));
    selections.append(selected);
  }
  painter.setPen(palette().color(QPalette::Text));
  const QPointF origin(lineRect.x(), lineRect.y());
  layout.draw(&painter, origin, selections, contents);
  if (hasFocus() && cursorOn_ && text_.Cursor() >= firstShown_ && text_.Cursor() <= end) {
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    layout.drawCursor(&painter, origin,
                      static_cast<int>(text_.Cursor() - firstShown_ + preeditCursor_), width);
  }
}

bool LongLineEdit::event(QEvent* event) {
  // Accepting this event makes Qt deliver the key as an ordinary key press instead of triggering a
  // shortcut bound to it. The key is handled later, in HandleKey.
  if (event->type() == QEvent::ShortcutOverride) {
    // The keys a line edit keeps for itself from the window's shortcuts.
    auto* key = static_cast<QKeyEvent*>(event);
    using K = QKeySequence;
    for (const K::StandardKey kept : {K::Copy,
                                      K::Paste,
                                      K::Cut,
                                      K::Redo,
                                      K::Undo,
                                      K::MoveToNextWord,
                                      K::MoveToPreviousWord,
                                      K::MoveToStartOfDocument,
                                      K::MoveToEndOfDocument,
                                      K::SelectNextWord,
                                      K::SelectPreviousWord,
                                      K::SelectStartOfLine,
                                      K::SelectEndOfLine,
                                      K::SelectStartOfBlock,
                                      K::SelectEndOfBlock,
                                      K::SelectStartOfDocument,
                                      K::SelectAll,
                                      K::SelectEndOfDocument,
                                      K::DeleteStartOfWord,
                                      K::DeleteEndOfWord,
                                      K::DeleteEndOfLine}) {
      if (key->matches(kept)) {
        key->accept();
        return true;
      }
    }
    // The keypad flag is dropped so that keypad digits are kept like those of the main keys.
    const Qt::KeyboardModifiers m = key->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::NoModifier || m == Qt::ShiftModifier) {
      // Qt numbers the keys that stand for characters below Key_Escape and the special keys from
      // there on, so plain and shifted characters are kept here and the editing keys are listed
      // below.
      if (key->key() < Qt::Key_Escape) {
        key->accept();
        return true;
      }
      switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right:
          key->accept();
          return true;
        default:
          break;
      }
    }
  }
  return QWidget::event(event);
}

// A key that HandleKey leaves alone is ignored, so that Qt passes it on to the parent widget;
// Escape and Enter go that way.
void LongLineEdit::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event)) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool LongLineEdit::HandleKey(QKeyEvent* event) {
  using K = QKeySequence;
  const qsizetype cursor = text_.Cursor();
  // In a right-to-left text the arrows step the other way, as they do in a line edit; a
  // selection's Left and Right go to its ends.
  const bool forwardIsRight = !text_.RightToLeft();
  const auto step = [&](bool right) {
    // In a right-to-left text `forwardIsRight` is false, so Right gives the previous character and
    // Left the next one.
    return right == forwardIsRight ? text_.NextCharacter(cursor) : text_.PreviousCharacter(cursor);
  };
  const auto word = [&](bool right) {
    return right == forwardIsRight ? text_.NextWord(cursor) : text_.PreviousWord(cursor);
  };
  if (event->matches(K::MoveToNextChar)) {
    // A plain arrow with a selection only collapses it to that side and takes no further step.
    MoveCursor(text_.HasSelection() ? text_.SelectionEnd() : step(true), false);
  } else if (event->matches(K::MoveToPreviousChar)) {
    MoveCursor(text_.HasSelection() ? text_.SelectionStart() : step(false), false);
  } else if (event->matches(K::SelectNextChar)) {
    MoveCursor(step(true), true);
  } else if (event->matches(K::SelectPreviousChar)) {
    MoveCursor(step(false), true);
  } else if (event->matches(K::MoveToNextWord)) {
    MoveCursor(word(true), false);
  } else if (event->matches(K::MoveToPreviousWord)) {
    MoveCursor(word(false), false);
  } else if (event->matches(K::SelectNextWord)) {
    MoveCursor(word(true), true);
  } else if (event->matches(K::SelectPreviousWord)) {
    MoveCursor(word(false), true);
  } else if (event->matches(K::MoveToStartOfLine) || event->matches(K::MoveToStartOfBlock)) {
    home(false);
  } else if (event->matches(K::MoveToEndOfLine) || event->matches(K::MoveToEndOfBlock)) {
    end(false);
  } else if (event->matches(K::SelectStartOfLine) || event->matches(K::SelectStartOfBlock)) {
    home(true);
  } else if (event->matches(K::SelectEndOfLine) || event->matches(K::SelectEndOfBlock)) {
    end(true);
  } else if (event->matches(K::SelectAll)) {
    selectAll();
  } else if (event->matches(K::Copy)) {
    copy();
  } else if (event->matches(K::Cut)) {
    cut();
  } else if (event->matches(K::Paste)) {
    paste();
  } else if (event->matches(K::Undo)) {
    undo();
  } else if (event->matches(K::Redo)) {
    redo();
  } else if (event->matches(K::DeleteStartOfWord)) {
    if (!text_.HasSelection()) text_.MoveTo(text_.PreviousWord(cursor), true);
    del();
  } else if (event->matches(K::DeleteEndOfWord)) {
    if (!text_.HasSelection()) text_.MoveTo(text_.NextWord(cursor), true);
    del();
  } else if (event->matches(K::Delete)) {
    del();
  } else if (event->key() == Qt::Key_Backspace &&
             !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
    // Without a selection SelectionEnd() is the cursor, so one call serves both cases. EditAs
    // drops the empty range that is left when there is nothing before the cursor.
    const qsizetype from =
        text_.HasSelection() ? text_.SelectionStart() : text_.PreviousCodePoint(cursor);
    EditAs(from, text_.SelectionEnd(), QString(), EditKind::kBackspace);
  } else {
    const QString typed = event->text();
    const Qt::KeyboardModifiers m = event->modifiers();
    // AltGr comes as Ctrl and Alt together on some keyboards, and types.
    const bool control = (m & Qt::ControlModifier) && !(m & Qt::AltModifier);
    // Enter, Tab and Escape carry control characters as their text, which are not printable, so
    // they are left to the parent.
    if (typed.isEmpty() || !typed.front().isPrint() || control || (m & Qt::MetaModifier))
      return false;
    InsertTyped(typed, EditKind::kTyping);
  }
  return true;
}

// As a line edit takes a composition: input (a commit, a replacement or a changed composition)
// first removes the selection; the replacement is counted from the cursor then, and the cursor
// ends after the commit.
void LongLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString& commit = event->commitString();
  if (held_.Refuses(commit)) {
    // The composition ends without its text.
    preedit_.clear();
    preeditCursor_ = 0;
    update();
    event->accept();
    return;
  }
  const qsizetype start = event->replacementStart();
  const qsizetype length = event->replacementLength();
  // The input method counts absolute positions from the start of the text it was shown.
  const qsizetype surroundingStart = SurroundingText().first;
  const bool input = !commit.isEmpty() || event->preeditString() != preedit_ || length > 0;
  // The old composition goes before the edits and the new one is set after them, because each edit
  // scrolls the view and would otherwise lay the composition out with text it does not belong to.
  preedit_.clear();
  if (input && text_.HasSelection()) EditAs(text_.SelectionStart(), text_.SelectionEnd(), {});
  if (!commit.isEmpty() || length > 0) {
    const qsizetype cursor = text_.Cursor();
    const qsizetype from = std::max<qsizetype>(0, cursor + start);
    const qsizetype to = std::min(text_.Text().size(), from + length);
    // The cursor moves on by the commit, less what was removed before it. With the cursor at 10,
    // start -3, length 3 and a commit of two characters, 7 to 10 is replaced and the cursor ends
    // at 10 + 2 - 3 = 9. After a refusal, or for a replacement behind the cursor, it stays where
    // it was.
    if (EditAs(from, to, commit) && start <= 0)
      text_.MoveTo(cursor + commit.size() - std::min(-start, length), false);
    else
      text_.MoveTo(cursor, false);
  }
  preedit_ = event->preeditString();
  // The caret stands after the composition unless a Cursor attribute places it elsewhere.
  preeditCursor_ = static_cast<int>(preedit_.size());
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) preeditCursor_ = a.start;
    if (a.type == QInputMethodEvent::Selection && preedit_.isEmpty())
      text_.Select(surroundingStart + a.start, a.length);
  }
  ScrollToCursor();
  update();
  updateMicroFocus();
  event->accept();
}

// Answers positions relative to the surrounding text, whose start is `from`; ImAbsolutePosition
// alone counts from the start of the whole text.
QVariant LongLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  const QString& text = text_.Text();
  const qsizetype cursor = text_.Cursor();
  const auto [from, to] = SurroundingText();
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled();
    case Qt::ImCursorRectangle: {
      const QRect r = CursorRect(cursor);
      // A cursor out of view has no rectangle, so the left edge of the view stands in for it and
      // the input method's window still opens at the editor.
      return r.isNull() ? QRect(ViewRect().topLeft(), QSize(1, ViewRect().height())) : r;
    }
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return static_cast<int>(cursor - from);
    case Qt::ImAnchorPosition:
      // The anchor may lie far outside the text shown. With the cursor at 5000 that text starts at
      // 3976, so an anchor at 100 is reported as 0.
      return static_cast<int>(std::clamp(text_.Anchor(), from, to) - from);
    case Qt::ImAbsolutePosition:
      return static_cast<int>(cursor);
    case Qt::ImSurroundingText:
      return text.mid(from, to - from);
    case Qt::ImTextBeforeCursor:
      return text.mid(from, cursor - from);
    case Qt::ImTextAfterCursor:
      return text.mid(cursor, to - cursor);
    case Qt::ImCurrentSelection: {
      const qsizetype start = std::max(text_.SelectionStart(), from);
      const qsizetype end = std::min(text_.SelectionEnd(), to);
      return end > start ? text.mid(start, end - start) : QString();
    }
    case Qt::ImMaximumTextLength:
      return std::numeric_limits<int>::max();
    case Qt::ImHints:
      return static_cast<int>(inputMethodHints());
    case Qt::ImReadOnly:
      return false;
    default:
      return QWidget::inputMethodQuery(query);
  }
}

// The same range serves queries and the Selection attribute in inputMethodEvent; both must count
// from the same start.
std::pair<qsizetype, qsizetype> LongLineEdit::SurroundingText() const {
  const qsizetype cursor = text_.Cursor();
  return WholeCodePoints(text_.Text(), cursor - kSurroundingLength, cursor + kSurroundingLength);
}

void LongLineEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    MoveCursor(PositionAt(event->position().toPoint()),
               (event->modifiers() & Qt::ShiftModifier) != 0);
    selecting_ = true;
  } else if (event->button() == Qt::MiddleButton &&
             QGuiApplication::clipboard()->supportsSelection()) {
    // Moving first drops the selection, so the pasted text goes in at the click and does not
    // replace what was selected.
    MoveCursor(PositionAt(event->position().toPoint()), false);
    InsertTyped(QGuiApplication::clipboard()->text(QClipboard::Selection), EditKind::kOther);
  } else {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
}

void LongLineEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
  // Dragged out to the left, the selection goes on into the text before the view.
  const QPoint at = event->position().toPoint();
  // A position just before `firstShown_` makes ScrollToCursor start the view there, so each move
  // of the mouse out to the left scrolls by one character.
  MoveCursor(at.x() < ViewRect().left() ? text_.PreviousCharacter(firstShown_) : PositionAt(at),
             true);
}

void LongLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selecting_ = false;
  UpdateSelectionClipboard();
}

void LongLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const auto [start, end] = text_.WordAt(PositionAt(event->position().toPoint()));
  // Sets the anchor at the word's start without notice; the MoveCursor after it repaints and
  // reports the finished selection once.
  text_.MoveTo(start, false);
  MoveCursor(end, true);
  UpdateSelectionClipboard();
}

void LongLineEdit::UpdateSelectionClipboard() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Only some platforms, such as X11, have a selection clipboard; elsewhere selecting with the
  // mouse leaves the clipboard alone.
  if (text_.HasSelection() && clipboard->supportsSelection())
    clipboard->setText(text_.SelectedText(), QClipboard::Selection);
}

void LongLineEdit::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // Arriving by keyboard selects the whole text, unless a selection is already there. A mouse
  // click does not, since the press places the cursor itself.
  if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
       reason == Qt::ShortcutFocusReason) &&
      !text_.HasSelection())
    selectAll();
  RestartBlink();
  update();
  QWidget::focusInEvent(event);
}

void LongLineEdit::focusOutEvent(QFocusEvent* event) {
  blink_.stop();
  cursorOn_ = false;
  selecting_ = false;
  // The selection survives a switch to another window or an opening popup, so that a menu can
  // still act on it; any other loss of focus collapses it to the cursor.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason &&
      text_.HasSelection())
    text_.MoveTo(text_.Cursor(), false);
  update();
  QWidget::focusOutEvent(event);
}

void LongLineEdit::resizeEvent(QResizeEvent* event) {
  // A new width changes both the room and the stretch laid out, so the start of the view is worked
  // out again.
  ScrollToCursor();
  QWidget::resizeEvent(event);
}

// Shows the cursor at once after a move or edit, so that it is not invisible while it travels. The
// flash time covers on and off together: 1000 ms toggles it every 500. Below 2 half of it would be
// no interval, so the timer stops and the cursor stays lit.
void LongLineEdit::RestartBlink() {
  if (!hasFocus()) return;
  cursorOn_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (flash >= 2) {
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
}

void LongLineEdit::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) {
    QWidget::timerEvent(event);
    return;
  }
  cursorOn_ = !cursorOn_;
  update(ViewRect());
}

void LongLineEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void LongLineEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasText()) return;
  event->acceptProposedAction();
}

void LongLineEdit::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) return;
  const QString dropped = event->mimeData()->text();
  const qsizetype at = PositionAt(event->position().toPoint());
  // The text is inserted at the drop point and a selection is not replaced. When `held_` refuses
  // it, focus is not taken and the drop is not accepted.
  if (EditAs(at, at, dropped)) {
    setFocus(Qt::MouseFocusReason);
    event->acceptProposedAction();
  }
}

QSize LongLineEdit::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  QStyleOptionFrame panel;
  panel.initFrom(this);
  panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
  // Room for 17 letters x: at 7 pixels each, 17 * 7 + 2 * 2 = 123 pixels, to which the style adds
  // its frame.
  const QSize text(fm.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * kHorizontalMargin,
                   fm.height() + 2 * kVerticalMargin);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &panel, text, this);
}

QSize LongLineEdit::minimumSizeHint() const { return sizeHint(); }

}  // namespace table
