#pragma once

// What the find dialogs look for: a text or a regular expression, case-sensitive or folded,
// anywhere in a cell or as whole words, in a table's code page. A Windows-1252 cell is matched
// as the characters it holds: a regular expression reads it as its UTF-8 form, a text is
// looked for in its bytes (grid/rules/find.h). FindPattern is shared by the threads of a search;
// each tests cells through a CellMatcher of its own.

#include <optional>
#include <string>
#include <string_view>

#include "core/code_page.h"
#include "grid/rules/find.h"
#include "grid/rules/find_regex.h"

namespace table {

// The dialog's switches beside the text.
struct FindOptions {
  bool caseSensitive = false;
  bool regex = false;
  bool wholeWords = false;
  bool operator==(const FindOptions&) const = default;
};

class FindPattern {
 public:
  // `text` is UTF-8 as typed. The empty text matches nothing; so does a pattern that does not
  // compile (Error() says why).
  FindPattern(std::string_view text, AnsiCodePage page, FindOptions options);

  bool CanMatch() const;
  const std::optional<PatternError>& Error() const;
  AnsiCodePage Page() const { return page_; }
  const FindOptions& Options() const { return options_; }
  // The text in the code page, for a search without regular expression.
  const FindNeedle& Needle() const { return needle_; }
  // The pattern, for a search with one; nothing otherwise.
  const std::optional<FindRegex>& Regex() const { return regex_; }
  // Whether a regular expression gave up on a cell (FindRegex::GaveUp): from then on it matches
  // nothing, and a search, count or Replace All made with it has no answer. A text never does.
  bool GaveUp() const { return regex_ && regex_->GaveUp(); }

 private:
  AnsiCodePage page_;
  FindOptions options_;
  FindNeedle needle_;
  std::optional<FindRegex> regex_;
};

// "Error in the regular expression at character 5: missing closing parenthesis"
std::string PatternErrorText(const PatternError& error);
// "The regular expression is too complex to search these cells (match limit exceeded)", for a
// pattern that gave up.
std::string GaveUpText(const FindPattern& pattern);

// One thread's tests of cells against a pattern, and its replacements.
class CellMatcher {
 public:
  explicit CellMatcher(const FindPattern& pattern);

  bool Matches(std::string_view cell);
  // Whether the text found at byte `at` of `cell` is a match: with whole words, when no word
  // character stands right before or after it. (Literal searches only.)
  bool LiteralCountsAt(std::string_view cell, size_t at) const;

  // `replacement` (UTF-8) in the form Replace uses it: the code page's bytes for a text, UTF-8
  // with $1 ... for a regular expression. Nothing when the code page cannot hold a character
  // of it.
  static std::optional<std::string> PreparedReplacement(const FindPattern& pattern,
                                                        std::string_view replacement);
  enum class Replaced { None, Changed, Failed };
  // `cell` with every match replaced by `prepared`, left to right, into `out`; Failed with the
  // reason in `error` when the replacement names a group the pattern lacks.
  Replaced Replace(std::string_view cell, std::string_view prepared, std::string& out,
                   std::string& error);

 private:
  // The cell as UTF-8 for the regular expression: itself, or its Windows-1252 bytes converted.
  std::string_view AsUtf8(std::string_view cell);

  const FindPattern& pattern_;
  std::optional<FindRegex::Matcher> regex_;
  std::string converted_;
  std::string substituted_;
};

}  // namespace table
