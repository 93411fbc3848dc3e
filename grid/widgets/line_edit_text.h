#pragma once

// The text, cursor and selection of a one-line editor, with a line edit's moves and deletions:
// characters step by grapheme cluster, Backspace takes one code point, words end where a line
// edit ends them (at blanks and at its word separators). Nothing here lays text out, so every
// step costs what the text around the cursor costs, however long the text is. Edits are kept
// for undo as a line edit keeps them: a run of typing, of Backspace or of Delete is one step.

#include <QString>
#include <optional>
#include <vector>

namespace table {

// How an edit came: runs of typing, of Backspace and of Delete are undone whole.
enum class EditKind { kTyping, kBackspace, kDelete, kOther };

// One change of the text: at `at`, `removed` gave way to `inserted`.
struct TextEdit {
  qsizetype at = 0;
  QString removed;
  QString inserted;
};

class LineEditText {
 public:
  const QString& Text() const { return text_; }
  qsizetype Cursor() const { return cursor_; }
  qsizetype Anchor() const { return anchor_; }
  qsizetype SelectionStart() const { return std::min(cursor_, anchor_); }
  qsizetype SelectionEnd() const { return std::max(cursor_, anchor_); }
  bool HasSelection() const { return cursor_ != anchor_; }
  QString SelectedText() const;

  // The text with the cursor at its end, nothing selected and nothing to undo.
  void SetText(const QString& text);
  // Moves the cursor to `position` (clamped to the text), keeping the anchor when `select`.
  void MoveTo(qsizetype position, bool select);
  void Select(qsizetype start, qsizetype length);
  void SelectAll();
  // Puts `text` in place of [start, end) and the cursor after it, kept for undo as `kind`.
  void Replace(qsizetype start, qsizetype end, const QString& text, EditKind kind);
  // Replaces the selection, or inserts at the cursor, and leaves the cursor after `text`.
  void Insert(const QString& text);
  // The selection, else the code point before the cursor or the cluster after it.
  void Backspace();
  void Delete();
  // Takes the last step back, or puts the last step taken back again; what changed, or nullopt
  // when there is none.
  std::optional<TextEdit> Undo();
  std::optional<TextEdit> Redo();

  // The neighbouring cursor positions of `position`: the next or previous grapheme boundary,
  // and the next or previous word as a line edit's Ctrl+Right and Ctrl+Left reach it.
  qsizetype NextCharacter(qsizetype position) const;
  // The code point before `position`, as Backspace takes it.
  qsizetype PreviousCodePoint(qsizetype position) const;
  qsizetype PreviousCharacter(qsizetype position) const;
  qsizetype NextWord(qsizetype position) const;
  qsizetype PreviousWord(qsizetype position) const;
  // The word around `position` as a double click selects it: [start, end).
  std::pair<qsizetype, qsizetype> WordAt(qsizetype position) const;
  // True when the text reads right to left: its first letter with a direction has that one.
  // A line edit's Left and Right keys step backwards and forwards in such a text.
  bool RightToLeft() const;
  // `position`, or the grapheme boundary just before it.
  qsizetype BoundaryAtOrBefore(qsizetype position) const;

 private:
  struct Step {
    TextEdit edit;
    EditKind kind;
    qsizetype cursorBefore;
    qsizetype anchorBefore;
  };
  // Applies `edit` backwards or forwards and tells what changed.
  TextEdit Apply(const TextEdit& edit, bool backwards);

  QString text_;
  qsizetype cursor_ = 0;
  qsizetype anchor_ = 0;
  std::vector<Step> undo_;
  std::vector<Step> redo_;
  // The next edit starts a step of its own, whatever its kind.
  bool runEnded_ = false;
  // Where the first character with a direction is, once looked for (-1: not yet, or none), and
  // that direction; an edit before it looks again.
  mutable qsizetype strongAt_ = -1;
  mutable bool rightToLeft_ = false;
};

}  // namespace table
