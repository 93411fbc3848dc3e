#include "case_fold.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>
#include <vector>

#include "utf8_sequence.h"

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

// Unicode's simple case folding (ICU), kept only where the folded character takes as many
// bytes as the character itself: folding then keeps every text's length, so that finding
// compares a cell's bytes in place and sorting compares key bytes side by side. The few
// characters whose fold is longer or shorter (the Kelvin sign, long s, capital sharp s) stay
// as they are. A fold into ASCII is upper-cased, as ASCII letters are.
uint32_t FoldOne(uint32_t cp) {
  auto folded = static_cast<uint32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
  if (folded >= 'a' && folded <= 'z') folded -= 32;
  return Utf8Length(folded) == Utf8Length(cp) ? folded : cp;
}

// The folds of the characters below U+10000, looked up once.
const std::vector<uint16_t>& BasicPlaneFolds() {
  static const std::vector<uint16_t> folds = [] {
    std::vector<uint16_t> table(0x10000);
    for (uint32_t cp = 0; cp < 0x10000; ++cp)
      table[cp] = static_cast<uint16_t>(cp >= 0xD800 && cp < 0xE000 ? cp : FoldOne(cp));
    return table;
  }();
  return folds;
}

void EncodeSequence(uint32_t cp, size_t length, char* out) {
  static constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t i = length; i-- > 1;) {
    out[i] = static_cast<char>(0x80 | (cp & 0x3F));
    cp >>= 6;
  }
  out[0] = static_cast<char>(kLead[length] | cp);
}

}  // namespace

uint32_t FoldCodePoint(uint32_t cp) {
  if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
  if (cp < 0x10000) return BasicPlaneFolds()[cp];
  return FoldOne(cp);
}

size_t FoldCasePrefix(std::string_view text, AnsiCodePage page, char* out, size_t limit) {
  size_t i = 0;
  size_t n = 0;
  if (page == AnsiCodePage::Windows1252) {
    for (; i < text.size() && n < limit; ++i)
      out[n++] = static_cast<char>(kWindows1252Upper[static_cast<unsigned char>(text[i])]);
    return n;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::vector<uint16_t>* folds = nullptr;
  while (i < text.size() && n < limit) {
    const unsigned char b = bytes[i];
    if (b < 0x80) {
      out[n++] = static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t cp = 0;
    if (!DecodeUtf8Sequence(bytes + i, text.size() - i, length, cp)) {
      out[n++] = text[i++];
      continue;
    }
    if (folds == nullptr) folds = &BasicPlaneFolds();
    const uint32_t folded = cp < 0x10000 ? (*folds)[cp] : FoldOne(cp);
    char encoded[4];
    EncodeSequence(folded, length, encoded);
    for (size_t k = 0; k < length && n < limit; ++k) out[n++] = encoded[k];
    i += length;
  }
  return n;
}

std::string FoldCase(std::string_view text, AnsiCodePage page) {
  std::string out(text.size(), '\0');
  out.resize(FoldCasePrefix(text, page, out.data(), out.size()));
  return out;
}

}  // namespace table
