#pragma once

// Finding the few bytes that matter (delimiters, quotes, line ends) in long runs of bytes
// that do not, sixteen at a time where the processor allows.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace table {

// Four bytes to look for; repeat one to look for fewer.
struct Needles {
  char a, b, c, d;
};

// The first position in [p, end) holding one of the needles, or `end`. May read up to 15
// bytes past `end` (the buffers it is used on carry padding).
inline const char* FindAny(const char* p, const char* end, Needles n) {
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi8(n.a), b = _mm_set1_epi8(n.b);
  const __m128i c = _mm_set1_epi8(n.c), d = _mm_set1_epi8(n.d);
  while (p < end) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) {
      const char* at = p + __builtin_ctz(mask);
      return at < end ? at : end;
    }
    p += 16;
  }
  return end;
#else
  for (; p < end; ++p) {
    const char x = *p;
    if (x == n.a || x == n.b || x == n.c || x == n.d) return p;
  }
  return end;
#endif
}

// Calls hit(position) for every byte in [p, end) that is one of the needles, in order, and
// returns whether every byte of the range is ASCII: one pass for what a scan of a whole file
// wants to know. May read up to 15 bytes past `end`.
template <typename Hit>
bool ForEachNeedle(const char* p, const char* end, Needles n, Hit&& hit) {
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi8(n.a), b = _mm_set1_epi8(n.b);
  const __m128i c = _mm_set1_epi8(n.c), d = _mm_set1_epi8(n.d);
  unsigned high = 0;
  for (; p < end; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto left = static_cast<size_t>(end - p);
    const unsigned inside = left >= 16 ? 0xFFFFu : (1u << left) - 1;
    high |= static_cast<unsigned>(_mm_movemask_epi8(v)) & inside;
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found)) & inside; mask != 0;
         mask &= mask - 1)
      hit(p + __builtin_ctz(mask));
  }
  return high == 0;
#else
  bool ascii = true;
  for (; p < end; ++p) {
    const char x = *p;
    ascii = ascii && (static_cast<unsigned char>(x) & 0x80) == 0;
    if (x == n.a || x == n.b || x == n.c || x == n.d) hit(p);
  }
  return ascii;
#endif
}

}  // namespace table
