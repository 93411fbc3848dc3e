/*
 * Turns a typed answer into a stored column title, and words the messages for answers that are not
 * taken. The answer is cut first, then checked against the code page, then converted and stored,
 * so a character beyond the cut cannot cause a refusal.
 */
#include "grid/rules/column_title.h"

#include "core/code_page.h"
#include "core/delimiter.h"
#include "core/settings.h"
#include "core/table.h"
#include "grid/rules/held_characters.h"
#include "grid/rules/window_texts.h"

namespace table {
namespace {

std::string CutAnswer(std::string_view answerUtf8) {
  std::string cut(answerUtf8);
  // The limit counts UTF-16 units although the text is UTF-8: a character above U+FFFF uses up two
  // of the 29.
  CutToUtf16Units(cut, kHeaderTitleUnits);
  return cut;
}

char SavedDelimiter(const Table& t) { return t.Delimiter; }

}  // namespace

TitleOutcome SetColumnTitle(Table& t, int32_t column, std::string_view answerUtf8) {
  t.Dirty = 1;
  const std::string cut = CutAnswer(answerUtf8);
  if (cut.empty()) return TitleOutcome::Unchanged;
  if (FirstCharacterNotHeld(cut, t.CodePage)) return TitleOutcome::NotHeld;
  std::string title = FromUtf8(cut, t.CodePage);
  std::string& stored = t.HeaderTitles[static_cast<size_t>(column)];
  // The file's byte-order mark is read as the start of the first title: a title typed over it
  // keeps it, so the file still starts with it.
  if (column == 1 && stored.starts_with(kUtf8ByteOrderMark) &&
      !title.starts_with(kUtf8ByteOrderMark)) {
    // Added after the cut, so the mark takes nothing from the title's length.
    title.insert(0, kUtf8ByteOrderMark);
  }
  stored = std::move(title);
  NoteTitleChanged(t, column);
  return TitleOutcome::Set;
}

std::string TitleNotHeldText(const Table& t, std::string_view answerUtf8) {
  // Cut just as SetColumnTitle does, so the character named is the one that stopped it.
  const auto c = FirstCharacterNotHeld(CutAnswer(answerUtf8), t.CodePage);
  return c ? CharacterNotHeldText(*c, t.CodePage) : std::string();
}

std::string TitleRefusalText(const Table& t) {
  const char delimiter = SavedDelimiter(t);
  // A tab would be invisible between quotes, so it is named; a comma shows as ",".
  const std::string shown = delimiter == '\t' ? "TAB" : "\"" + std::string(1, delimiter) + "\"";
  return window_texts::kTitleRefused + shown + window_texts::kTitleRefusedEnd;
}

}  // namespace table
