/*
 * Checks the mapping between code page bytes and UTF-8 in both directions, including input that
 * has no counterpart on the other side.
 */
#include "core/code_page.h"

#include <gtest/gtest.h>

#include "core/case_fold.h"

namespace table {
namespace {

TEST(CodePage, EveryWindows1252ByteSurvivesTheUserInterface) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string shown = ToUtf8(byte, AnsiCodePage::Windows1252);
    EXPECT_TRUE(IsValidUtf8(shown)) << b;
    EXPECT_EQ(FromUtf8(shown, AnsiCodePage::Windows1252), byte) << b;
  }
  EXPECT_EQ(ToUtf8("\x80", AnsiCodePage::Windows1252), "\xE2\x82\xAC");  // the euro sign
  // U+4E2D has no Windows-1252 byte, so it turns into a question mark.
  EXPECT_EQ(FromUtf8("\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD", AnsiCodePage::Windows1252),
            "\x80 \xE9 ?");
}

TEST(CodePage, Utf8TextPassesUnchanged) {
  const std::string text = "caf\xC3\xA9 \xF0\x9F\x98\x80";
  EXPECT_EQ(ToUtf8(text, AnsiCodePage::Utf8), text);
  EXPECT_EQ(FromUtf8(text, AnsiCodePage::Utf8), text);
  // 0xFF can't occur in UTF-8, so U+FFFD replaces it.
  EXPECT_EQ(ToUtf8("a\xFF", AnsiCodePage::Utf8), "a\xEF\xBF\xBD");
  // A lone 0xE9 lacks its continuation bytes, which rules out UTF-8.
  EXPECT_STREQ(CodePageName(DetectCodePage("\xE9")), "Windows-1252");
}

}  // namespace
}  // namespace table
