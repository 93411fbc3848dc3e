#include "grid/rules/find.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "core/case_fold.h"
#include "core/table.h"
#include "grid/rules/window_texts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TABLE_FIND_AVX2 1
#endif

namespace table {
namespace {

// Neighbouring cells whose bytes lie this close together in the content arena are searched as
// one run of bytes: what lies between them is a delimiter, quotes and a line end, so a hit
// there costs one look at the cells around it. Farther apart (rows deleted, rows sorted) the
// bytes between would be searched for nothing.
constexpr uint64_t kMaxGap = 256;

// A needle this long or shorter is folded on the stack when a place is tested.
constexpr size_t kStackFold = 1024;

#if defined(__SSE2__)
// The positions of the 16 bytes at `at` that hold one of the set's bytes, as bits.
template <typename Set>
inline unsigned MatchMask(const Set& set, const char* at) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hit = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(set.bytes[0])));
  for (int i = 1; i < set.count; ++i)
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(set.bytes[i]))));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

#if defined(TABLE_FIND_AVX2)
template <typename Set>
__attribute__((target("avx2"))) inline unsigned MatchMask32(const Set& set, const char* at) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i hit = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(set.bytes[0])));
  for (int i = 1; i < set.count; ++i)
    hit = _mm256_or_si256(hit,
                          _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(set.bytes[i]))));
  return static_cast<unsigned>(_mm256_movemask_epi8(hit));
}

// Thirty-two places at a time from `p` while they all lie at or before `last`. Returns the first
// place `test` accepts, or in `p` where the caller goes on.
template <typename Set, typename Test>
__attribute__((target("avx2"))) const char* Scan32(const Set (&sets)[3], const size_t (&at)[3],
                                                   const char*& p, const char* last,
                                                   const Test& test) {
  while (last - p >= 31) {
    unsigned mask = MatchMask32(sets[0], p + at[0]) & MatchMask32(sets[1], p + at[1]);
    if (mask != 0) mask &= MatchMask32(sets[2], p + at[2]);
    while (mask != 0) {
      const char* at = p + __builtin_ctz(mask);
      if (test(at)) return at;
      mask &= mask - 1;
    }
    p += 32;
  }
  return nullptr;
}

bool useAvx2 = __builtin_cpu_supports("avx2");
#endif

template <typename Set>
inline bool InSet(const Set& set, char c) {
  const auto b = static_cast<unsigned char>(c);
  for (int i = 0; i < set.count; ++i) {
    if (set.bytes[static_cast<size_t>(i)] == b) return true;
  }
  return false;
}

}  // namespace

FindNeedle::FindNeedle(std::string_view text, AnsiCodePage page, bool caseSensitive)
    : page_(page), fold_(!caseSensitive) {
  std::string bytes = FromUtf8(text, page);
  // FromUtf8 puts "?" for what the code page lacks; such a text is in no cell.
  if (bytes.empty() || ToUtf8(bytes, page) != text) return;
  bytes_ = fold_ ? FoldCase(bytes, page) : std::move(bytes);

  // Look for the text's first, middle and last positions when they are selective, else for
  // the nearest positions that are. Three positions keep texts like "10000000" in a table of
  // numbers from stopping at every "1" with a "0" seven bytes on.
  const size_t n = bytes_.size();
  size_t at = 0;
  while (at < n && RawBytesAt(at).count > 4) ++at;
  if (at == n) return;  // every place is tested in full
  firstAt_ = secondAt_ = middleAt_ = at;
  first_ = second_ = middle_ = RawBytesAt(at);
  for (size_t j = n - 1; j > at; --j) {
    const ByteSet set = RawBytesAt(j);
    if (set.count <= 4) {
      secondAt_ = j;
      second_ = set;
      break;
    }
  }
  for (size_t j = (firstAt_ + secondAt_) / 2; j > firstAt_; --j) {
    const ByteSet set = RawBytesAt(j);
    if (set.count <= 4) {
      middleAt_ = j;
      middle_ = set;
      break;
    }
  }
}

FindNeedle::ByteSet FindNeedle::RawBytesAt(size_t position) const {
  std::array<bool, 256> can{};
  const auto want = static_cast<unsigned char>(bytes_[position]);
  can[want] = true;  // the byte itself: folding keeps what is not a letter
  if (fold_) {
    if (page_ == AnsiCodePage::Windows1252 || want < 0x80) {
      for (int x = 0; x < (page_ == AnsiCodePage::Windows1252 ? 256 : 0x80); ++x) {
        const char raw = static_cast<char>(x);
        char folded = 0;
        FoldCasePrefix({&raw, 1}, page_, &folded, 1);
        if (static_cast<unsigned char>(folded) == want) can[static_cast<size_t>(x)] = true;
      }
    } else {
      // Folding keeps each character's length, so a place that holds the text holds, where the
      // text has this character, one of the same length that folds to it: its byte at the same
      // offset is what may stand here. Case pairs beyond U+FFFF all lie below U+20000.
      const size_t n = bytes_.size();
      size_t start = position;
      while (start > 0 && (static_cast<unsigned char>(bytes_[start]) & 0xC0) == 0x80) --start;
      const auto lead = static_cast<unsigned char>(bytes_[start]);
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      const size_t offset = position - start;
      uint32_t folded = lead & (0x7Fu >> length);
      for (size_t i = 1; i < length && start + i < n; ++i)
        folded = (folded << 6) | (static_cast<unsigned char>(bytes_[start + i]) & 0x3Fu);
      static constexpr uint32_t kFirst[5] = {0, 0, 0x80, 0x800, 0x10000};
      static constexpr uint32_t kEnd[5] = {0, 0, 0x800, 0x10000, 0x20000};
      for (uint32_t cp = kFirst[length]; cp < kEnd[length]; ++cp) {
        if (FoldCodePoint(cp) != folded) continue;
        const int shift = static_cast<int>(6 * (length - 1 - offset));
        const auto top = static_cast<unsigned char>(0xF0 << (4 - length));
        can[offset == 0 ? static_cast<unsigned char>(top | (cp >> shift))
                        : static_cast<unsigned char>(0x80 | ((cp >> shift) & 0x3F))] = true;
      }
    }
  }
  ByteSet set;
  for (size_t x = 0; x < can.size(); ++x) {
    if (!can[x]) continue;
    if (set.count == 4) {
      set.count = 5;  // too many to look for at once
      return set;
    }
    set.bytes[static_cast<size_t>(set.count++)] = static_cast<unsigned char>(x);
  }
  for (int i = set.count; i < 4; ++i) set.bytes[static_cast<size_t>(i)] = set.bytes[0];
  return set;
}

bool FindNeedle::MatchesAt(const char* at) const {
  const size_t n = bytes_.size();
  if (!fold_) return std::memcmp(at, bytes_.data(), n) == 0;
  if (n <= kStackFold) {
    char folded[kStackFold];
    FoldCasePrefix({at, n}, page_, folded, n);
    return std::memcmp(folded, bytes_.data(), n) == 0;
  }
  return FoldCase({at, n}, page_) == bytes_;
}

const char* FindNeedle::FindIn(const char* begin, const char* end) const {
  const size_t n = bytes_.size();
  if (n == 0 || static_cast<size_t>(end - begin) < n) return end;
  const char* const last = end - n;  // the last place an occurrence may start
  const char* p = begin;
  if (first_.count == 0) {
    for (; p <= last; ++p) {
      if (MatchesAt(p)) return p;
    }
    return end;
  }
#if defined(TABLE_FIND_AVX2)
  if (useAvx2) {
    const ByteSet sets[3] = {first_, second_, middle_};
    const size_t positions[3] = {firstAt_, secondAt_, middleAt_};
    const char* at =
        Scan32(sets, positions, p, last, [this](const char* place) { return MatchesAt(place); });
    if (at != nullptr) return at;
  }
#endif
#if defined(__SSE2__)
  // Sixteen places at a time; every byte read lies before `end`.
  while (last - p >= 15) {
    unsigned mask = MatchMask(first_, p + firstAt_) & MatchMask(second_, p + secondAt_);
    if (mask != 0) mask &= MatchMask(middle_, p + middleAt_);
    while (mask != 0) {
      const char* at = p + __builtin_ctz(mask);
      if (MatchesAt(at)) return at;
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  for (; p <= last; ++p) {
    if (InSet(first_, p[firstAt_]) && InSet(second_, p[secondAt_]) && MatchesAt(p)) return p;
  }
  return end;
}

void FindNeedle::ScanWithoutAvx2ForTesting(bool without) {
#if defined(TABLE_FIND_AVX2)
  useAvx2 = !without && __builtin_cpu_supports("avx2");
#else
  (void)without;
#endif
}

bool FindNeedle::Matches(std::string_view cell) const {
  return FindIn(cell.data(), cell.data() + cell.size()) != cell.data() + cell.size();
}

FindRange CellFindRange(const Table& t, FindDirection direction) {
  const int64_t cols = t.ColCount;
  const int64_t cells = cols * ShownRowCount(t);
  if (cells <= 0) return {0, 0, direction};
  const int64_t current = std::clamp<int64_t>(cols * t.CurrentRow + t.CurrentCol, 0, cells - 1);
  return direction == FindDirection::Forward ? FindRange{current + 1, cells, direction}
                                             : FindRange{0, current, direction};
}

FindRange RowFindRange(const Table& t, int32_t selectedRow, FindDirection direction) {
  const int64_t cols = t.ColCount;
  const int64_t cells = cols * ShownRowCount(t);
  if (cells <= 0) return {0, 0, direction};
  const int64_t row = std::clamp<int64_t>(selectedRow, -1, ShownRowCount(t) - 1);
  return direction == FindDirection::Forward
             ? FindRange{cols * (row + 1), cells, direction}
             : FindRange{0, std::max<int64_t>(0, cols * row), direction};
}

namespace {

// One pass over cells in display order. Runs of neighbouring cells read in place from the
// content arena are searched as one stretch of bytes; cells in the edit arena one by one.
class CellScan {
 public:
  CellScan(const Table& t, const FindNeedle& needle)
      : t_(t), needle_(needle), base_(t.D.Content()), cols_(t.ColCount) {}

  std::optional<int64_t> Forward(int64_t from, int64_t to) {
    int64_t k = from;
    while (k < to) {
      const int64_t row = k / cols_;
      const int64_t rowStart = row * cols_;
      const int64_t rowEnd = std::min(to, rowStart + cols_);
      const auto handles = Row(row);
      const int64_t width = std::min<int64_t>(rowEnd - rowStart, std::ssize(handles));
      for (int64_t col = k - rowStart; col < width; ++col) {
        const CellHandle h = handles[static_cast<size_t>(col)];
        if (h == 0) continue;
        const int64_t cell = rowStart + col;
        if (CellStore::InContent(h)) {
          const uint64_t start = CellStore::ContentOffset(h);
          const uint64_t end = start + CellStore::ContentLength(h);
          if (open_ && start >= runEnd_ && start - runEnd_ <= kMaxGap) {
            runEnd_ = end;
            lastCell_ = cell;
            continue;
          }
          if (auto found = CloseRun(false)) return found;
          Open(start, end, cell);
        } else {
          if (auto found = CloseRun(false)) return found;
          if (needle_.Matches(t_.D.Text(h))) return cell;
        }
      }
      k = rowEnd;
    }
    return CloseRun(false);
  }

  std::optional<int64_t> Backward(int64_t from, int64_t to) {
    int64_t k = to - 1;
    while (k >= from) {
      const int64_t row = k / cols_;
      const int64_t rowStart = row * cols_;
      const int64_t low = std::max(from, rowStart) - rowStart;
      const auto handles = Row(row);
      for (int64_t col = std::min<int64_t>(k - rowStart, std::ssize(handles) - 1); col >= low;
           --col) {
        const CellHandle h = handles[static_cast<size_t>(col)];
        if (h == 0) continue;
        const int64_t cell = rowStart + col;
        if (CellStore::InContent(h)) {
          const uint64_t start = CellStore::ContentOffset(h);
          const uint64_t end = start + CellStore::ContentLength(h);
          if (open_ && end <= runStart_ && runStart_ - end <= kMaxGap) {
            runStart_ = start;
            firstCell_ = cell;
            continue;
          }
          if (auto found = CloseRun(true)) return found;
          Open(start, end, cell);
        } else {
          if (auto found = CloseRun(true)) return found;
          if (needle_.Matches(t_.D.Text(h))) return cell;
        }
      }
      k = rowStart + low - 1;
    }
    return CloseRun(true);
  }

 private:
  std::span<const CellHandle> Row(int64_t displayRow) const {
    return t_.D.StoredRow(t_.DX[static_cast<size_t>(displayRow) + 1]);
  }
  CellHandle HandleOf(int64_t cell) const {
    const int64_t row = cell / cols_;
    return t_.D.Handle(static_cast<int32_t>(cell - row * cols_) + 1,
                       t_.DX[static_cast<size_t>(row) + 1]);
  }

  void Open(uint64_t start, uint64_t end, int64_t cell) {
    open_ = true;
    runStart_ = start;
    runEnd_ = end;
    firstCell_ = lastCell_ = cell;
  }

  // Searches the open run, if any, and closes it: the first matching cell, or with `last` the
  // last one.
  std::optional<int64_t> CloseRun(bool last) {
    if (!open_) return std::nullopt;
    open_ = false;
    const char* p = base_ + runStart_;
    const char* const end = base_ + runEnd_;
    const uint64_t n = needle_.Size();
    std::optional<int64_t> found;
    int64_t cell = firstCell_;
    uint64_t cellStart = 0;
    uint64_t cellEnd = 0;
    while (true) {
      const char* at = needle_.FindIn(p, end);
      if (at == end) return found;
      const auto offset = static_cast<uint64_t>(at - base_);
      // Hits come in increasing order, so the cells before the one that could hold this hit
      // are passed once for the whole run.
      while (cell <= lastCell_) {
        const CellHandle h = HandleOf(cell);
        if (h != 0) {
          cellStart = CellStore::ContentOffset(h);
          cellEnd = cellStart + CellStore::ContentLength(h);
          if (cellEnd >= offset + n) break;
        }
        ++cell;
      }
      if (cell > lastCell_) return found;
      if (cellStart <= offset) {
        if (!last) return cell;
        found = cell;
        p = base_ + cellEnd;
        ++cell;
      } else {
        // The hit spans the bytes between two cells; the next one starts in this cell at the
        // earliest.
        p = base_ + cellStart;
      }
    }
  }

  const Table& t_;
  const FindNeedle& needle_;
  const char* base_;
  int64_t cols_;
  bool open_ = false;
  uint64_t runStart_ = 0;
  uint64_t runEnd_ = 0;
  int64_t firstCell_ = 0;
  int64_t lastCell_ = 0;
};

}  // namespace

std::optional<int64_t> ContinueFind(const Table& t, const FindNeedle& needle, FindRange& range,
                                    int64_t budget) {
  if (range.Empty()) return std::nullopt;
  const int64_t cells = std::min(range.Size(), std::max<int64_t>(budget, 1));
  if (!needle.CanMatch() || t.ColCount <= 0) {
    range.from = range.to;
    return std::nullopt;
  }
  CellScan scan(t, needle);
  if (range.direction == FindDirection::Forward) {
    const int64_t stop = range.from + cells;
    const std::optional<int64_t> found = scan.Forward(range.from, stop);
    range.from = found ? *found + 1 : stop;
    return found;
  }
  const int64_t stop = range.to - cells;
  const std::optional<int64_t> found = scan.Backward(stop, range.to);
  range.to = found ? *found : stop;
  return found;
}

std::optional<int64_t> FindCell(const Table& t, const FindNeedle& needle, FindRange range) {
  return ContinueFind(t, needle, range, range.Size());
}

std::string ReplaceAll(std::string_view cell, std::string_view find, std::string_view with) {
  if (find.empty()) return std::string(cell);
  std::string out;
  size_t from = 0;
  for (size_t at = cell.find(find); at != std::string_view::npos; at = cell.find(find, from)) {
    out.append(cell, from, at - from);
    out.append(with);
    from = at + find.size();
  }
  out.append(cell, from);
  return out;
}

ReplaceOutcome ReplaceInCurrentCell(Table& t, std::string_view find, std::string_view with) {
  if (ShownRowCount(t) <= 0 || t.ColCount <= 0) return ReplaceOutcome::Unchanged;
  t.Dirty = 1;
  const std::string findBytes = FromUtf8(find, t.CodePage);
  if (findBytes.empty() || ToUtf8(findBytes, t.CodePage) != find) return ReplaceOutcome::Unchanged;
  const int32_t row = std::clamp(t.CurrentRow, 0, ShownRowCount(t) - 1);
  const int32_t col = std::clamp(t.CurrentCol, 0, t.ColCount - 1);
  const std::string_view cell = DisplayCell(t, row, col);
  if (cell.find(findBytes) == std::string_view::npos) return ReplaceOutcome::Unchanged;
  std::string replaced;
  try {
    replaced = ReplaceAll(cell, findBytes, FromUtf8(with, t.CodePage));
  } catch (const std::bad_alloc&) {
    return ReplaceOutcome::OutOfMemory;
  }
  if (replaced == cell) return ReplaceOutcome::Unchanged;
  const int32_t storageRow = t.DX[static_cast<size_t>(row) + 1];
  if (!t.D.SetCell(col + 1, storageRow, replaced)) return ReplaceOutcome::OutOfMemory;
  NoteCellChanged(t, col + 1, storageRow);
  return ReplaceOutcome::Replaced;
}

const char* NotFoundMessage(FindDirection direction) {
  return direction == FindDirection::Forward ? window_texts::kNotFoundToEnd
                                             : window_texts::kNotFoundToBeginning;
}

}  // namespace table
