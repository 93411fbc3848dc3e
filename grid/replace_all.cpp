/*
 * Replaces matches across a table in two steps. PlanReplaceAll scans on several threads and only
 * records the new texts, leaving the table as it is; ApplyReplacePlan then writes them on the
 * calling thread. Each scanning thread fills its own part of the plan, so only the shared error
 * text needs a lock. Applying does not look at the plan's stopped, outOfMemory and error, so the
 * caller has to judge them first.
 */
#include "replace_all.h"

#include <atomic>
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
    // A comma goes where a multiple of three digits is left: 1234567 gets one before 2 and one
    // before 5. The test for "-" keeps -123 from becoming "-,123".
    if (i > 0 && left % 3 == 0 && digits[i - 1] != '-') out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

int64_t ReplacePlan::Cells() const {
  int64_t n = 0;
  for (const Part& p : parts) n += static_cast<int64_t>(p.cells.size());
  return n;
}

ReplacePlan PlanReplaceAll(const Table& t, const FindPattern& pattern, std::string_view prepared,
                           const FindScope& scope, const ScanWatch& watch) {
  ReplacePlan plan;
  plan.parts.resize(static_cast<size_t>(ScanThreads(t)));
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
              // The first thread to get here sets the error, so with several failures the one kept
              // need not be the first in the table.
              const std::lock_guard lock(errorLock);
              if (plan.error.empty()) plan.error = error;
              return;
            }
            case CellMatcher::Replaced::Changed:
              // The offset is taken before the text is appended: "ab" then "xyz" gives 0 and 2.
              // Unlike pointers, offsets stay right when bytes grows and moves.
              part.cells.push_back({col, row, part.bytes.size(), text.size()});
              part.bytes += text;
              return;
          }
        } catch (const std::bad_alloc&) {
          // Caught here because an exception leaving a worker thread would end the program.
          outOfMemory = true;
        }
      });
  plan.stopped = !done;
  plan.outOfMemory = outOfMemory;
  return plan;
}

ReplaceApplied ApplyReplacePlan(Table& t, ReplacePlan& plan) {
  ReplaceApplied applied;
  for (ReplacePlan::Part& part : plan.parts) {
    for (const ReplacePlan::Cell& c : part.cells) {
      const std::string_view text(part.bytes.data() + c.offset, c.length);
      if (!t.D.SetCell(c.col, c.row, text)) {
        applied.outOfMemory = true;
        break;
      }
      NoteCellChanged(t, c.col, c.row);
      ++applied.changed;
    }
    // Each part's texts are in the cell store now: its copy goes at once.
    part = ReplacePlan::Part();
    // The break above leaves only this part's cells; this one skips the remaining parts. Cells
    // already written stay changed and counted.
    if (applied.outOfMemory) break;
  }
  // Set after a failure too, if at least one cell was written.
  if (applied.changed > 0) t.Dirty = 1;
  return applied;
}

std::string MatchCountText(int64_t cells) {
  return Grouped(cells) + (cells == 1 ? " cell matches" : " cells match");
}

std::string ChangedCountText(int64_t cells) {
  return Grouped(cells) + (cells == 1 ? " cell changed" : " cells changed");
}

}  // namespace table
