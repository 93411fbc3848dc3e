/*
 * Holds the text, cursor, anchor and undo history of a line edit, apart from any widget. User
 * edits go through Replace, which records a step or extends the last one; Undo and Redo move steps
 * between two stacks and replay them through Apply. Positions count UTF-16 units, and the movement
 * helpers turn them into code point, grapheme or word stops. The place of the first strongly
 * directional character is cached and dropped when an edit reaches it.
 */
#include "grid/widgets/line_edit_text.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace table {
namespace {

// The characters a line edit stops at between words, besides blanks.
bool AtWordSeparator(QChar c) {
  static constexpr QStringView kSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
  return kSeparators.contains(c);
}

enum class Side { kAfter, kBefore, kAtOrBefore };

// The grapheme boundary after or before `position`, found in a stretch of the text around it
// that grows until the answer lies inside it: a window's edges count as boundaries to the
// finder, so only an answer short of an edge that is not the text's own can be trusted.
qsizetype GraphemeBoundary(const QString& text, qsizetype position, Side side) {
  // The window reaches 64 units to each side, then 256, and so on. Once it covers the whole text
  // its edges are real ones, so the loop ends.
  for (qsizetype span = 64;; span *= 4) {
    const qsizetype from = std::max<qsizetype>(0, position - span);
    const qsizetype to = std::min(text.size(), position + span);
    // The finder reads the characters in place, without a copy of the stretch.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(position - from);
    if (side == Side::kAtOrBefore && finder.isAtBoundary()) return position;
    if (side == Side::kAfter) {
      const qsizetype found = finder.toNextBoundary();
      if (found >= 0 && (from + found < to || to == text.size())) return from + found;
    } else {
      const qsizetype found = finder.toPreviousBoundary();
      if (found >= 0 && (found > 0 || from == 0)) return from + found;
    }
  }
}

}  // namespace

QString LineEditText::SelectedText() const {
  return text_.mid(SelectionStart(), SelectionEnd() - SelectionStart());
}

void LineEditText::SetText(const QString& text) {
  text_ = text;
  cursor_ = anchor_ = text_.size();
  // Steps store offsets into the text they were made on, so none may survive a new text.
  undo_.clear();
  redo_.clear();
  runEnded_ = false;
  strongAt_ = -1;
}

// A cursor that moves ends the run of typing or deleting that undo takes back at once.
void LineEditText::MoveTo(qsizetype position, bool select) {
  const qsizetype before = cursor_;
  cursor_ = std::clamp<qsizetype>(position, 0, text_.size());
  if (!select) anchor_ = cursor_;
  // A move that ends where it began leaves the run open, so typing goes on in the same undo step.
  if (cursor_ != before) runEnded_ = true;
}

void LineEditText::Select(qsizetype start, qsizetype length) {
  // The anchor is set first because MoveTo with select leaves it alone; a negative length puts the
  // cursor before the anchor.
  anchor_ = std::clamp<qsizetype>(start, 0, text_.size());
  MoveTo(start + length, true);
}

void LineEditText::SelectAll() {
  anchor_ = 0;
  MoveTo(text_.size(), true);
}

void LineEditText::Replace(qsizetype start, qsizetype end, const QString& text, EditKind kind) {
  start = std::clamp<qsizetype>(start, 0, text_.size());
  end = std::clamp<qsizetype>(end, start, text_.size());
  // An edit that changes nothing, such as Backspace at the start, returns before the redo steps
  // are cleared.
  if (start == end && text.isEmpty()) return;
  const QString removed = text_.mid(start, end - start);
  redo_.clear();
  // Only a step of the same kind, with no cursor move, undo or redo since, can be extended.
  Step* last = undo_.empty() || undo_.back().kind != kind || runEnded_ ? nullptr : &undo_.back();
  runEnded_ = false;
  TextEdit* run = last != nullptr ? &last->edit : nullptr;
  // Typing joins when it starts where the run's text ends: "a" put in at 3 and then "b" at 4
  // become one step at 3 with "ab". Typing over a selection removes text, so it starts a new step,
  // which later typing can extend.
  if (kind == EditKind::kTyping && run != nullptr && removed.isEmpty() &&
      run->at + run->inserted.size() == start) {
    run->inserted += text;
  } else if (kind == EditKind::kBackspace && run != nullptr && text.isEmpty() &&
             run->inserted.isEmpty() && end == run->at) {
    // Backspace eats leftwards, so the step's start moves back and the older character goes in
    // front: removing 4 to 5, then 3 to 4, leaves one step at 3 with both characters.
    run->at = start;
    run->removed.prepend(removed);
  } else if (kind == EditKind::kDelete && run != nullptr && text.isEmpty() &&
             run->inserted.isEmpty() && start == run->at) {
    run->removed += removed;
  } else {
    // Cursor and anchor are still those from before the edit, so undo can bring back the selection
    // too.
    undo_.push_back({{start, removed, text}, kind, cursor_, anchor_});
  }
  text_.replace(start, end - start, text);
  cursor_ = anchor_ = start + text.size();
  // An edit behind the first strong character cannot change which one comes first, so the cached
  // direction stays.
  if (start <= strongAt_) strongAt_ = -1;
}

void LineEditText::Insert(const QString& text) {
  Replace(SelectionStart(), SelectionEnd(), text, EditKind::kTyping);
}

void LineEditText::Backspace() {
  // Backspace takes one code point where Delete takes a whole grapheme: after an "e" with a
  // separate combining accent it removes just the accent, while Delete in front of them removes
  // both.
  const qsizetype from = HasSelection() ? SelectionStart() : PreviousCodePoint(cursor_);
  Replace(from, SelectionEnd(), QString(), EditKind::kBackspace);
}

void LineEditText::Delete() {
  const qsizetype to = HasSelection() ? SelectionEnd() : NextCharacter(cursor_);
  Replace(SelectionStart(), to, QString(), EditKind::kDelete);
}

// The cursor ends after what was put in.
TextEdit LineEditText::Apply(const TextEdit& edit, bool backwards) {
  const QString& out = backwards ? edit.inserted : edit.removed;
  const QString& in = backwards ? edit.removed : edit.inserted;
  text_.replace(edit.at, out.size(), in);
  cursor_ = anchor_ = edit.at + in.size();
  if (edit.at <= strongAt_) strongAt_ = -1;
  // The result describes the change as it was made just now, so for an undo the removed and
  // inserted texts are swapped against the step.
  return {edit.at, out, in};
}

std::optional<TextEdit> LineEditText::Undo() {
  if (undo_.empty()) return std::nullopt;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  TextEdit changed = Apply(step.edit, true);
  // Apply left the cursor after the restored text; the recorded cursor and anchor replace that.
  cursor_ = step.cursorBefore;
  anchor_ = step.anchorBefore;
  // The next edit must start its own step and not grow the older one now on top of the stack.
  runEnded_ = true;
  redo_.push_back(std::move(step));
  return changed;
}

std::optional<TextEdit> LineEditText::Redo() {
  if (redo_.empty()) return std::nullopt;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  TextEdit changed = Apply(step.edit, false);
  runEnded_ = true;
  undo_.push_back(std::move(step));
  return changed;
}

bool LineEditText::RightToLeft() const {
  // A cached position means the direction is known; text without a strong character is scanned
  // again at each call and counts as left to right.
  if (strongAt_ >= 0) return rightToLeft_;
  for (qsizetype i = 0; i < text_.size(); ++i) {
    const QChar::Direction d = text_[i].direction();
    if (d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL) {
      strongAt_ = i;
      rightToLeft_ = d != QChar::DirL;
      return rightToLeft_;
    }
  }
  return false;
}

qsizetype LineEditText::PreviousCodePoint(qsizetype position) const {
  if (position <= 0) return 0;
  qsizetype from = std::min(position, text_.size()) - 1;
  // A surrogate pair is stepped over as one, so that no half of it is left behind.
  if (from > 0 && text_[from].isLowSurrogate() && text_[from - 1].isHighSurrogate()) --from;
  return from;
}

qsizetype LineEditText::NextCharacter(qsizetype position) const {
  if (position >= text_.size()) return text_.size();
  return GraphemeBoundary(text_, position, Side::kAfter);
}

qsizetype LineEditText::PreviousCharacter(qsizetype position) const {
  if (position <= 0) return 0;
  return GraphemeBoundary(text_, position, Side::kBefore);
}

qsizetype LineEditText::BoundaryAtOrBefore(qsizetype position) const {
  if (position <= 0) return 0;
  if (position >= text_.size()) return text_.size();
  return GraphemeBoundary(text_, position, Side::kAtOrBefore);
}

// Skips one run of separators or of word characters, then the blanks after it: in "foo, bar" the
// stops from 0 are 3, 5 and 8.
qsizetype LineEditText::NextWord(qsizetype position) const {
  const qsizetype length = text_.size();
  qsizetype p = std::clamp<qsizetype>(position, 0, length);
  if (p < length && AtWordSeparator(text_[p])) {
    ++p;
    while (p < length && AtWordSeparator(text_[p])) ++p;
  } else {
    while (p < length && !text_[p].isSpace() && !AtWordSeparator(text_[p])) ++p;
  }
  while (p < length && text_[p].isSpace()) ++p;
  return p;
}

// The mirror of NextWord, with the blanks skipped first: in "foo, bar" the stops from 8 are 5, 3
// and 0.
qsizetype LineEditText::PreviousWord(qsizetype position) const {
  qsizetype p = std::clamp<qsizetype>(position, 0, text_.size());
  while (p > 0 && text_[p - 1].isSpace()) --p;
  if (p > 0 && AtWordSeparator(text_[p - 1])) {
    --p;
    while (p > 0 && AtWordSeparator(text_[p - 1])) --p;
  } else {
    while (p > 0 && !text_[p - 1].isSpace() && !AtWordSeparator(text_[p - 1])) --p;
  }
  return p;
}

std::pair<qsizetype, qsizetype> LineEditText::WordAt(qsizetype position) const {
  // Looking back from one past the position keeps a word's first character in its own word: in
  // "foo bar", position 4 gives 4 to 7, where looking back from 4 would start at 0.
  const qsizetype next = std::min(position + 1, text_.size());
  const qsizetype start = PreviousWord(next);
  qsizetype end = NextWord(start);
  while (end > position && text_[end - 1].isSpace()) --end;
  return {start, end};
}

}  // namespace table
