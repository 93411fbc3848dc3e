#pragma once

// The texts of a sort spec: the "SortOrder" setting and the status line's description.

#include <cstdint>
#include <string>

#include "grid/rules/sort_order.h"

namespace table {

struct Table;

// " +Name -Age": each entry's direction and column title, in order.
std::string SortDescription(const Table& t, const SortSpec& spec);

// "2|0|5|1": column, direction pairs. Entries without a direction are left out.
std::string BuildSortOrderSetting(const SortSpec& spec);
// Tells t's journal (NoteSortChanged) that its rows are shown in the order of `spec` from now
// on, as the "SortOrder" text of its valid entries; an empty spec is storage order.
void NoteSortInForce(const Table& t, const SortSpec& spec);

// The pairs of a "SortOrder" text into SavedSortSpec; an unpaired last field, a direction
// other than ascending (0) or descending (1), and a column outside 1 ... `columns` are dropped.
void ParseSortOrderSetting(SortState& s, const std::string& text, int32_t columns);

}  // namespace table
