/*
 * Checks which character of a UTF-8 text a file's code page cannot store, and how the refusal is
 * worded for the user.
 */
#include "grid/rules/held_characters.h"

#include <gtest/gtest.h>

namespace table {
namespace {

TEST(HeldCharacters, Windows1252HoldsWhatItsBytesShow) {
  // Whatever a byte of the code page shows can be typed back, the undefined five included.
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    // The explicit length of 1 keeps byte 0 a character instead of an empty string.
    EXPECT_EQ(FirstCharacterNotHeld(ToUtf8(std::string_view(&byte, 1), AnsiCodePage::Windows1252),
                                    AnsiCodePage::Windows1252),
              std::nullopt)
        << b;
  }
  struct Case {
    const char* name;
    const char* text;
    std::optional<char32_t> refused;
  };
  // U+0080 is refused because byte 0x80 shows the euro sign, so the control would read back as
  // another character. With two refusable characters, U+4E2D before U+017B, the earlier is
  // expected.
  const Case cases[] = {
      {"ascii", "plain ? text", std::nullopt},
      {"latin-1 and euro", "caf\u00E9 \u20AC \u0178", std::nullopt},
      {"polish letter", "a\u017Bb", U'\u017B'},
      {"the first of several", "\u00E9\u4E2D\u017B", U'\u4E2D'},
      {"a control the code page maps", "x\u0080", U'\u0080'},
      {"emoji", "\U0001F600", U'\U0001F600'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FirstCharacterNotHeld(c.text, AnsiCodePage::Windows1252), c.refused);
    EXPECT_EQ(FirstCharacterNotHeld(c.text, AnsiCodePage::Utf8), std::nullopt);
  }
}

TEST(HeldCharacters, TheTextNamesTheCharacterAndTheCodePage) {
  EXPECT_EQ(CharacterNotHeldText(U'\u017B', AnsiCodePage::Windows1252),
            "  Not typed: \"\u017B\" (U+017B) cannot be stored in a Windows-1252 file");
  // A character beyond U+FFFF must appear whole, with five hex digits where U+017B is padded to
  // four.
  EXPECT_NE(
      CharacterNotHeldText(U'\U0001F600', AnsiCodePage::Windows1252).find("\U0001F600\" (U+1F600)"),
      std::string::npos);
}

}  // namespace
}  // namespace table
