#include "grid/rules/find_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace table {
namespace {

constexpr AnsiCodePage kUtf8 = AnsiCodePage::Utf8;
constexpr AnsiCodePage k1252 = AnsiCodePage::Windows1252;

bool Matches(std::string_view text, std::string_view cell, AnsiCodePage page, FindOptions o) {
  const FindPattern pattern(text, page, o);
  CellMatcher matcher(pattern);
  return matcher.Matches(cell);
}

// Cells in their code page's bytes: the same characters in both, so that a pattern means the
// same whichever page the table is in.
TEST(FindPattern, RegularExpressionsReadCharactersInBothCodePages) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* cell;  // UTF-8
    bool caseSensitive;
    bool match;
  };
  const Case cases[] = {
      {"a class of accented letters", "^\\w+$", "Café", true, true},
      {"one dot is one character", "^Caf.$", "Café", true, true},
      {"unicode property", "\\p{Lu}", "éa\xC5\xA0", true, true},  // Š is 0x8A in 1252
      {"folded accented letter", "CAFÉ", "café", false, true},
      {"folded 1252 letter beyond Latin-1", "\xC5\xA1", "\xC5\xA0", false, true},  // š, Š
      {"case-sensitive keeps case", "CAFÉ", "café", true, false},
      {"digits", "\\d{3}", "a12b345", true, true},
      {"anchors are the cell's ends", "^b", "ab", true, false},
      {"no match", "z+", "Café", false, false},
  };
  for (const Case& c : cases) {
    for (const AnsiCodePage page : {kUtf8, k1252}) {
      SCOPED_TRACE(std::string(c.name) + " " + CodePageName(page));
      const std::string cell = FromUtf8(c.cell, page);
      ASSERT_EQ(ToUtf8(cell, page), c.cell);
      EXPECT_EQ(Matches(c.pattern, cell, page, {.caseSensitive = c.caseSensitive, .regex = true}),
                c.match);
    }
  }
}

TEST(FindPattern, WholeWordsNeedNoWordCharacterOnEitherSide) {
  struct Case {
    const char* name;
    const char* text;
    const char* cell;
    bool regex;
    bool match;
  };
  const Case cases[] = {
      {"alone", "cat", "cat", false, true},
      {"between blanks and punctuation", "cat", "a cat, too", false, true},
      {"inside a word", "cat", "concat", false, false},
      {"a later occurrence counts", "cat", "cats cat", false, true},
      {"an accented letter is a letter", "caf", "café", false, false},
      {"digits are word characters", "12", "a123", false, false},
      {"text that starts with punctuation", "-5", "x -5", false, true},
      {"pattern", "ca.", "concat cab", true, true},
      {"pattern inside a word", "ca.", "concat", true, false},
      {"pattern with alternatives", "a|cat", "concat a", true, true},
      {"pattern quoting to its end", "\\Qc.t", "c.t", true, true},
  };
  for (const Case& c : cases) {
    for (const AnsiCodePage page : {kUtf8, k1252}) {
      SCOPED_TRACE(std::string(c.name) + " " + CodePageName(page));
      EXPECT_EQ(Matches(c.text, FromUtf8(c.cell, page), page,
                        {.caseSensitive = true, .regex = c.regex, .wholeWords = true}),
                c.match);
    }
  }
}

TEST(FindPattern, APatternThatDoesNotCompileNamesWhereAndMatchesNothing) {
  const FindPattern open("ab(c", kUtf8, {.regex = true});
  ASSERT_TRUE(open.Error().has_value());
  EXPECT_FALSE(open.CanMatch());
  EXPECT_EQ(PatternErrorText(*open.Error()),
            "Error in the regular expression at character 5: missing closing parenthesis");
  // The position counts characters, not bytes, and whole words do not move it.
  const FindPattern accented("éé[", k1252, {.regex = true, .wholeWords = true});
  ASSERT_TRUE(accented.Error().has_value());
  EXPECT_EQ(accented.Error()->position, 4);
  CellMatcher matcher(open);
  EXPECT_FALSE(matcher.Matches("ab(c"));
  // The same text without regular expression is a text.
  EXPECT_TRUE(Matches("ab(c", "xab(cx", kUtf8, {}));
  EXPECT_FALSE(FindPattern("", kUtf8, {.regex = true}).CanMatch());
}

TEST(FindPattern, ReplaceEveryMatchWithGroupsInBothCodePages) {
  struct Case {
    const char* name;
    const char* text;
    FindOptions options;
    const char* with;
    const char* cell;
    const char* result;  // nullptr: unchanged
  };
  const Case cases[] = {
      {"groups swapped",
       "(\\w+)@(\\w+)",
       {.regex = true},
       "$2 at $1",
       "é@b, c@d",
       "b at é, d at c"},
      {"a dollar sign", "\\d+", {.regex = true}, "$$$0", "a 12 b 3", "a $12 b $3"},
      {"folded text", "ÉTÉ", {}, "x", "été, Été", "x, x"},
      {"whole words only", "ab", {.wholeWords = true}, "X", "ab abc ab", "X abc X"},
      {"a text's $1 is text", "b", {}, "$1", "abc", "a$1c"},
      {"nothing matches", "z", {.regex = true}, "y", "abc", nullptr},
      {"the same text again", "b", {}, "b", "abc", nullptr},
  };
  for (const Case& c : cases) {
    for (const AnsiCodePage page : {kUtf8, k1252}) {
      SCOPED_TRACE(std::string(c.name) + " " + CodePageName(page));
      const FindPattern pattern(c.text, page, c.options);
      const auto prepared = CellMatcher::PreparedReplacement(pattern, c.with);
      ASSERT_TRUE(prepared.has_value());
      CellMatcher matcher(pattern);
      std::string out;
      std::string error;
      const auto replaced = matcher.Replace(FromUtf8(c.cell, page), *prepared, out, error);
      if (c.result == nullptr) {
        EXPECT_EQ(replaced, CellMatcher::Replaced::None);
      } else {
        ASSERT_EQ(replaced, CellMatcher::Replaced::Changed);
        EXPECT_EQ(ToUtf8(out, page), c.result);
      }
    }
  }
}

TEST(FindPattern, ReplacementsTheCodePageCannotHoldAndMissingGroupsAreRefused) {
  const FindPattern pattern("(a)", k1252, {.regex = true});
  EXPECT_FALSE(CellMatcher::PreparedReplacement(pattern, "\xCE\xA9").has_value());  // Ω
  EXPECT_TRUE(
      CellMatcher::PreparedReplacement(FindPattern("(a)", kUtf8, {.regex = true}), "\xCE\xA9")
          .has_value());
  CellMatcher matcher(pattern);
  std::string out;
  std::string error;
  EXPECT_EQ(matcher.Replace("a", "$2", out, error), CellMatcher::Replaced::Failed);
  EXPECT_FALSE(error.empty());
}

// A pattern that back-tracks past PCRE2's limits on a cell gives up there: the pattern says so,
// with PCRE2's reason, instead of the cell reading as no match.
TEST(FindPattern, APatternThatGivesUpOnACellSaysSo) {
  const std::string nested = std::string(40, 'a') + "!c";
  // It would match, but repeating a group two million times overflows the matching's stack.
  const std::string deep = std::string(2'000'000, 'a') + "c";
  struct Case {
    const char* text;
    FindOptions options;
    const std::string& cell;
    const char* reason;  // nullptr: the limit depends on whether the pattern runs compiled
  };
  const Case cases[] = {
      {"(a+)+c$", {.regex = true}, nested, "match limit exceeded"},
      {"(A|AA)+[bc]", {.regex = true}, nested, "match limit exceeded"},  // folded
      {"(a|aa)+c", {.regex = true, .wholeWords = true}, nested, "match limit exceeded"},
      {"(a|b)*c", {.regex = true}, deep, nullptr},
  };
  for (const Case& c : cases) {
    for (const AnsiCodePage page : {kUtf8, k1252}) {
      SCOPED_TRACE(std::string(c.text) + " " + CodePageName(page));
      const FindPattern pattern(c.text, page, c.options);
      ASSERT_TRUE(pattern.CanMatch());
      CellMatcher matcher(pattern);
      EXPECT_TRUE(matcher.Matches("aac"));
      EXPECT_FALSE(pattern.GaveUp());
      EXPECT_FALSE(matcher.Matches(c.cell));
      EXPECT_TRUE(pattern.GaveUp());
      const std::string said = GaveUpText(pattern);
      EXPECT_TRUE(said.starts_with("The regular expression is too complex to search these cells ("))
          << said;
      if (c.reason != nullptr) {
        EXPECT_EQ(pattern.Regex()->GaveUpReason(), c.reason);
      }
      // A copy, as the dialog keeps one, tells the same.
      const FindPattern copy = pattern;  // NOLINT(performance-unnecessary-copy-initialization)
      EXPECT_TRUE(copy.GaveUp());
      // Given up, it matches nothing more, so that a search over many such cells ends soon.
      EXPECT_FALSE(matcher.Matches("aac"));
      // Replacing gives up on the cell too.
      const FindPattern replacing(c.text, page, c.options);
      CellMatcher replacer(replacing);
      std::string out;
      std::string error;
      EXPECT_EQ(replacer.Replace(c.cell, "x", out, error), CellMatcher::Replaced::Failed);
      EXPECT_TRUE(replacing.GaveUp());
    }
  }
  // Texts and patterns that do not back-track never give up.
  const FindPattern text("(a+)+$", kUtf8, {});
  CellMatcher matcher(text);
  EXPECT_FALSE(matcher.Matches(nested));
  EXPECT_FALSE(text.GaveUp());
}

}  // namespace
}  // namespace table
