/*
 * Keeps column widths and sort state in step with inserted and deleted columns; other shape
 * changes return at once. Widths count columns from 0 while sort entries and types count from 1,
 * so the two functions turn change.first into an index differently.
 */
#include "grid/rules/column_shape.h"

#include <algorithm>

#include "core/table.h"

namespace table {
namespace {

bool ChangesColumns(const ShapeChange& change) {
  return change.kind == ShapeChange::Kind::InsertColumns ||
         change.kind == ShapeChange::Kind::DeleteColumns;
}

// Returns true when an entry was dropped.
bool AdjustSpec(SortSpec& spec, const ShapeChange& change) {
  // An entry whose new column comes back as 0 is dropped. Deleting column 2 from a sort by 2 and 5
  // leaves a sort by 4.
  const size_t before = spec.size();
  std::erase_if(spec, [&](SortSpecEntry& e) {
    e.column = ColumnAfterShapeChange(change, e.column);
    return e.column == 0;
  });
  return spec.size() != before;
}

// Typing an empty column depends on the variant (Plankwright skips blank cells), so it is
// asked of the typing itself.
ColumnTypeEntry EmptyColumnType(Variant variant) {
  // A one-cell table is typed for real: Plankwright gets TypeNone with the blank flag set, the
  // other variant TypeInteger.
  Table empty;
  empty.ColCount = 1;
  empty.RowCount = 1;
  if (!empty.D.Reset(1, 1)) return {};
  return ClassifyColumns(empty, variant)[1];
}

}  // namespace

void AdjustColumnWidths(std::vector<int>& widths, const ShapeChange& change, int insertedWidth) {
  if (!ChangesColumns(change)) return;
  const auto first = static_cast<size_t>(change.first - 1);
  const auto count = static_cast<size_t>(change.count);
  // An index equal to the size passes, so columns can be inserted after the last one.
  if (first > widths.size()) return;
  if (change.kind == ShapeChange::Kind::InsertColumns) {
    widths.insert(widths.begin() + static_cast<std::ptrdiff_t>(first), count, insertedWidth);
  } else {
    // The end is clamped to the list: with 5 widths, deleting 4 columns from column 4 erases only
    // indexes 3 and 4.
    widths.erase(
        widths.begin() + static_cast<std::ptrdiff_t>(first),
        widths.begin() + static_cast<std::ptrdiff_t>(std::min(widths.size(), first + count)));
  }
}

bool AdjustSortForShapeChange(SortState& s, const ShapeChange& change, Variant variant) {
  if (!ChangesColumns(change)) return false;
  const bool dropped = AdjustSpec(s.Spec, change);
  AdjustSpec(s.SavedSortSpec, change);
  const auto first = static_cast<size_t>(change.first);
  const auto count = static_cast<size_t>(change.count);
  // Set before the range check, so the types are marked stale even when there are none to move.
  s.TypesStale = true;
  // Types is empty until the columns were first typed, and then this returns.
  if (first < 1 || first > s.Types.size()) return dropped;
  if (change.kind == ShapeChange::Kind::InsertColumns) {
    s.Types.insert(s.Types.begin() + static_cast<std::ptrdiff_t>(first), count,
                   EmptyColumnType(variant));
  } else {
    s.Types.erase(
        s.Types.begin() + static_cast<std::ptrdiff_t>(first),
        s.Types.begin() + static_cast<std::ptrdiff_t>(std::min(s.Types.size(), first + count)));
  }
  return dropped;
}

}  // namespace table
