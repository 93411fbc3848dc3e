/*
 * Turns a record or row command into one shape change on the table, then brings the sort and the
 * current row into line with it. Each command first checks its target, CurrentRow or
 * ContextColumn, and changes the sort only after the table operation reports Done. The
 * RecordChange it returns goes through RecordChangeOutcome, which translates it into the beep,
 * refresh bits and status the window acts on. CurrentRow counts shown rows from 0, while shape
 * changes and columns count from 1.
 */
#include "plankwright/rules/record_commands.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "grid/rules/column_shape.h"
#include "grid/rules/window_texts.h"
#include "plankwright/rules/refresh.h"

namespace plankwright {
namespace {

constexpr table::Variant kVariant = table::Variant::Plankwright;

bool HasCurrentRow(const table::Table& t) {
  return t.CurrentRow >= 0 && t.CurrentRow < table::ShownRowCount(t);
}

bool HasContextColumn(const PlankwrightState& s) {
  return s.ContextColumn >= 1 && s.ContextColumn <= s.table.ColCount;
}

// With no sort in force the rows stay as they are and the report is empty.
table::SortReport SortAgain(PlankwrightState& s) {
  if (s.sort.Spec.empty()) return {};
  return table::SortByState(s.table, s.sort, kVariant);
}

RecordChange Refused() {
  return RecordChange{.refused = true, .shape = {}, .sortReport = {}, .filterEmptied = false};
}

}  // namespace

void ClampCurrentRow(table::Table& t) {
  const int32_t shown = table::ShownRowCount(t);
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With 5
  // rows shown, 7 becomes 4 and -1 becomes 0.
  t.CurrentRow = std::clamp(t.CurrentRow, 0, std::max(0, shown - 1));
  if (shown == 0) t.CurrentRow = -1;
}

RecordChange InsertRecordRow(PlankwrightState& s) {
  table::Table& t = s.table;
  if (!HasCurrentRow(t)) return Refused();
  const table::ShapeChange change{table::ShapeChange::Kind::InsertRows, t.CurrentRow + 1, 1, 1};
  if (table::ApplyShapeChange(t, change) != table::ShapeResult::Done) return Refused();
  // The new row is blank in every column: typing would now flag each one, so that the blank
  // sorts as a blank and not as a date or a number that fails to read.
  for (size_t c = 1; c < s.sort.Types.size(); ++c) s.sort.Types[c].blank = 1;
  RecordChange done;
  done.shape = change;
  // Comes after the blank flags are set, since they decide where the new row sorts.
  done.sortReport = SortAgain(s);
  return done;
}

RecordChange DeleteRecordRow(PlankwrightState& s) {
  table::Table& t = s.table;
  if (!HasCurrentRow(t)) return Refused();
  // Set ahead of the checks below, so a refused delete of the only row marks the table too.
  t.Dirty = 1;
  // Read before the delete, which can bring HiddenRows to 0: with 100 rows and one shown, it goes
  // from 99 to 0.
  const bool filtered = t.HiddenRows > 0;
  const table::ShapeChange change{table::ShapeChange::Kind::DeleteRows, t.CurrentRow + 1, 1, 1};
  // Tests RowCount and not the rows shown, so the single row a filter shows can still be deleted.
  if (t.RowCount <= 1 || table::ApplyShapeChange(t, change) != table::ShapeResult::Done)
    return Refused();
  RecordChange done;
  done.shape = change;
  // The rows that were hidden are shown now, in storage order: a sort in force orders them too.
  done.filterEmptied = filtered && t.HiddenRows == 0;
  done.sortReport = SortAgain(s);
  // Deleting the last of 10 shown rows takes CurrentRow from 9 to 8; elsewhere the index stays.
  t.CurrentRow = std::min(t.CurrentRow, table::ShownRowCount(t) - 1);
  return done;
}

RecordChange MoveRecordRow(PlankwrightState& s, bool down) {
  table::Table& t = s.table;
  if (!HasCurrentRow(t)) return Refused();
  const int32_t from = t.CurrentRow + 1;
  const int32_t to = down ? from + 1 : from - 1;
  if (to < 1 || to > table::ShownRowCount(t)) return Refused();
  const table::ShapeChange change{table::ShapeChange::Kind::MoveRow, from, 1, to};
  if (table::ApplyShapeChange(t, change) != table::ShapeResult::Done) return Refused();
  t.CurrentRow = to - 1;
  // No sort follows, as it would undo the move.
  RecordChange done;
  done.shape = change;
  return done;
}

RecordChange InsertRecordColumn(PlankwrightState& s) {
  // An empty change instead of a refusal, so a missed header does not beep.
  if (!HasContextColumn(s)) return {};
  const table::ShapeChange change{table::ShapeChange::Kind::InsertColumns, s.ContextColumn, 1, 1};
  if (table::ApplyShapeChange(s.table, change, "New") != table::ShapeResult::Done) return Refused();
  (void)table::AdjustSortForShapeChange(s.sort, change, kVariant);
  RecordChange done;
  done.shape = change;
  return done;
}

RecordChange DeleteRecordColumn(PlankwrightState& s) {
  if (!HasContextColumn(s)) return {};
  if (s.table.ColCount <= 1) return Refused();
  const table::ShapeChange change{table::ShapeChange::Kind::DeleteColumns, s.ContextColumn, 1, 1};
  if (table::ApplyShapeChange(s.table, change) != table::ShapeResult::Done) return Refused();
  RecordChange done;
  done.shape = change;
  // Without its entry the rows keep the order they had when no other entry is left.
  if (table::AdjustSortForShapeChange(s.sort, change, kVariant)) done.sortReport = SortAgain(s);
  return done;
}

table::TitleOutcome SetHeaderTitle(PlankwrightState& s, std::string_view title) {
  if (!HasContextColumn(s)) return table::TitleOutcome::Unchanged;
  return table::SetColumnTitle(s.table, s.ContextColumn, title);
}

std::optional<int32_t> GoToRowTarget(const table::Table& t, std::string_view answer) {
  const size_t first = answer.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  // NaN is handled apart because clamping would let it through to the integer conversion. With 100
  // rows shown, 250 gives row 99 and 0 gives row 0.
  const double n = table::NumericValue(answer);
  // Clamped as a double first: a number past int32_t's range is still the last row.
  const double row =
      std::isnan(n) ? 0.0
                    : std::clamp(n - 1.0, 0.0, double(std::max(0, table::ShownRowCount(t) - 1)));
  return static_cast<int32_t>(row);
}

std::optional<int32_t> ColumnNumberTarget(const table::Table& t, std::string_view answer) {
  if (answer.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
  const double n = table::NumericValue(answer);
  // A number out of range is turned down here, not pulled in. With 5 columns, 5.9 is cut to 5
  // while 6 and 0.5 give nothing.
  if (std::isnan(n) || n < 1 || n >= double(t.ColCount) + 1) return std::nullopt;
  return static_cast<int32_t>(n);
}

}  // namespace plankwright

namespace plankwright {

table::CommandResult RecordChangeOutcome(const RecordChange& change) {
  table::CommandResult shown = table::CommandResult::Refreshing(
      kRefreshGridFocus | kRefreshCurrentRow | kRefreshGrid | kRefreshStatus);
  shown.beep = change.refused;
  // A refused delete still marks the table changed.
  if (change.refused) shown.changed |= table::kMarkedChanged;
  // Absent after a refusal or a missed header, so the grid then has no change to follow.
  if (change.shape) {
    shown.shapeChanges.push_back(*change.shape);
    shown.changed |= table::kChangedShape;
  }
  shown.sort = change.sortReport;
  if (change.filterEmptied) {
    shown.status = table::window_texts::kFilterEmptied;
    shown.refresh |= kRefreshFilterCleared | kRefreshRowsShown;
  }
  return shown;
}

}  // namespace plankwright
