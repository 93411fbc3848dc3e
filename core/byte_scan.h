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

}  // namespace table
