/*
 * Tests one cell at a time against a search and builds its replaced text, by one of two routes
 * chosen when the pattern is built. A compiled expression runs on the cell's UTF-8 form, while a
 * plain text is looked for in the cell's own bytes, with whole words checked at each hit.
 * CellMatcher keeps a reference to its pattern, which must outlive it, and reuses its buffers
 * between calls. A replacement goes through PreparedReplacement before Replace.
 */
#include "grid/rules/find_pattern.h"

#include <algorithm>

#include "core/word_characters.h"
#include "grid/rules/held_characters.h"
#include "grid/rules/window_texts.h"

namespace table {
namespace {

bool HasHighBytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

FindPattern::FindPattern(std::string_view text, AnsiCodePage page, FindOptions options)
    : page_(page),
      options_(options),
      needle_(options.regex ? std::string_view() : text, page, options.caseSensitive) {
  // An empty expression would match at every position, so none is built; the needle is empty too,
  // and CanMatch is false.
  if (options.regex && !text.empty())
    regex_.emplace(text, options.caseSensitive, options.wholeWords);
}

bool FindPattern::CanMatch() const { return regex_ ? regex_->Ok() : needle_.CanMatch(); }

const std::optional<PatternError>& FindPattern::Error() const {
  static const std::optional<PatternError> none;
  return regex_ ? regex_->Error() : none;
}

std::string PatternErrorText(const PatternError& error) {
  return "Error in the regular expression at character " + std::to_string(error.position) + ": " +
         error.message;
}

std::string GaveUpText(const FindPattern& pattern) {
  return std::string(window_texts::kPatternTooComplex) + " (" +
         (pattern.Regex() ? pattern.Regex()->GaveUpReason() : std::string()) + ")";
}

CellMatcher::CellMatcher(const FindPattern& pattern) : pattern_(pattern) {
  // An expression that did not compile leaves regex_ unset, and the tests then fall through to the
  // empty needle, which matches nothing.
  if (pattern.Regex() && pattern.Regex()->Ok()) regex_.emplace(*pattern.Regex());
}

std::string_view CellMatcher::AsUtf8(std::string_view cell) {
  // ASCII bytes read the same in both encodings, so only cells with a high byte are converted. The
  // view returned then lasts until the next conversion.
  if (pattern_.Page() == AnsiCodePage::Utf8 || !HasHighBytes(cell)) return cell;
  converted_ = ToUtf8(cell, AnsiCodePage::Windows1252);
  return converted_;
}

bool CellMatcher::LiteralCountsAt(std::string_view cell, size_t at) const {
  if (!pattern_.Options().wholeWords) return true;
  const AnsiCodePage page = pattern_.Page();
  return !WordCharacterBefore(cell, at, page) &&
         !WordCharacterAt(cell, at + pattern_.Needle().Size(), page);
}

bool CellMatcher::Matches(std::string_view cell) {
  if (regex_) return regex_->Matches(AsUtf8(cell));
  const FindNeedle& needle = pattern_.Needle();
  if (!needle.CanMatch()) return false;
  const char* const begin = cell.data();
  const char* const end = begin + cell.size();
  for (const char* p = begin;;) {
    const char* at = needle.FindIn(p, end);
    if (at == end) return false;
    if (LiteralCountsAt(cell, static_cast<size_t>(at - begin))) return true;
    // One byte on, not a whole text: "a-a" in "xa-a-a" is rejected at 1 after the x, but counts at
    // 3.
    p = at + 1;
  }
}

std::optional<std::string> CellMatcher::PreparedReplacement(const FindPattern& pattern,
                                                            std::string_view replacement) {
  if (FirstCharacterNotHeld(replacement, pattern.Page())) return std::nullopt;
  if (pattern.Regex()) return std::string(replacement);
  return FromUtf8(replacement, pattern.Page());
}

CellMatcher::Replaced CellMatcher::Replace(std::string_view cell, std::string_view prepared,
                                           std::string& out, std::string& error) {
  if (regex_) {
    const std::string_view subject = AsUtf8(cell);
    const int n = regex_->Substitute(subject, prepared, substituted_, error);
    // An expression that gave up at a match limit, now or earlier, also ends here.
    if (n < 0) return Replaced::Failed;
    if (n == 0) return Replaced::None;
    // Every character of the result comes from the cell or from the replacement, which the
    // code page holds: the conversion back loses nothing.
    out = pattern_.Page() == AnsiCodePage::Utf8 ? substituted_
                                                : FromUtf8(substituted_, pattern_.Page());
    return out == cell ? Replaced::None : Replaced::Changed;
  }
  const FindNeedle& needle = pattern_.Needle();
  if (!needle.CanMatch()) return Replaced::None;
  const char* const begin = cell.data();
  const char* const end = begin + cell.size();
  // `cell` must not view `out`, which is emptied before the cell is read. Its content is a result
  // only on Changed.
  out.clear();
  size_t copied = 0;
  bool any = false;
  for (const char* p = begin;;) {
    const char* at = needle.FindIn(p, end);
    if (at == end) break;
    const auto offset = static_cast<size_t>(at - begin);
    if (!LiteralCountsAt(cell, offset)) {
      p = at + 1;
      continue;
    }
    // With "ab" replaced by "x" in "1ab2ab", the hit at 1 adds "1x" and sets copied to 3; the hit
    // at 4 adds "2x".
    out.append(cell, copied, offset - copied);
    out.append(prepared);
    copied = offset + needle.Size();
    p = begin + copied;
    any = true;
  }
  if (!any) return Replaced::None;
  out.append(cell, copied);
  return out == cell ? Replaced::None : Replaced::Changed;
}

}  // namespace table
