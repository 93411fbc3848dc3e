#include "zellom/commands/row_column_commands.h"

#include <algorithm>
#include <cmath>

#include "core/code_page.h"
#include "core/delimiter.h"
#include "core/numbers.h"
#include "grid/rules/column_shape.h"
#include "grid/rules/column_title.h"
#include "grid/rules/column_types.h"
#include "grid/rules/held_characters.h"
#include "zellom/commands/refresh.h"
#include "zellom/commands/window_texts.h"
#include "zellom/rules/selection.h"

namespace zellom {
namespace {

using Outcome = ShapeCommandResult::Outcome;
using table::ShapeChange;

int32_t ClampIndex(int64_t value, int32_t count) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::max(count - 1, 0)));
}

BlockRect CellBlock(int32_t row, int32_t col) { return {col, row, col, row}; }

// The last block, normalized and inside the table, whatever happened to it.
BlockRect LastBlock(const ZellomState& state) {
  const BlockRect b = NormalizeBlock(state.selection.Blocks.back());
  const table::Table& t = state.table;
  const int32_t rows = ShownRowCount(t);
  return {ClampIndex(b.FromCol, t.ColCount), ClampIndex(b.FromRow, rows),
          ClampIndex(b.ToCol, t.ColCount), ClampIndex(b.ToRow, rows)};
}

// Keeps every block where it is, but no corner past the last row shown or the last column: no
// block command may address a cell the table no longer shows.
void ClampBlocksIntoTable(Selection& s, const table::Table& t) {
  const int32_t rows = ShownRowCount(t);
  for (size_t i = 1; i < s.Blocks.size(); ++i) {
    BlockRect& b = s.Blocks[i];
    b = {ClampIndex(b.FromCol, t.ColCount), ClampIndex(b.FromRow, rows),
         ClampIndex(b.ToCol, t.ColCount), ClampIndex(b.ToRow, rows)};
  }
}

ShapeCommandResult Failed(table::ShapeResult result) {
  ShapeCommandResult failed;
  failed.outcome =
      result == table::ShapeResult::OutOfMemory ? Outcome::OutOfMemory : Outcome::Refused;
  return failed;
}

// Inserts or deletes columns, then keeps the sort in step: the sort columns and the column types
// follow their columns and lose deleted ones, and a sort that lost a column types the columns
// again and sorts by the rest. The selection is the caller's.
//
// Typing every cell costs more than moving the handles on a big table (0.7 s of 1.2 s for a
// column insert on 10 million rows), so the columns are typed again only where a sort reads
// the types at once; otherwise the types move with their columns and are marked stale, and
// the next sort types them.
ShapeCommandResult ChangeColumns(ZellomState& state, const ShapeChange& change) {
  const table::ShapeResult applied =
      table::ApplyShapeChange(state.table, change, kInsertedColumnTitle);
  if (applied != table::ShapeResult::Done) return Failed(applied);
  ShapeCommandResult result;
  result.changes.push_back(change);
  const bool dropped = table::AdjustSortForShapeChange(state.sort, change, table::Variant::Zellom);
  if (dropped && !state.sort.Spec.empty()) {
    state.sort.TypesStale = true;
    result.sort = table::SortByState(state.table, state.sort, table::Variant::Zellom);
    result.resorted = true;
  }
  return result;
}

ShapeCommandResult InsertColumnsAt(ZellomState& state, int32_t col, int32_t count) {
  ShapeCommandResult result = ChangeColumns(state, {ShapeChange::Kind::InsertColumns, col, count});
  if (result.outcome != Outcome::Done) return result;
  table::Table& t = state.table;
  t.CurrentCol = col - 1;
  CollapseToBlock(state.selection, CellBlock(t.CurrentRow, t.CurrentCol));
  return result;
}

ShapeCommandResult DeleteColumnsAt(ZellomState& state, int32_t col, int32_t count) {
  ShapeCommandResult result = ChangeColumns(state, {ShapeChange::Kind::DeleteColumns, col, count});
  if (result.outcome != Outcome::Done) return result;
  table::Table& t = state.table;
  t.CurrentCol = std::min(col - 1, t.ColCount - 1);
  t.CurrentRow = 0;
  CollapseToBlock(state.selection, CellBlock(t.CurrentRow, t.CurrentCol));
  return result;
}

ShapeCommandResult NoColumn() {
  ShapeCommandResult result;
  result.outcome = Outcome::NoColumn;
  return result;
}

// The numeric value of a go-to part as a 0-based place in 0 ... count - 1: clamped first,
// then rounded with halves to even. Text that is no number counts 0, and a value that is no
// number at all lands on the first place.
int32_t GoToPlace(std::string_view part, int32_t count) {
  double value = table::NumericValue(part) - 1;
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, 0.0, static_cast<double>(std::max(count - 1, 0)));
  return static_cast<int32_t>(std::nearbyint(value));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void SelectBlockColumns(ZellomState& state) {
  BlockRect b = state.selection.Blocks.back();
  b.FromRow = 0;
  b.ToRow = std::max(0, ShownRowCount(state.table) - 1);
  CollapseToBlock(state.selection, b);
}

void SelectBlockRows(ZellomState& state) {
  BlockRect b = state.selection.Blocks.back();
  b.FromCol = 0;
  b.ToCol = std::max(0, state.table.ColCount - 1);
  CollapseToBlock(state.selection, b);
}

bool SelectHeaderColumn(ZellomState& state) {
  if (!HasHeaderColumn(state)) return false;
  table::Table& t = state.table;
  const int32_t col = state.selection.HeaderColumn;
  CollapseToBlock(state.selection, {col, 0, col, std::max(0, ShownRowCount(t) - 1)});
  t.CurrentCol = col;
  t.CurrentRow = 0;
  return true;
}

ShapeCommandResult InsertBlockRows(ZellomState& state) {
  const BlockRect l = LastBlock(state);
  const ShapeChange change{ShapeChange::Kind::InsertRows, l.FromRow + 1, l.ToRow - l.FromRow + 1};
  const table::ShapeResult applied = table::ApplyShapeChange(state.table, change);
  if (applied != table::ShapeResult::Done) return Failed(applied);
  const table::Table& t = state.table;
  state.selection.Blocks.back() = CellBlock(t.CurrentRow, t.CurrentCol);
  ShapeCommandResult result;
  result.changes.push_back(change);
  return result;
}

ShapeCommandResult DeleteBlockRows(ZellomState& state) {
  table::Table& t = state.table;
  t.Dirty = 1;
  const BlockRect l = LastBlock(state);
  const ShapeChange change{ShapeChange::Kind::DeleteRows, l.FromRow + 1, l.ToRow - l.FromRow + 1};
  // Every row stored may not go; every row shown may, when a filter hides others.
  if (t.RowCount <= 1 || change.count >= t.RowCount) return Failed(table::ShapeResult::BadRange);
  const bool filtered = t.HiddenRows > 0;
  const table::ShapeResult applied = table::ApplyShapeChange(t, change);
  if (applied != table::ShapeResult::Done) return Failed(applied);
  t.CurrentRow = std::min(t.CurrentRow, ShownRowCount(t) - 1);
  state.selection.Blocks.back() = CellBlock(t.CurrentRow, t.CurrentCol);
  ClampBlocksIntoTable(state.selection, t);
  ShapeCommandResult result;
  result.changes.push_back(change);
  result.filterEmptied = filtered && t.HiddenRows == 0;
  return result;
}

ShapeCommandResult InsertBlockColumns(ZellomState& state) {
  const BlockRect l = LastBlock(state);
  state.selection.HeaderColumn = l.FromCol;
  return InsertColumnsAt(state, l.FromCol + 1, l.ToCol - l.FromCol + 1);
}

ShapeCommandResult DeleteBlockColumns(ZellomState& state) {
  const BlockRect l = LastBlock(state);
  const int32_t count = l.ToCol - l.FromCol + 1;
  if (count >= state.table.ColCount) return Failed(table::ShapeResult::BadRange);
  state.selection.HeaderColumn = l.FromCol;
  return DeleteColumnsAt(state, l.FromCol + 1, count);
}

ShapeCommandResult InsertHeaderColumn(ZellomState& state) {
  if (!HasHeaderColumn(state)) return NoColumn();
  return InsertColumnsAt(state, state.selection.HeaderColumn + 1, 1);
}

ShapeCommandResult DeleteHeaderColumn(ZellomState& state) {
  if (!HasHeaderColumn(state)) return NoColumn();
  if (state.table.ColCount <= 1) return Failed(table::ShapeResult::BadRange);
  return DeleteColumnsAt(state, state.selection.HeaderColumn + 1, 1);
}

std::string CutToUtf16Units(std::string_view utf8, size_t units) {
  size_t used = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    // A character beyond the Basic Multilingual Plane takes two units.
    const size_t width = length == 4 ? 2 : 1;
    if (used + width > units) break;
    used += width;
    i = std::min(utf8.size(), i + length);
  }
  return std::string(utf8.substr(0, i));
}

bool HasHeaderColumn(const ZellomState& state) {
  return state.selection.HeaderColumn >= 0 && state.selection.HeaderColumn < state.table.ColCount;
}

std::string HeaderTitle(const ZellomState& state) {
  if (!HasHeaderColumn(state)) return {};
  return state.table.HeaderTitles[static_cast<size_t>(state.selection.HeaderColumn) + 1];
}

HeaderTextOutcome SetHeaderText(ZellomState& state, std::string_view answerUtf8) {
  if (!HasHeaderColumn(state)) return HeaderTextOutcome::NoColumn;
  switch (table::SetColumnTitle(state.table, state.selection.HeaderColumn + 1, answerUtf8)) {
    case table::TitleOutcome::Set:
      return HeaderTextOutcome::Set;
    case table::TitleOutcome::Unchanged:
      return HeaderTextOutcome::Unchanged;
    case table::TitleOutcome::Refused:
      return HeaderTextOutcome::Refused;
    case table::TitleOutcome::NotHeld:
      break;
  }
  return HeaderTextOutcome::NotHeld;
}

void CancelHeaderText(ZellomState& state) {
  if (HasHeaderColumn(state)) state.table.Dirty = 1;
}

std::string HeaderTextNotHeld(const ZellomState& state, std::string_view answerUtf8) {
  return table::TitleNotHeldText(state.table, answerUtf8);
}

std::string HeaderTextRefusal(const table::Table& t) { return table::TitleRefusalText(t); }

std::string GoToCellDefault(const table::Table& t) {
  return table::NumberToText(t.CurrentCol + 1) + "," + table::NumberToText(t.CurrentRow + 1);
}

bool GoToCell(ZellomState& state, std::string_view answer) {
  if (std::all_of(answer.begin(), answer.end(), IsBlank)) return false;
  const size_t firstComma = answer.find(',');
  const std::string_view colPart = answer.substr(0, firstComma);
  std::string_view rowPart;
  if (firstComma != std::string_view::npos) {
    rowPart = answer.substr(firstComma + 1);
    rowPart = rowPart.substr(0, rowPart.find(','));
  }
  table::Table& t = state.table;
  t.CurrentCol = GoToPlace(colPart, t.ColCount);
  t.CurrentRow = GoToPlace(rowPart, ShownRowCount(t));
  CollapseToBlock(state.selection, CellBlock(t.CurrentRow, t.CurrentCol));
  return true;
}

}  // namespace zellom

namespace zellom {

table::CommandResult ShapeCommandOutcome(ShapeCommandResult result) {
  table::CommandResult shown;
  shown.shapeChanges = std::move(result.changes);
  if (!shown.shapeChanges.empty()) shown.changed |= table::kChangedShape;
  switch (result.outcome) {
    case ShapeCommandResult::Outcome::NoColumn:
      break;
    case ShapeCommandResult::Outcome::Refused:
      // A refused delete still marks the table changed.
      shown.beep = true;
      shown.changed |= table::kMarkedChanged;
      break;
    case ShapeCommandResult::Outcome::OutOfMemory:
      shown.beep = true;
      shown.status = window_texts::kShapeNotChanged;
      break;
    case ShapeCommandResult::Outcome::Done:
      // The rows and the current cell may have moved under the status line too.
      shown.refresh = kRefreshStatus | kRefreshGridFocus | kRefreshGrid;
      // Only the invalid dates: a sort carried over that ran out of memory leaves the rows in
      // the order they had.
      shown.sort = result.sort;
      shown.sort.outOfMemory = false;
      if (result.filterEmptied) {
        shown.status = table::window_texts::kFilterEmptied;
        shown.refresh |= kRefreshFilterCleared;
      }
      break;
  }
  return shown;
}

}  // namespace zellom
