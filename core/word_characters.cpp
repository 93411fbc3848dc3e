#include "word_characters.h"

#include <unicode/uchar.h>

#include "utf8_sequence.h"

namespace table {
namespace {

// The code point of the character at text[at] and its length in bytes; false for bytes that
// are no valid UTF-8 character.
bool DecodeAt(std::string_view text, size_t at, uint32_t& cp, size_t& length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
  if (bytes[0] < 0x80) {
    cp = bytes[0];
    length = 1;
    return true;
  }
  return DecodeUtf8Sequence(bytes, text.size() - at, length, cp);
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
  size_t length = 0;
  return DecodeAt(text, at, cp, length) && IsWordCharacter(cp);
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
  return DecodeAt(text, start, cp, length) && start + length == at && IsWordCharacter(cp);
}

}  // namespace table
