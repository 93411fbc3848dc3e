#include "grid/rules/find_scan.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/parallel.h"
#include "core/table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace table {
namespace {

// Rows a thread takes at a time: small enough that the threads finish together and that a
// search in storage order stops soon after the first chunk with a match.
constexpr int32_t kChunkRows = 8192;
// Neighbouring cells this close together in the content arena are searched as one run (see
// find.cpp); a run holds at most so many cells, so that its list stays small.
constexpr uint64_t kMaxGap = 256;
constexpr size_t kRunCells = 4096;

// The first byte in [p, end) that equals `a` or `b`, or (with `high`) is 0x80 or more.
const char* FindCandidate(const char* p, const char* end, char a, char b, bool high) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
    if (high) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    if (*p == a || *p == b || (high && static_cast<unsigned char>(*p) >= 0x80)) return p;
  }
  return end;
}

char OtherAsciiCase(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return c;
}

// Where a cell found in a run lives.
struct RunCell {
  int32_t col;
  int32_t row;
  uint64_t start;
  uint64_t end;
};

// One thread's scan: cells come in storage order; those read in place from the content arena
// gather into runs that are searched as one stretch of bytes, the others are tested at once.
class ThreadScan {
 public:
  ThreadScan(const Table& t, const FindPattern& pattern, int thread, const MatchVisitor& visit)
      : t_(t),
        pattern_(pattern),
        matcher_(pattern),
        visit_(visit),
        thread_(thread),
        base_(t.D.Content()) {
    if (const auto& regex = pattern.Regex()) {
      minLength_ = regex->MinLength();
      if (regex->ContextFree() && pattern.Page() == AnsiCodePage::Utf8) {
        // Cells of a UTF-8 table hold whole characters: a run is text the pattern can read.
        search_ = Search::PatternOnRuns;
        runMatcher_.emplace(*regex);
      } else if (regex->RequiredByte() >= 0) {
        search_ = Search::CandidateBytes;
        a_ = static_cast<char>(regex->RequiredByte());
        b_ = regex->CaseSensitive() ? a_ : OtherAsciiCase(a_);
        // A letter's other case may lie beyond ASCII, and a Windows-1252 cell is matched as
        // its characters: every byte of 0x80 or more may stand for what the pattern needs.
        high_ = !regex->CaseSensitive() || pattern.Page() == AnsiCodePage::Windows1252;
      } else {
        search_ = Search::EachCell;
      }
    }
    cells_.reserve(kRunCells);
  }

  void Cell(int32_t col, int32_t row, CellHandle h) {
    if (CellStore::ContentLength(h) < minLength_) return;  // bytes are at least characters
    if (!CellStore::InContent(h) || search_ == Search::EachCell) {
      const std::string_view text = t_.D.Text(h);
      if (matcher_.Matches(text)) visit_(thread_, matcher_, col, row, text);
      return;
    }
    const uint64_t start = CellStore::ContentOffset(h);
    const uint64_t end = start + CellStore::ContentLength(h);
    if (!cells_.empty() && start >= runEnd_ && start - runEnd_ <= kMaxGap &&
        cells_.size() < kRunCells) {
      runEnd_ = end;
    } else {
      Close();
      runStart_ = start;
      runEnd_ = end;
    }
    cells_.push_back({col, row, start, end});
  }

  void EmptyCell(int32_t col, int32_t row) {
    visit_(thread_, matcher_, col, row, std::string_view(""));
  }

  // Searches the open run, if any.
  void Close() {
    if (cells_.empty()) return;
    switch (search_) {
      case Search::Text:
        CloseLiteral();
        break;
      case Search::PatternOnRuns:
        ClosePatternRun();
        break;
      case Search::CandidateBytes:
        CloseCandidates();
        break;
      case Search::EachCell:
        break;
    }
    cells_.clear();
  }

 private:
  std::string_view TextOf(const RunCell& c) const {
    return {base_ + c.start, static_cast<size_t>(c.end - c.start)};
  }
  void Report(const RunCell& c) { visit_(thread_, matcher_, c.col, c.row, TextOf(c)); }

  void CloseLiteral() {
    const FindNeedle& needle = pattern_.Needle();
    const uint64_t n = needle.Size();
    const char* p = base_ + runStart_;
    const char* const end = base_ + runEnd_;
    size_t i = 0;
    while (i < cells_.size()) {
      const char* at = needle.FindIn(p, end);
      if (at == end) return;
      const auto offset = static_cast<uint64_t>(at - base_);
      while (i < cells_.size() && cells_[i].end < offset + n) ++i;
      if (i == cells_.size()) return;
      const RunCell& c = cells_[i];
      if (c.start > offset) {
        p = base_ + c.start;  // the hit spans the bytes between two cells
      } else if (!matcher_.LiteralCountsAt(TextOf(c), offset - c.start)) {
        p = at + 1;
      } else {
        Report(c);
        p = base_ + c.end;
        ++i;
      }
    }
  }

  // Hits of the pattern on the whole run, each checked in the cell where it starts: one that
  // spans the bytes between cells may hide none in that cell.
  void ClosePatternRun() {
    const std::string_view run(base_ + runStart_, static_cast<size_t>(runEnd_ - runStart_));
    uint64_t from = runStart_;
    size_t i = 0;
    while (i < cells_.size()) {
      const std::optional<size_t> at = runMatcher_->Find(run, from - runStart_);
      if (!at) return;
      const uint64_t offset = runStart_ + *at;
      while (i < cells_.size() && cells_[i].end <= offset) ++i;
      if (i == cells_.size()) return;
      const RunCell& c = cells_[i];
      if (c.start > offset) {
        from = c.start;
        continue;
      }
      if (matcher_.Matches(TextOf(c))) Report(c);
      from = c.end;
      ++i;
    }
  }

  void CloseCandidates() {
    const char* p = base_ + runStart_;
    const char* const end = base_ + runEnd_;
    size_t i = 0;
    while (i < cells_.size()) {
      const char* at = FindCandidate(p, end, a_, b_, high_);
      if (at == end) return;
      const auto offset = static_cast<uint64_t>(at - base_);
      while (i < cells_.size() && cells_[i].end <= offset) ++i;
      if (i == cells_.size()) return;
      const RunCell& c = cells_[i];
      if (c.start > offset) {
        p = base_ + c.start;
        continue;
      }
      if (matcher_.Matches(TextOf(c))) Report(c);
      p = base_ + c.end;
      ++i;
    }
  }

  const Table& t_;
  const FindPattern& pattern_;
  CellMatcher matcher_;
  std::optional<FindRegex::Matcher> runMatcher_;  // for PatternOnRuns
  const MatchVisitor& visit_;
  int thread_;
  const char* base_;
  // How cells read in place are searched: a text over runs of them; a pattern over runs, or
  // in the cells where a byte it needs stands, or cell by cell.
  enum class Search { Text, PatternOnRuns, CandidateBytes, EachCell };
  Search search_ = Search::Text;
  size_t minLength_ = 0;
  char a_ = 0;
  char b_ = 0;
  bool high_ = false;
  std::vector<RunCell> cells_;
  uint64_t runStart_ = 0;
  uint64_t runEnd_ = 0;
};

// Which storage rows a scan visits, in which order of chunks, and where each row is shown.
struct ScanPlan {
  int32_t firstRow = 1;  // storage rows, from 1, both ends included
  int32_t lastRow = 0;
  bool backward = false;  // chunks from the last one down
  // Display row (from 0) of each storage row (index from 1); empty when rows are shown where
  // they are stored.
  std::vector<int32_t> displayOf;
  // Display rows from this one on are hidden by a row filter and not visited.
  int32_t shownRows = std::numeric_limits<int32_t>::max();

  int32_t DisplayRow(int32_t storageRow) const {
    return displayOf.empty() ? storageRow - 1 : displayOf[static_cast<size_t>(storageRow)];
  }
  int64_t Chunks() const {
    return lastRow < firstRow ? 0 : (int64_t{lastRow} - firstRow) / kChunkRows + 1;
  }
};

// Each display row's columns in the scope, merged: [from, to] pairs from 0.
class ScopeColumns {
 public:
  explicit ScopeColumns(const FindScope& scope) : scope_(scope) {}

  // The columns of display row `row`, for a row of `width` stored cells.
  const std::vector<std::pair<int32_t, int32_t>>& Of(int32_t row, int32_t width) {
    spans_.clear();
    if (!scope_.inSelection) {
      if (width > 0) spans_.push_back({0, width - 1});
      return spans_;
    }
    for (const FindBlock& b : scope_.blocks) {
      if (row < b.fromRow || row > b.toRow) continue;
      const int32_t from = std::max(b.fromCol, 0);
      const int32_t to = std::min(b.toCol, width - 1);
      if (from <= to) spans_.push_back({from, to});
    }
    if (spans_.size() > 1) {
      std::sort(spans_.begin(), spans_.end());
      size_t kept = 0;
      for (size_t i = 1; i < spans_.size(); ++i) {
        if (spans_[i].first <= spans_[kept].second + 1) {
          spans_[kept].second = std::max(spans_[kept].second, spans_[i].second);
        } else {
          spans_[++kept] = spans_[i];
        }
      }
      spans_.resize(kept + 1);
    }
    return spans_;
  }

 private:
  const FindScope& scope_;
  std::vector<std::pair<int32_t, int32_t>> spans_;
};

// The rows of `t` that `scope` can reach, for a table shown in storage order.
void LimitToScope(const FindScope& scope, ScanPlan& plan) {
  if (!scope.inSelection) return;
  int32_t first = std::numeric_limits<int32_t>::max();
  int32_t last = -1;
  for (const FindBlock& b : scope.blocks) {
    first = std::min(first, b.fromRow);
    last = std::max(last, b.toRow);
  }
  plan.firstRow = std::max(plan.firstRow, first + 1);
  plan.lastRow = std::min(plan.lastRow, last + 1);
}

ScanPlan PlanFor(const Table& t, const FindScope& scope) {
  ScanPlan plan;
  plan.lastRow = t.RowCount;
  if (!scope.hiddenRowsToo) plan.shownRows = ShownRowCount(t);
  if (ShownInStorageOrder(t)) {
    LimitToScope(scope, plan);
    return plan;
  }
  plan.displayOf.resize(static_cast<size_t>(t.RowCount) + 1);
  for (int32_t r = 1; r <= t.RowCount; ++r)
    plan.displayOf[static_cast<size_t>(t.DX[static_cast<size_t>(r)])] = r - 1;
  return plan;
}

// Runs the scan of `plan` on every thread; `skip` tells of a chunk not worth scanning any more,
// `chunkDone` hears each chunk a thread has finished. False when the watch stopped it.
template <typename Skip, typename ChunkDone>
bool RunScan(const Table& t, const FindPattern& pattern, const FindScope& scope,
             const ScanPlan& plan, const ScanWatch& watch, const MatchVisitor& visit, int threads,
             const Skip& skip, const ChunkDone& chunkDone) {
  const int64_t chunks = plan.Chunks();
  const bool emptyMatches = CellMatcher(pattern).Matches(std::string_view(""));
  std::atomic<int64_t> next{0};
  RunParallel(threads, [&](int thread) {
    ThreadScan scan(t, pattern, thread, visit);
    ScopeColumns columns(scope);
    for (int64_t taken = next.fetch_add(1); taken < chunks; taken = next.fetch_add(1)) {
      if (watch.Stopped()) return;
      const int64_t chunk = plan.backward ? chunks - 1 - taken : taken;
      const auto first = static_cast<int32_t>(plan.firstRow + chunk * kChunkRows);
      const int32_t last =
          static_cast<int32_t>(std::min<int64_t>(plan.lastRow, int64_t{first} + kChunkRows - 1));
      if (!skip(chunk)) {
        for (int32_t row = first; row <= last; ++row) {
          if (plan.DisplayRow(row) >= plan.shownRows) continue;
          const auto handles = t.D.StoredRow(row);
          const auto stored = static_cast<int32_t>(handles.size());
          // Empty cells (those past a short row's end too) matter only to a pattern that
          // matches the empty text.
          const int32_t width = emptyMatches ? t.ColCount : stored;
          for (const auto& [from, to] : columns.Of(plan.DisplayRow(row), width)) {
            for (int32_t col = from; col <= to; ++col) {
              const CellHandle h = col < stored ? handles[static_cast<size_t>(col)] : 0;
              if (h != 0) {
                scan.Cell(col + 1, row, h);
              } else if (emptyMatches) {
                scan.EmptyCell(col + 1, row);
              }
            }
          }
        }
        scan.Close();
        chunkDone(thread, chunk);
      }
      if (watch.rowsDone != nullptr) watch.rowsDone->fetch_add(last - first + 1);
      if (watch.work != nullptr) (void)watch.work->Advance(static_cast<uint64_t>(last - first + 1));
    }
  });
  return !watch.Stopped();
}

}  // namespace

bool ShownInStorageOrder(const Table& t) {
  if (t.HiddenRows > 0) return false;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    if (t.DX[static_cast<size_t>(r)] != r) return false;
  }
  return true;
}

int ScanThreads(const Table& t) { return ThreadsFor(t.D.ContentSize() + t.D.ArenaSize(), 4 << 20); }

bool ForEachMatch(const Table& t, const FindPattern& pattern, const FindScope& scope,
                  const ScanWatch& watch, const MatchVisitor& visit) {
  if (!pattern.CanMatch() || t.ColCount <= 0 || t.RowCount <= 0) return !watch.Stopped();
  const ScanPlan plan = PlanFor(t, scope);
  return RunScan(
      t, pattern, scope, plan, watch, visit, ScanThreads(t), [](int64_t) { return false; },
      [](int, int64_t) {});
}

std::optional<int64_t> CountMatches(const Table& t, const FindPattern& pattern,
                                    const FindScope& scope, const ScanWatch& watch) {
  struct alignas(64) Count {
    int64_t n = 0;
  };
  std::vector<Count> counts(static_cast<size_t>(ScanThreads(t)));
  const bool done = ForEachMatch(t, pattern, scope, watch,
                                 [&](int thread, CellMatcher&, int32_t, int32_t, std::string_view) {
                                   ++counts[static_cast<size_t>(thread)].n;
                                 });
  if (!done) return std::nullopt;
  int64_t total = 0;
  for (const Count& c : counts) total += c.n;
  return total;
}

std::optional<int64_t> FindInStorageOrder(const Table& t, const FindPattern& pattern,
                                          const FindRange& range, const FindScope& scope,
                                          const ScanWatch& watch) {
  if (range.Empty() || !pattern.CanMatch() || t.ColCount <= 0) return std::nullopt;
  const int64_t cols = t.ColCount;
  const bool forward = range.direction == FindDirection::Forward;
  ScanPlan plan = PlanFor(t, scope);
  const bool inOrder = plan.displayOf.empty();
  if (inOrder) {
    // Display rows are storage rows: only the range's rows, nearest first, and no chunk past
    // the first one with a match.
    plan.firstRow = std::max<int32_t>(plan.firstRow, static_cast<int32_t>(range.from / cols) + 1);
    plan.lastRow = std::min<int32_t>(plan.lastRow, static_cast<int32_t>((range.to - 1) / cols) + 1);
    plan.backward = !forward;
  }
  constexpr int64_t kNone = -1;
  const auto better = [forward](int64_t a, int64_t b) {
    return b == kNone || (forward ? a < b : a > b);
  };
  const int threads = ScanThreads(t);
  struct alignas(64) Best {
    int64_t cell = kNone;
    bool inChunk = false;  // a match in the chunk the thread is scanning
  };
  std::vector<Best> threadBest(static_cast<size_t>(threads));
  std::atomic<int64_t> bestChunk{kNone};
  const MatchVisitor visit = [&](int thread, CellMatcher&, int32_t col, int32_t row,
                                 std::string_view) {
    const int64_t k = int64_t{plan.DisplayRow(row)} * cols + (col - 1);
    if (k < range.from || k >= range.to) return;
    Best& mine = threadBest[static_cast<size_t>(thread)];
    if (better(k, mine.cell)) mine.cell = k;
    mine.inChunk = true;
  };
  const auto skip = [&](int64_t chunk) {
    const int64_t found = bestChunk.load(std::memory_order_relaxed);
    return found != kNone && (forward ? chunk > found : chunk < found);
  };
  const auto chunkDone = [&](int thread, int64_t chunk) {
    // Shown in storage order, a match of this chunk comes before every cell of the chunks
    // after it in the search's direction: they need no scan.
    Best& mine = threadBest[static_cast<size_t>(thread)];
    if (!inOrder || !std::exchange(mine.inChunk, false)) return;
    int64_t seen = bestChunk.load();
    while ((seen == kNone || (forward ? chunk < seen : chunk > seen)) &&
           !bestChunk.compare_exchange_weak(seen, chunk)) {
    }
  };
  if (!RunScan(t, pattern, scope, plan, watch, visit, threads, skip, chunkDone))
    return std::nullopt;
  int64_t best = kNone;
  for (const Best& b : threadBest) {
    if (b.cell != kNone && better(b.cell, best)) best = b.cell;
  }
  if (best == kNone) return std::nullopt;
  return best;
}

}  // namespace table
