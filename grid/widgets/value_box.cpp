/*
 * Holds a long line as several text blocks and hides the cuts from whoever reads the text.
 * SetValueText marks each block that continues a line through its user state; TextBetween reads
 * the marks to leave the cuts out, and both ValueText and the clipboard data go through it.
 * keyPressEvent reads the same marks, so that deleting across a cut takes a character.
 */
#include "grid/widgets/value_box.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace table {
namespace {

// A block that goes on the line of the block before it.
constexpr int kSoftContinuation = 1;

}  // namespace

void ValueBox::SetValueText(const QString& value) {
  bool longLine = false;
  for (qsizetype start = 0; start < value.size() && !longLine;) {
    const qsizetype lf = value.indexOf(QLatin1Char('\n'), start);
    const qsizetype end = lf < 0 ? value.size() : lf;
    longLine = end - start > kSoftLineLength;
    start = end + 1;
  }
  if (!longLine) {
    setPlainText(value);
    return;
  }
  // Cut the long lines into blocks; the blocks that continue a line are marked.
  QString text;
  text.reserve(value.size() + value.size() / kSoftLineLength + 1);
  std::vector<bool> continues;
  qsizetype start = 0;
  while (true) {
    const qsizetype lf = value.indexOf(QLatin1Char('\n'), start);
    const qsizetype end = lf < 0 ? value.size() : lf;
    // A line of 10000 characters gives blocks of 4096, 4096 and 1808. `at == start` lets an empty
    // line through once, adding no text.
    for (qsizetype at = start; at < end || at == start; at += kSoftLineLength) {
      if (at > start) {
        text += QLatin1Char('\n');
        continues.push_back(true);
      }
      text += QStringView(value).mid(at, std::min<qsizetype>(kSoftLineLength, end - at));
    }
    if (lf < 0) break;
    text += QLatin1Char('\n');
    continues.push_back(false);
    start = lf + 1;
  }
  setPlainText(text);
  // `continues` has one entry for each break put into `text`, so its first entry belongs to the
  // second block.
  QTextBlock block = document()->firstBlock().next();
  for (const bool soft : continues) {
    if (!block.isValid()) break;
    if (soft) block.setUserState(kSoftContinuation);
    block = block.next();
  }
}

QString ValueBox::TextBetween(int from, int to) const {
  QString text;
  for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
       block = block.next()) {
    const int begin = std::max(from, block.position());
    // length() counts the block's separator, hence the - 1. With blocks "ab" and "cd" at positions
    // 0 and 3, the range 1 to 4 gives "b", a break and "c".
    const int end = std::min(to, block.position() + block.length() - 1);
    if (block.position() > from && block.userState() != kSoftContinuation)
      text += QLatin1Char('\n');
    if (end > begin) text += block.text().mid(begin - block.position(), end - begin);
  }
  return text;
}

QString ValueBox::ValueText() const { return TextBetween(0, document()->characterCount() - 1); }

void ValueBox::keyPressEvent(QKeyEvent* event) {
  QTextCursor cursor = textCursor();
  const bool backspace = event->key() == Qt::Key_Backspace;
  const bool del = event->key() == Qt::Key_Delete;
  if ((backspace || del) && event->modifiers() == Qt::NoModifier && !cursor.hasSelection()) {
    const QTextBlock block = cursor.block();
    if (backspace && cursor.atBlockStart() && block.userState() == kSoftContinuation) {
      // Steps over the cut first: deleting from here would only join the two blocks and leave the
      // value unchanged.
      cursor.movePosition(QTextCursor::PreviousCharacter);
      cursor.deletePreviousChar();
      setTextCursor(cursor);
      event->accept();
      return;
    }
    // After the last block next() is invalid and its state is -1, so the key goes to the base
    // class.
    if (del && cursor.atBlockEnd() && block.next().userState() == kSoftContinuation) {
      cursor.movePosition(QTextCursor::NextCharacter);
      cursor.deleteChar();
      setTextCursor(cursor);
      event->accept();
      return;
    }
  }
  HeldPlainTextEdit::keyPressEvent(event);
}

QMimeData* ValueBox::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  auto* data = new QMimeData;
  data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
  return data;
}

}  // namespace table
