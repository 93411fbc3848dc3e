#include "grid/rules/sort_cycle.h"

#include <algorithm>
#include <new>

#include "core/shown_rows.h"
#include "core/table.h"
#include "grid/rules/sort_text.h"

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
    if (found->direction == SortDirection::None) s.Spec.erase(found);
  }
  if (s.Spec.empty()) {
    ShowInStorageOrder(t);
    NoteSortInForce(t, {});
    return {};
  }
  return ForgetFailedSort(SortByState(t, s, variant), s, header);
}

void UnSort(Table& t, SortState& s, SortHeader& header) {
  s.Spec.clear();
  header.ClearHeaderSortImages();
  ShowInStorageOrder(t);
  NoteSortInForce(t, {});
}

KeptOrder SortOriginalData(Table& t, SortState& s, SortHeader& header, const WorkRunner& run) {
  // Rows move as handles; no text is copied.
  // Under a row filter the rows shown take the places the rows shown are stored at; the hidden
  // rows stay where they are.
  std::vector<int32_t> filtered;
  try {
    if (t.HiddenRows > 0) filtered = StorageOrderAsShown(t);
  } catch (const std::bad_alloc&) {
    return KeptOrder::OutOfMemory;
  }
  const std::vector<int32_t>& order = t.HiddenRows > 0 ? filtered : t.DX;
  std::optional<CellStore::RowsInOrder> rows;
  const bool ended = RunWork(run, [&](WorkWatch& watch) {
    watch.SetTotal(static_cast<uint64_t>(std::max(t.RowCount, 0)));
    rows = t.D.RowsInOrderOf(
        order, [&watch](int32_t done) { return watch.Advance(static_cast<uint64_t>(done)); });
  });
  if (!ended) return KeptOrder::Stopped;
  if (!rows) return KeptOrder::OutOfMemory;
  CellStore::RowsInOrder replaced = t.D.TakeRowsInOrder(std::move(*rows), order);
  if (t.Changes != nullptr) t.Changes->RowsReordered(order);
  UnSort(t, s, header);
  t.Dirty = 1;
  // Giving back the old handles' pages takes a while on a big table: off the window's thread
  // too. Nothing reads them any more.
  (void)RunWork(run, [&replaced](WorkWatch&) { replaced = {}; });
  return KeptOrder::Kept;
}

void SaveSortSpec(SortState& s) { s.SavedSortSpec = s.Spec; }

SortReport ReSort(Table& t, SortState& s, Variant variant, SortHeader& header) {
  if (s.SavedSortSpec.empty()) return {};
  s.Spec = ValidSortSpec(s.SavedSortSpec, t.ColCount);
  header.ClearHeaderSortImages();
  for (const SortSpecEntry& e : s.Spec) header.SetHeaderSortImage(e.column, e.direction);
  if (s.Spec.empty()) {
    ShowInStorageOrder(t);
    NoteSortInForce(t, {});
    return {};
  }
  return ForgetFailedSort(SortByState(t, s, variant), s, header);
}

}  // namespace table
