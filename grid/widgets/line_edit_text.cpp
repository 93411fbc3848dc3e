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
  for (qsizetype span = 64;; span *= 4) {
    const qsizetype from = std::max<qsizetype>(0, position - span);
    const qsizetype to = std::min(text.size(), position + span);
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
}

void LineEditText::MoveTo(qsizetype position, bool select) {
  cursor_ = std::clamp<qsizetype>(position, 0, text_.size());
  if (!select) anchor_ = cursor_;
}

void LineEditText::Select(qsizetype start, qsizetype length) {
  anchor_ = std::clamp<qsizetype>(start, 0, text_.size());
  cursor_ = std::clamp<qsizetype>(start + length, 0, text_.size());
}

void LineEditText::SelectAll() {
  anchor_ = 0;
  cursor_ = text_.size();
}

void LineEditText::Insert(const QString& text) {
  const qsizetype start = SelectionStart();
  text_.replace(start, SelectionEnd() - start, text);
  cursor_ = anchor_ = start + text.size();
}

bool LineEditText::RemoveSelection() {
  if (!HasSelection()) return false;
  Insert(QString());
  return true;
}

void LineEditText::Backspace() {
  if (RemoveSelection() || cursor_ == 0) return;
  qsizetype from = cursor_ - 1;
  if (from > 0 && text_[from].isLowSurrogate() && text_[from - 1].isHighSurrogate()) --from;
  text_.remove(from, cursor_ - from);
  cursor_ = anchor_ = from;
}

void LineEditText::Delete() {
  if (RemoveSelection() || cursor_ == text_.size()) return;
  text_.remove(cursor_, NextCharacter(cursor_) - cursor_);
  anchor_ = cursor_;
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
  const qsizetype next = std::min(position + 1, text_.size());
  const qsizetype start = PreviousWord(next);
  qsizetype end = NextWord(start);
  while (end > position && text_[end - 1].isSpace()) --end;
  return {start, end};
}

}  // namespace table
