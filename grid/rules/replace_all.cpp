/*
 * Replaces matches in two passes: scanning threads work out the new texts into a plan while the
 * table stays unchanged, then the plan is stored in slices. PlanReplaceAll gives each thread its
 * own part, and ReplaceStore walks the parts in order, freeing each one once its last text is
 * stored. ChangeNotes is built before the first cell changes and hears of each stored cell. For a
 * large plan it speaks to the journal only in Finish, so Finish must follow the last Store, also
 * after memory ran out.
 */
#include "grid/rules/replace_all.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <new>

#include "core/table.h"

namespace table {
namespace {

std::string Grouped(int64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    const size_t left = digits.size() - i;
    // A comma goes before a digit when the digits left are a multiple of three: in 1204 that is at
    // the 2, with 3 left, giving 1,204. The test for the sign keeps -123 from becoming -,123.
    if (i > 0 && left % 3 == 0 && digits[i - 1] != '-') out += ',';
    out += digits[i];
  }
  return out;
}

// Up to so many changed cells are told to the journal one by one.
constexpr int64_t kCellsToldAlone = 4096;

}  // namespace

// Tells the journal of the cells a Replace All stored: a few cell by cell, many as blocks of
// neighbouring display rows in one column, which the journal writes many cells at a time; a
// block holds only changed cells.
class ChangeNotes {
 public:
  // Takes its memory before any cell changes: without it, every cell is told alone.
  ChangeNotes(const Table& t, const ReplacePlan& plan)
      : t_(t), alone_(plan.Cells() <= kCellsToldAlone) {
    if (alone_) return;
    try {
      columns_.resize(static_cast<size_t>(t.ColCount) + 1);
      for (const ReplacePlan::Part& part : plan.parts) {
        for (const ReplacePlan::Cell& c : part.cells) {
          std::vector<uint64_t>& bits = columns_[static_cast<size_t>(c.col)];
          // Only columns with a change get a bitmap. Rounding up gives 65 rows two words.
          if (bits.empty()) bits.resize((static_cast<size_t>(t.RowCount) + 63) / 64);
        }
      }
      if (ShownInStorageOrder(t)) return;
      displayOf_.resize(static_cast<size_t>(t.RowCount) + 1);
      for (int32_t r = 1; r <= t.RowCount; ++r)
        displayOf_[static_cast<size_t>(t.DX[static_cast<size_t>(r)])] = r - 1;
    } catch (const std::bad_alloc&) {
      alone_ = true;
      columns_ = {};
      displayOf_ = {};
    }
  }

  void Stored(int32_t col, int32_t row) {
    if (alone_) {
      NoteCellChanged(t_, col, row);
      return;
    }
    std::vector<uint64_t>& bits = columns_[static_cast<size_t>(col)];
    const auto shown =
        static_cast<size_t>(displayOf_.empty() ? row - 1 : displayOf_[static_cast<size_t>(row)]);
    bits[shown / 64] |= uint64_t{1} << (shown % 64);
  }

  void Tell() {
    if (alone_) return;
    for (size_t col = 1; col < columns_.size(); ++col) {
      const std::vector<uint64_t>& bits = columns_[col];
      const auto c = static_cast<int32_t>(col) - 1;
      int64_t first = -1;
      // Runs one word past the end: that word reads as zero and closes a run reaching the last
      // bit.
      for (size_t w = 0; w <= bits.size(); ++w) {
        const uint64_t word = w < bits.size() ? bits[w] : 0;
        // Words that cannot open or close a run are skipped. For rows 62 to 129, word 0 opens the
        // run, word 1 is all ones and skipped, and word 2 closes it at 130, so 62 to 129 is told.
        if ((word == ~uint64_t{0} && first >= 0) || (word == 0 && first < 0)) continue;
        for (int b = 0; b < 64; ++b) {
          const bool set = (word >> b & 1) != 0;
          const auto row = static_cast<int64_t>(w * 64) + b;
          if (set && first < 0) first = row;
          if (!set && first >= 0) {
            NoteBlockChanged(t_, static_cast<int32_t>(first), static_cast<int32_t>(row - 1), c, c);
            first = -1;
          }
        }
      }
    }
  }

 private:
  const Table& t_;
  bool alone_;
  std::vector<std::vector<uint64_t>> columns_;  // per column, a bit per display row changed
  std::vector<int32_t> displayOf_;              // storage row -> display row; empty: the same
};

int64_t ReplacePlan::Cells() const {
  int64_t n = 0;
  for (const Part& p : parts) n += static_cast<int64_t>(p.cells.size());
  return n;
}

ReplacePlan PlanReplaceAll(const Table& t, const FindPattern& pattern, std::string_view prepared,
                           const FindScope& scope, const ScanWatch& watch) {
  ReplacePlan plan;
  plan.parts.resize(static_cast<size_t>(ScanThreads(t)));
  // Threads share this flag and plan.error, hence the atomic and the lock; parts and text buffers
  // are one per thread and need neither.
  std::atomic<bool> outOfMemory{false};
  std::mutex errorLock;
  std::vector<std::string> outs(plan.parts.size());
  const bool done = ForEachMatch(
      t, pattern, scope, watch,
      [&](int thread, CellMatcher& matcher, int32_t col, int32_t row, std::string_view cell) {
        ReplacePlan::Part& part = plan.parts[static_cast<size_t>(thread)];
        std::string& text = outs[static_cast<size_t>(thread)];
        std::string error;
        try {
          switch (matcher.Replace(cell, prepared, text, error)) {
            case CellMatcher::Replaced::None:
              return;
            case CellMatcher::Replaced::Failed: {
              const std::lock_guard lock(errorLock);
              if (plan.error.empty()) plan.error = error;
              return;
            }
            case CellMatcher::Replaced::Changed:
              // The offset is the size before the text is appended, so this comes first: with 10
              // bytes held, a 4-byte text gets offset 10 and length 4.
              part.cells.push_back({col, row, part.bytes.size(), text.size()});
              part.bytes += text;
              return;
          }
        } catch (const std::bad_alloc&) {
          outOfMemory = true;
        }
      });
  plan.stopped = !done;
  plan.outOfMemory = outOfMemory;
  if (pattern.GaveUp()) {
    // The cells it gave up on would keep their matches: none is replaced.
    plan.gaveUp = true;
    plan.error.clear();
    for (ReplacePlan::Part& part : plan.parts) part = ReplacePlan::Part();
  }
  return plan;
}

// Both the notes and the total read the plan here, because Store empties its parts as it goes and
// a later count would come out smaller.
ReplaceStore::ReplaceStore(Table& t, ReplacePlan& plan)
    : t_(t), plan_(plan), notes_(std::make_unique<ChangeNotes>(t, plan)), total_(plan.Cells()) {}

// Defined here, where ChangeNotes is complete, as the unique_ptr needs that to delete it.
ReplaceStore::~ReplaceStore() = default;

bool ReplaceStore::Store(int64_t cells) {
  for (; part_ < plan_.parts.size() && cells > 0; ++part_, next_ = 0) {
    ReplacePlan::Part& part = plan_.parts[part_];
    for (; next_ < part.cells.size() && cells > 0; ++next_, --cells) {
      const ReplacePlan::Cell& c = part.cells[next_];
      if (!t_.D.SetCell(c.col, c.row, std::string_view(part.bytes.data() + c.offset, c.length))) {
        // True is returned here as well, so that a loop of calls ends; this cell is neither
        // counted nor noted.
        applied_.outOfMemory = true;
        return true;
      }
      notes_->Stored(c.col, c.row);
      ++applied_.changed;
    }
    if (next_ < part.cells.size()) return false;
    // The part's texts are in the cell store now: its copy goes at once.
    part = ReplacePlan::Part();
  }
  return part_ == plan_.parts.size();
}

double ReplaceStore::Fraction() const {
  // An empty plan counts as finished, which also avoids dividing by zero.
  return total_ > 0 ? static_cast<double>(applied_.changed) / static_cast<double>(total_) : 1.0;
}

ReplaceApplied ReplaceStore::Finish() {
  // The bits are not cleared by this, so a second call would tell the same blocks again.
  notes_->Tell();
  if (applied_.changed > 0) t_.Dirty = 1;
  return applied_;
}

ReplaceApplied ApplyReplacePlan(Table& t, ReplacePlan& plan) {
  ReplaceStore store(t, plan);
  (void)store.Store(std::numeric_limits<int64_t>::max());
  return store.Finish();
}

std::string MatchCountText(int64_t cells) {
  return Grouped(cells) + (cells == 1 ? " cell matches" : " cells match");
}

std::string ChangedCountText(int64_t cells) {
  return Grouped(cells) + (cells == 1 ? " cell changed" : " cells changed");
}

}  // namespace table
