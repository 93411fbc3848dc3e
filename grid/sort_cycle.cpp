/*
 * Keeps the sort spec, the header's arrows and the table's row order in step. A header click edits
 * the spec and then sorts by it; an empty spec resets the row order instead. A spec put aside by
 * SaveSortSpec is checked against the current column count and applied again by ReSort.
 */
#include "sort_cycle.h"

#include <algorithm>

#include "core/table.h"
#include "sort_text.h"

namespace table {

SortDirection NextSortDirection(SortDirection direction) {
  switch (direction) {
    case SortDirection::Ascending:
      return SortDirection::Descending;
    case SortDirection::Descending:
      return SortDirection::None;
    case SortDirection::None:
      break;
  }
  return SortDirection::Ascending;
}

namespace {

// A sort that did not fit leaves nothing sorted: no spec and no arrows either.
SortReport ForgetFailedSort(SortReport report, SortState& s, SortHeader& header) {
  if (report.outOfMemory) {
    s.Spec.clear();
    header.ClearHeaderSortImages();
  }
  return report;
}

}  // namespace

SortReport OnColumnHeaderClick(Table& t, SortState& s, int32_t column, bool shift, Variant variant,
                               SortHeader& header) {
  auto found = std::find_if(s.Spec.begin(), s.Spec.end(),
                            [&](const SortSpecEntry& e) { return e.column == column; });
  if (!shift) {
    header.ClearHeaderSortImages();
    // Read before the clear below, which invalidates `found`. With column 2 ascending and 5
    // descending, a plain click on 2 leaves only 2, descending.
    const SortDirection next =
        NextSortDirection(found == s.Spec.end() ? SortDirection::None : found->direction);
    s.Spec.clear();
    if (next != SortDirection::None) {
      s.Spec.push_back({column, next});
      header.SetHeaderSortImage(column, next);
    }
  } else if (found == s.Spec.end()) {
    s.Spec.push_back({column, SortDirection::Ascending});
    header.SetHeaderSortImage(column, SortDirection::Ascending);
  } else {
    found->direction = NextSortDirection(found->direction);
    header.SetHeaderSortImage(column, found->direction);
    // Erasing comes last because it invalidates `found`. The other keys keep their order: 1, 3, 5
    // without 3 is 1, 5.
    if (found->direction == SortDirection::None) s.Spec.erase(found);
  }
  if (s.Spec.empty()) {
    ResetRowOrder(t);
    NoteSortInForce(t, {});
    return {};
  }
  return ForgetFailedSort(SortByState(t, s, variant), s, header);
}

void UnSort(Table& t, SortState& s, SortHeader& header) {
  s.Spec.clear();
  header.ClearHeaderSortImages();
  ResetRowOrder(t);
  NoteSortInForce(t, {});
}

void SortOriginalData(Table& t, SortState& s, SortHeader& header) {
  // Rows move as handles; no text is copied.
  if (!t.D.ReorderRows(t.DX)) return;
  // The change record gets the order from DX, so this comes before UnSort resets the row order.
  // When ReorderRows returns false, the sort, the arrows and Dirty stay as they were.
  if (t.Changes != nullptr) t.Changes->RowsReordered(t.DX);
  UnSort(t, s, header);
  t.Dirty = 1;
}

void SaveSortSpec(SortState& s) { s.SavedSortSpec = s.Spec; }

SortReport ReSort(Table& t, SortState& s, Variant variant, SortHeader& header) {
  if (s.SavedSortSpec.empty()) return {};
  s.Spec = ValidSortSpec(s.SavedSortSpec, t.ColCount);
  header.ClearHeaderSortImages();
  for (const SortSpecEntry& e : s.Spec) header.SetHeaderSortImage(e.column, e.direction);
  // The check can leave no key although the saved spec had some; the rows then go back to their
  // unsorted order.
  if (s.Spec.empty()) {
    ResetRowOrder(t);
    NoteSortInForce(t, {});
    return {};
  }
  return ForgetFailedSort(SortByState(t, s, variant), s, header);
}

}  // namespace table
