#pragma once

// The header click cycle: ascending, descending, original order, and the header's arrows.

#include <cstdint>

#include "core/work_watch.h"
#include "grid/rules/sort_order.h"

namespace table {

// The direction a click moves a column on to: ascending, descending, none, and round again.
SortDirection NextSortDirection(SortDirection direction);

// The header that shows sort arrows: the up arrow for ascending, the down arrow for descending.
class SortHeader {
 public:
  virtual ~SortHeader() = default;
  virtual void ClearHeaderSortImages() = 0;
  virtual void SetHeaderSortImage(int32_t column, SortDirection direction) = 0;
};

// A plain click cycles the column none -> ascending -> descending -> none and drops the other
// columns; a Shift+click adds the column, advances it, and removes it after descending,
// keeping the others. Then re-sorts (or shows storage order).
SortReport OnColumnHeaderClick(Table& t, SortState& s, int32_t column, bool shift, Variant variant,
                               SortHeader& header);

// Empties the spec, clears the arrows and shows storage order.
void UnSort(Table& t, SortState& s, SortHeader& header);

// Makes the displayed order the storage order (so it is what a save writes), then UnSort.
// Sets Dirty. The rows are put in their new order through `run` (off the window's thread; the
// table changes only once that has ended), and taken here. Stopped or out of memory: the table,
// the sort and the arrows stay as they were.
enum class KeptOrder { Kept, Stopped, OutOfMemory };
KeptOrder SortOriginalData(Table& t, SortState& s, SortHeader& header,
                           const WorkRunner& run = nullptr);

// Plankwright's saved sort.
void SaveSortSpec(SortState& s);
SortReport ReSort(Table& t, SortState& s, Variant variant, SortHeader& header);

}  // namespace table
