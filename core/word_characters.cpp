#include "word_characters.h"

#include <unicode/uchar.h>

namespace table {
namespace {

// The code point of the UTF-8 sequence at text[at], or nothing for a broken one.
bool DecodeAt(std::string_view text, size_t at, uint32_t& cp) {
  const auto b = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  if (b < 0x80) {
    cp = b;
    return true;
  }
  if (b >= 0xC2 && b < 0xE0) {
    length = 2;
    cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b < 0xF0) {
    length = 3;
    cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b < 0xF5) {
    length = 4;
    cp = b & 0x07u;
  } else {
    return false;
  }
  if (text.size() - at < length) return false;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  return true;
}

}  // namespace

bool IsWordCharacter(uint32_t cp) {
  if (cp < 0x80) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
           cp == '_';
  }
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool WordCharacterAt(std::string_view text, size_t at, AnsiCodePage page) {
  if (at >= text.size()) return false;
  if (page == AnsiCodePage::Windows1252)
    return IsWordCharacter(Windows1252CodePoint(static_cast<unsigned char>(text[at])));
  uint32_t cp = 0;
  return DecodeAt(text, at, cp) && IsWordCharacter(cp);
}

bool WordCharacterBefore(std::string_view text, size_t at, AnsiCodePage page) {
  if (at == 0 || at > text.size()) return false;
  if (page == AnsiCodePage::Windows1252) return WordCharacterAt(text, at - 1, page);
  size_t start = at - 1;
  // A character is at most four bytes: its lead byte lies at most three before its end.
  while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
    --start;
  uint32_t cp = 0;
  size_t length = 0;
  if (!DecodeAt(text, start, cp)) return false;
  const auto lead = static_cast<unsigned char>(text[start]);
  length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return start + length == at && IsWordCharacter(cp);
}

}  // namespace table
