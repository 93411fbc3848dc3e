#pragma once

// The text, cursor and selection of a one-line editor, with a line edit's moves and deletions:
// characters step by grapheme cluster, Backspace takes one code point, words end where a line
// edit ends them (at blanks and at its word separators). Nothing here lays text out, so every
// step costs what the text around the cursor costs, however long the text is.

#include <QString>

namespace table {

class LineEditText {
 public:
  const QString& Text() const { return text_; }
  qsizetype Cursor() const { return cursor_; }
  qsizetype Anchor() const { return anchor_; }
  qsizetype SelectionStart() const { return std::min(cursor_, anchor_); }
  qsizetype SelectionEnd() const { return std::max(cursor_, anchor_); }
  bool HasSelection() const { return cursor_ != anchor_; }
  QString SelectedText() const;

  // The text with the cursor at its end and nothing selected.
  void SetText(const QString& text);
  // Moves the cursor to `position` (clamped to the text), keeping the anchor when `select`.
  void MoveTo(qsizetype position, bool select);
  void Select(qsizetype start, qsizetype length);
  void SelectAll();
  // Replaces the selection, or inserts at the cursor, and leaves the cursor after `text`.
  void Insert(const QString& text);
  // Removes the selection; false when there is none.
  bool RemoveSelection();
  void Backspace();
  void Delete();

  // The neighbouring cursor positions of `position`: the next or previous grapheme boundary,
  // and the next or previous word as a line edit's Ctrl+Right and Ctrl+Left reach it.
  qsizetype NextCharacter(qsizetype position) const;
  qsizetype PreviousCharacter(qsizetype position) const;
  qsizetype NextWord(qsizetype position) const;
  qsizetype PreviousWord(qsizetype position) const;
  // The word around `position` as a double click selects it: [start, end).
  std::pair<qsizetype, qsizetype> WordAt(qsizetype position) const;
  // `position`, or the grapheme boundary just before it.
  qsizetype BoundaryAtOrBefore(qsizetype position) const;

 private:
  QString text_;
  qsizetype cursor_ = 0;
  qsizetype anchor_ = 0;
};

}  // namespace table
