/*
 * Checks and converts text between UTF-8 and Windows-1252. One sequence checker decides what
 * counts as a valid character for the validity test and for both conversions, so they agree on
 * where each character ends. Bytes 0x80 to 0x9F go through one table, indexed when decoding and
 * searched when encoding. The conversions never fail on malformed input: they substitute or carry
 * over the bad byte and go on with the next one.
 */
#include "code_page.h"

#include <cstdint>
#include <cstring>

namespace table {
namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid sequence starting at `p` (at most `left` bytes), or 0.
size_t SequenceLength(const unsigned char* p, size_t left) {
  // Read without a check, so `left` must be at least 1; the callers' loops end at 0.
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  if (b < 0xC2) return 0;  // continuation byte or overlong two-byte form
  // `left` is tested before p[1] is read, so a sequence cut off at the end gives 0 without reading
  // past the buffer.
  if (b < 0xE0) return left >= 2 && IsContinuation(p[1]) ? 2 : 0;
  if (b < 0xF0) {
    if (left < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (b == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b < 0xF5) {
    if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) {
      return 0;
    }
    if (b == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (b == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  while (left != 0) {
    // Most text is ASCII: test eight bytes at a time.
    if (left >= 8) {
      uint64_t word;
      // Copied because `p` may have any alignment. The mask tests the top bit of all eight bytes,
      // so byte order does not matter.
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        left -= 8;
        continue;
      }
    }
    const size_t n = SequenceLength(p, left);
    if (n == 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

const char* CodePageName(AnsiCodePage page) {
  return page == AnsiCodePage::Utf8 ? "UTF-8" : "Windows-1252";
}

}  // namespace table

namespace table {
namespace {

// Windows-1252 bytes 0x80 ... 0x9F; 0 where the code page has no character (kept as the
// C1 control of the same number).
constexpr uint16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Stops at the three-byte form, which covers every table entry and byte value passed in: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

uint32_t Windows1252CodePoint(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const uint16_t mapped = kHigh1252[byte - 0x80];
  return mapped != 0 ? mapped : byte;
}

std::string ToUtf8(std::string_view bytes, AnsiCodePage page) {
  std::string out;
  // Only a starting size: one Windows-1252 byte can grow to three.
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  while (left != 0) {
    const unsigned char b = *p;
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++p;
      --left;
      continue;
    }
    if (page == AnsiCodePage::Windows1252) {
      // Testing for 0xA0 first keeps the table index within 0 to 31.
      const uint16_t mapped = b >= 0xA0 ? b : kHigh1252[b - 0x80];
      AppendUtf8(out, mapped != 0 ? mapped : b);
      ++p;
      --left;
      continue;
    }
    const size_t n = SequenceLength(p, left);
    // Skipping a single byte keeps valid text that follows a broken sequence: E2 82 41 gives two
    // replacement characters, then "A".
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++p;
      --left;
    } else {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
      left -= n;
    }
  }
  return out;
}

std::string FromUtf8(std::string_view text, AnsiCodePage page) {
  if (page == AnsiCodePage::Utf8) return std::string(text);
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left != 0) {
    size_t n = SequenceLength(p, left);
    // A byte that starts no valid sequence counts as the code point of its own value: a stray 0xE9
    // is written as 0xE9, a stray 0x80 as "?".
    if (n == 0) n = 1;
    uint32_t cp = p[0];
    // The lead byte gives the high bits: C3 A9 becomes (3 << 6) | 0x29 = 0xE9.
    if (n == 2) cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    if (n == 3) cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    if (n == 4) cp = 0x110000;  // beyond the code page
    char byte = '?';
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) ||
        (cp >= 0x80 && cp <= 0x9F && kHigh1252[cp - 0x80] == 0)) {
      // The five bytes the code page leaves undefined came in as the controls of their number.
      byte = static_cast<char>(cp);
    } else {
      for (int i = 0; i < 32; ++i) {
        // The position gives the byte: U+2122 is entry 25, so 0x80 + 25 = 0x99. Without a match
        // "?" stays.
        if (kHigh1252[i] == cp && cp != 0) byte = static_cast<char>(0x80 + i);
      }
    }
    out += byte;
    p += n;
    left -= n;
  }
  return out;
}

}  // namespace table
