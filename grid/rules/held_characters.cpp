/*
 * Finds the first character of a UTF-8 text that a code page has no byte for, and words the
 * message that refuses it. The text is walked one sequence at a time: ASCII is skipped, and other
 * sequences are decoded to a code point, then accepted by range or by a trial conversion. The
 * message encodes that code point back to UTF-8 to show it.
 */
#include "grid/rules/held_characters.h"

#include <cstdio>

#include "grid/rules/window_texts.h"

namespace table {
namespace {

// The length a lead byte announces; a stray continuation byte stands alone.
size_t SequenceLength(unsigned char lead) {
  // Tested from the highest bound down, so each test needs only a lower limit: 0xE2 fails the
  // first, passes the second and gives 3.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The bytes present choose the case, not the lead, so a sequence cut off by the end of the text
// reads nothing past it. E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
char32_t Decode(std::string_view seq) {
  const auto byte = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(seq[i]));
  };
  switch (seq.size()) {
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
             (byte(3) & 0x3F);
    default:
      return byte(0);
  }
}

}  // namespace

std::optional<char32_t> FirstCharacterNotHeld(std::string_view utf8, AnsiCodePage page) {
  if (page == AnsiCodePage::Utf8) return std::nullopt;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // substr stops at the end of the text, so adding seq.size() below never carries i past it.
    const std::string_view seq = utf8.substr(i, SequenceLength(lead));
    const char32_t c = Decode(seq);
    // Latin-1 letters are the common case; the rest asks the conversion itself, which gives
    // "?" for what the code page has no byte for.
    if (!(c >= 0xA0 && c <= 0xFF) && FromUtf8(seq, page) == "?") return c;
    i += seq.size();
  }
  return std::nullopt;
}

std::string CharacterNotHeldText(char32_t c, AnsiCodePage page, const char* lead) {
  std::string utf8;
  // The reverse of Decode: U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
  if (c < 0x80) {
    utf8 += static_cast<char>(c);
  } else if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (c >> 18));
    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return std::string(lead != nullptr ? lead : window_texts::kNotTyped) + "\"" + utf8 + "\" (" +
         code + ") cannot be stored in a " + CodePageName(page) + " file";
}

}  // namespace table
