// Any table typed and sorted by any stored sort order gives a row order that is a permutation
// of the rows, and the comparison behind it is a consistent, stable order: once the sorted
// order is made the storage order, sorting again by the same keys changes nothing.
//
// Input: one flag byte (bit 0 Plankwright, bit 1 case-sensitive), a "SortOrder" text up to
// the first LF, then the table's bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/table.h"
#include "grid/rules/column_types.h"
#include "grid/rules/sort.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

table::ByteBuffer Copy(std::string_view bytes) {
  table::ByteBuffer buffer(bytes.size());
  Check(buffer.Valid());
  if (!bytes.empty()) std::memcpy(buffer.data(), bytes.data(), bytes.size());
  return buffer;
}

bool IsPermutation(const table::Table& t) {
  if (t.DX.size() != static_cast<size_t>(t.RowCount) + 1) return false;
  std::vector<bool> seen(t.DX.size(), false);
  for (size_t i = 1; i < t.DX.size(); ++i) {
    const int32_t row = t.DX[i];
    if (row < 1 || row > t.RowCount || seen[static_cast<size_t>(row)]) return false;
    seen[static_cast<size_t>(row)] = true;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto variant = (data[0] & 1) != 0 ? table::Variant::Plankwright : table::Variant::Zellom;
  const bool caseSensitive = (data[0] & 2) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t lineEnd = rest.find('\n');
  const std::string order(rest.substr(0, lineEnd));
  rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);

  table::Table t;
  if (!table::ParseTable(t, Copy(rest), ',').ok) return 0;
  table::SortState s;
  s.Types = table::ClassifyColumns(t, variant);
  Check(s.Types.size() == static_cast<size_t>(t.ColCount) + 1);
  table::ParseSortOrderSetting(s, order, t.ColCount);
  for (const table::SortSpecEntry& e : s.SavedSortSpec) {
    Check(e.column >= 1 && e.column <= t.ColCount);
    Check(e.direction == table::SortDirection::Ascending ||
          e.direction == table::SortDirection::Descending);
  }
  // What is stored reads back as the same spec.
  table::SortState again;
  table::ParseSortOrderSetting(again, table::BuildSortOrderSetting(s.SavedSortSpec), t.ColCount);
  Check(again.SavedSortSpec == s.SavedSortSpec);

  (void)table::SortRows(t, s.SavedSortSpec, s.Types, caseSensitive, variant);
  Check(IsPermutation(t));
  Check(t.D.ReorderRows(t.DX));
  (void)table::SortRows(t, s.SavedSortSpec, s.Types, caseSensitive, variant);
  for (size_t i = 1; i < t.DX.size(); ++i) Check(t.DX[i] == static_cast<int32_t>(i));
  return 0;
}
