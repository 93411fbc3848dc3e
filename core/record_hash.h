#pragma once

// A 64-bit hash of a record's bytes, by which the recovery journal knows a record of the
// loaded file again: in a file changed since, the record a change was made on, and the bytes
// an undo puts back. Word by word, so that hashing a large block's rows costs little next to
// encoding it. Never 0, which stands for no record.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace table {

inline uint64_t HashMix(uint64_t x) {
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ull;
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ull;
  return x ^ (x >> 32);
}

inline constexpr uint64_t kRecordHashSeed = 0x9E3779B97F4A7C15ull;

// Continues `seed` over `bytes`: the hash of several pieces in order.
inline uint64_t RecordHash(std::string_view bytes, uint64_t seed = kRecordHashSeed) {
  uint64_t h = seed ^ (bytes.size() * 0xFF51AFD7ED558CCDull);
  const char* p = bytes.data();
  size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (((h << 29) | (h >> 35)) ^ (word * 0xFF51AFD7ED558CCDull)) * 0x9FB21C651E98DF25ull;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  h = HashMix(h ^ tail ^ (uint64_t{n} << 56));
  return h == 0 ? 1 : h;
}

}  // namespace table
