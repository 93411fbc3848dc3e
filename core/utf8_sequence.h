#pragma once

// Reading one UTF-8 character from bytes that may not be valid UTF-8.

#include <cstddef>
#include <cstdint>

namespace table {

// How many bytes UTF-8 takes for code point `cp`.
inline size_t Utf8Length(uint32_t cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// The code point of the valid sequence of two to four bytes at `p` (`available` bytes there),
// and its `length`; false for a lone byte, a broken or overlong sequence, a surrogate or a code
// point past U+10FFFF, which callers keep as bytes.
inline bool DecodeUtf8Sequence(const unsigned char* p, size_t available, size_t& length,
                               uint32_t& cp) {
  const unsigned char b = p[0];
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
  if (available < length) return false;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (p[i] & 0x3Fu);
  }
  return Utf8Length(cp) == length && !(cp >= 0xD800 && cp < 0xE000) && cp <= 0x10FFFF;
}

}  // namespace table
