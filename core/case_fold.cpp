/*
 * Folds text to upper case through a lookup table for Windows-1252, and otherwise by decoding
 * two-byte sequences and mapping their code points. FoldCasePrefix does the work into a caller's
 * array, and FoldCase runs it over a string as long as the text. A folded letter keeps its byte
 * count, so the output cannot outgrow the input.
 */
#include "case_fold.h"

#include <array>
#include <cstdint>

namespace table {
namespace {

std::array<unsigned char, 256> MakeWindows1252Upper() {
  std::array<unsigned char, 256> upper{};
  for (int i = 0; i < 256; ++i) upper[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c)
    upper[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 32);
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) upper[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 32);
  }
  upper[0x9A] = 0x8A;  // š
  upper[0x9C] = 0x8C;  // œ
  upper[0x9E] = 0x8E;  // ž
  upper[0xFF] = 0x9F;  // ÿ
  return upper;
}

const std::array<unsigned char, 256> kWindows1252Upper = MakeWindows1252Upper();

// Upper case of a two-byte code point, staying two bytes long.
uint32_t UpperTwoByte(uint32_t cp) {
  if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) return cp - 0x20;
  // The capital lies outside this block, but 0x178 still fits in two bytes (0xC5 0xB8).
  if (cp == 0xFF) return 0x178;
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp & ~1u;
  // Pairs start on an odd code point here: 0x13A gives 0x139, and 0x139 stays.
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1u) ? cp : cp - 1;
  if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) return cp - 0x20;
  if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;
  if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;
  return cp;
}

}  // namespace

size_t FoldCasePrefix(std::string_view text, AnsiCodePage page, char* out, size_t limit) {
  size_t i = 0;
  size_t n = 0;
  while (i < text.size() && n < limit) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || page == AnsiCodePage::Windows1252) {
      out[n++] = static_cast<char>(page == AnsiCodePage::Windows1252 ? kWindows1252Upper[b]
                                   : (b >= 'a' && b <= 'z')          ? b - 32
                                                                     : b);
      ++i;
      continue;
    }
    if (b >= 0xC2 && b < 0xE0 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // 0xC3 0xA9 decodes to 0xE9, folds to 0xC9 and is written as 0xC3 0x89.
      const uint32_t cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      const uint32_t up = UpperTwoByte(cp);
      out[n++] = static_cast<char>(0xC0 | (up >> 6));
      // A limit inside a pair keeps only its first byte, so the result is still a prefix of the
      // full fold.
      if (n < limit) out[n++] = static_cast<char>(0x80 | (up & 0x3F));
      i += 2;
      continue;
    }
    out[n++] = text[i++];
  }
  return n;
}

std::string FoldCase(std::string_view text, AnsiCodePage page) {
  std::string out(text.size(), '\0');
  out.resize(FoldCasePrefix(text, page, out.data(), out.size()));
  return out;
}

}  // namespace table
