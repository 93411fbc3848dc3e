#pragma once

// How the grid's per-column state follows a change of the table's shape (core/table_shape.h):
// the column widths and the sort's columns, types and saved sort. Row changes leave all of
// it alone: rows are not re-typed or re-sorted by them.

#include <cstdint>
#include <vector>

#include "core/settings.h"
#include "core/table_shape.h"
#include "grid/rules/sort.h"

namespace table {

// The width the grid gives a column nothing else sized.
constexpr int kDefaultColumnWidth = 75;

// Widths indexed from 0, one per column: inserted columns get `insertedWidth`, deleted
// columns' widths go.
void AdjustColumnWidths(std::vector<int>& widths, const ShapeChange& change, int insertedWidth);

// Moves every SortSpec and SavedSortSpec entry with its column and drops the entries of
// deleted columns, keeping the order of the rest; Types (once the columns were typed)
// gains the type an empty column is given, or loses the deleted columns' entries, and is
// marked stale, so that the next sort types the columns again. Returns true when an entry of Spec
// was dropped: the rows then need sorting again by what is left (when anything is).
bool AdjustSortForShapeChange(SortState& s, const ShapeChange& change, Variant variant);

}  // namespace table
