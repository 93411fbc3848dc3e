/*
 * Turns away text that the code page cannot hold before a box takes it in. The checks share one
 * search for the first unfit character, report that one to the callback, and drop the whole piece
 * of text instead of trimming it. The page is asked anew at each check, so a changed code page
 * counts from the next input on.
 */
#include "grid/widgets/held_text_input.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "grid/rules/held_characters.h"

namespace table {
namespace {

// The first character of `text` that `page` cannot hold, the characters of `ignored` aside.
std::optional<char32_t> FirstNotHeld(const QString& text, AnsiCodePage page,
                                     const QString& ignored = {}) {
  // UTF-8 has room for every character, so no search is needed.
  if (page == AnsiCodePage::Utf8) return std::nullopt;
  QString checked = text;
  for (const QChar c : ignored) checked.remove(c);
  return FirstCharacterNotHeld(checked.toStdString(), page);
}

}  // namespace

bool HeldCharacters::Refuses(const QString& text) const {
  // Without a page source there is nothing to check against, so the text passes.
  if (!page || text.isEmpty()) return false;
  const auto c = FirstNotHeld(text, page(), lineBreakSymbols);
  if (c && refused) refused(*c);
  return c.has_value();
}

HeldTextValidator::HeldTextValidator(CodePageSource page, CharacterRefused refused, QObject* parent,
                                     QString lineBreakSymbols)
    : QValidator(parent),
      page_(std::move(page)),
      refused_(std::move(refused)),
      lineBreakSymbols_(std::move(lineBreakSymbols)) {}

QValidator::State HeldTextValidator::validate(QString& input, int&) const {
  if (const auto c = FirstNotHeld(input, page_(), lineBreakSymbols_)) {
    refused_(*c);
    // Invalid, unlike Intermediate, makes the line edit drop the change instead of letting it
    // stand as unfinished input.
    return Invalid;
  }
  return Acceptable;
}

HeldPlainTextEdit::HeldPlainTextEdit(CodePageSource page, CharacterRefused refused, QWidget* parent)
    : QPlainTextEdit(parent), page_(std::move(page)), refused_(std::move(refused)) {}

bool HeldPlainTextEdit::Refuses(const QString& text) const {
  const auto c = FirstNotHeld(text, page_());
  if (c) refused_(*c);
  return c.has_value();
}

void HeldPlainTextEdit::keyPressEvent(QKeyEvent* event) {
  // Keys that carry no text, such as the arrows, skip the check.
  if (!event->text().isEmpty() && Refuses(event->text())) {
    // Accepting the event keeps the refused key from travelling on to the parent widget.
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void HeldPlainTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() && Refuses(event->commitString())) {
    // The composition ends without its text.
    QInputMethodEvent empty;
    QPlainTextEdit::inputMethodEvent(&empty);
    event->accept();
    return;
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void HeldPlainTextEdit::insertFromMimeData(const QMimeData* source) {
  if (source != nullptr && source->hasText() && Refuses(source->text())) return;
  QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace table
