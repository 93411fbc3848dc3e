/*
 * Turns a sort spec into readable text or stored number pairs, and reads the pairs back. Reading
 * fills only SavedSortSpec, so the rows keep their order until ReSort copies it into Spec.
 */
#include "grid/rules/sort_text.h"

#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/split.h"
#include "core/table.h"

namespace table {

std::string SortDescription(const Table& t, const SortSpec& spec) {
  std::string text;
  for (const SortSpecEntry& e : spec) {
    text += e.direction == SortDirection::Ascending ? " +" : " -";
    // A column the table lacks leaves just its sign.
    if (e.column >= 1 && e.column <= t.ColCount)
      text += t.HeaderTitles[static_cast<size_t>(e.column)];
  }
  return text;
}

std::string BuildSortOrderSetting(const SortSpec& spec) {
  std::string text;
  for (const SortSpecEntry& e : spec) {
    if (e.direction == SortDirection::None) continue;
    if (!text.empty()) text += '|';
    text += NumberToText(e.column) + "|" + NumberToText(static_cast<int32_t>(e.direction));
  }
  return text;
}

void NoteSortInForce(const Table& t, const SortSpec& spec) {
  // The text is built only when there is a journal to take it.
  if (t.Changes != nullptr)
    NoteSortChanged(t, BuildSortOrderSetting(ValidSortSpec(spec, t.ColCount)));
}

void ParseSortOrderSetting(SortState& s, const std::string& text, int32_t columns) {
  const std::vector<std::string_view> fields = SplitFields(text, '|');
  SortSpec spec;
  // Stops before an unpaired field: "2|0|5" gives three fields, so the pair 2, 0 is taken and 5 is
  // dropped.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    // Any stored number is a SortDirection value; ValidSortSpec drops those without a meaning.
    spec.push_back({NumericValueInt32(fields[i]),
                    static_cast<SortDirection>(NumericValueInt32(fields[i + 1]))});
  }
  s.SavedSortSpec = ValidSortSpec(spec, columns);
}

}  // namespace table
