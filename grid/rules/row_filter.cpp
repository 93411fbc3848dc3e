/*
 * Turns a filter text into the set of rows on view. For a text that is not empty,
 * FilterRowsCommand compiles the pattern, has MatchingRows mark the rows through the work runner,
 * and alters the rows shown only after the checks for memory, a stop, a pattern that gave up and
 * an empty result. Shown finishes both filtering and clearing by sorting again where a sort is set
 * and moving the current row to the top.
 */
#include "grid/rules/row_filter.h"

#include <algorithm>
#include <new>

#include "core/shown_rows.h"
#include "grid/rules/sort_order.h"
#include "grid/rules/status_line.h"
#include "grid/rules/window_texts.h"

namespace table {

std::optional<std::vector<uint8_t>> MatchingRows(const Table& t, const FindPattern& pattern,
                                                 int32_t column, const ScanWatch& watch) {
  std::vector<uint8_t> rows(static_cast<size_t>(t.RowCount) + 1);
  FindScope scope;
  // A new filter searches the whole table, not just the rows an earlier filter left.
  scope.hiddenRowsToo = true;
  if (column >= 1) {
    scope.inSelection = true;
    // Block coordinates count from 0, so column 3 becomes 2 to 2; max keeps the last row from
    // being -1 in an empty table.
    scope.blocks.push_back({0, std::max(t.RowCount - 1, 0), column - 1, column - 1});
  }
  // A row is scanned by one thread, so each entry has one writer.
  const bool done =
      ForEachMatch(t, pattern, scope, watch,
                   [&rows](int, CellMatcher&, int32_t, int32_t storageRow, std::string_view) {
                     rows[static_cast<size_t>(storageRow)] = 1;
                   });
  if (!done) return std::nullopt;
  return rows;
}

namespace {

CommandResult Shown(Table& t, SortState& s, Variant variant, const char* allShown) {
  CommandResult result;
  if (!s.Spec.empty()) result.sort = SortByState(t, s, variant);
  t.CurrentRow = 0;
  result.status = t.HiddenRows == 0 ? std::string(allShown) : "  " + ShownRowsStatus(t);
  result.changed = kChangedOrder;
  return result;
}

}  // namespace

CommandResult FilterRowsCommand(Table& t, SortState& s, Variant variant, const RowFilter& filter,
                                const WorkRunner& run) {
  if (filter.text.empty()) {
    if (t.HiddenRows == 0) return {};
    ResetRowOrder(t);
    return Shown(t, s, variant, window_texts::kEveryRowShown);
  }
  const FindPattern pattern(filter.text, t.CodePage, filter.options);
  if (const auto& error = pattern.Error())
    return CommandResult::RefusedWith("  " + PatternErrorText(*error));
  // A column past the last one widens the search to any column.
  const int32_t column = filter.column <= t.ColCount ? filter.column : 0;
  std::optional<std::vector<uint8_t>> rows;
  bool outOfMemory = false;
  const bool ended = RunWork(run, [&](WorkWatch& watch) {
    watch.SetTotal(static_cast<uint64_t>(std::max(t.RowCount, 0)));
    ScanWatch scan;
    scan.work = &watch;
    try {
      rows = MatchingRows(t, pattern, column, scan);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
  });
  // Tested before the stop, since rows is empty then too and the command would be reported as
  // stopped.
  if (outOfMemory) return OutOfMemoryResult();
  if (!ended || !rows) return CommandResult::RefusedWith(window_texts::kCommandStopped);
  // A pattern that gave up on a cell would leave that row out without a word.
  if (pattern.GaveUp()) return CommandResult::RefusedWith("  " + GaveUpText(pattern));
  // Element 0 stands for no row and is skipped.
  if (std::find(rows->begin() + 1, rows->end(), uint8_t{1}) == rows->end())
    return CommandResult::RefusedWith(window_texts::kNoRowMatches);
  if (!ShowOnlyRows(t, *rows)) return OutOfMemoryResult();
  return Shown(t, s, variant, window_texts::kEveryRowShown);
}

}  // namespace table
