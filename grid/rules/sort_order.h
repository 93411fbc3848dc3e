#pragma once

// Typing the columns and ordering the rows by a sort spec.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/work_watch.h"
#include "grid/rules/column_types.h"

namespace table {

struct Table;

// The values are those the "SortOrder" text stores and the header's image numbers. None is
// never kept in a spec.
enum class SortDirection : int32_t { Ascending = 0, Descending = 1, None = 2 };

struct SortSpecEntry {
  int32_t column;  // the column of D, from 1
  SortDirection direction;
  bool operator==(const SortSpecEntry&) const = default;
};
using SortSpec = std::vector<SortSpecEntry>;

// What a sort found that the user should hear about.
struct SortReport {
  // Date cells that did not convert, and the first of them.
  int64_t invalidDates = 0;
  std::string firstInvalidDate;
  // The keys did not fit in memory: the rows are in storage order.
  bool outOfMemory = false;
};

// The message for a sort's invalid dates: "invalid date " and the first cell's text, then a
// line with how many further cells were invalid. Empty when there were none.
std::string InvalidDateMessage(const SortReport& report);

// The reading half of a sort: it types the columns and orders the rows without touching DX, so
// that it may run on a thread of its own while the window paints the old order. It reports
// its steps to the watch and ignores a stop.
using SortWork = std::function<void(WorkWatch&)>;
// Runs `work` to its end before it returns, here or on another thread; `rows` tells how long
// the work will take. A window holds back the user's input meanwhile, as nothing may change
// the table the work reads.
using SortRunner = std::function<void(const SortWork& work, int32_t rows)>;

// Everything sorting keeps between commands.
struct SortState {
  SortSpec Spec;
  ColumnTypes Types;
  int32_t CaseSensitive = 0;
  SortSpec SavedSortSpec;  // Plankwright's ReSort
  // The types are not those of this table's columns (a new table, or a column command changed
  // the columns since). Typing every cell costs more than a load on a big table, so it waits:
  // the next sort forgets them all and types only its own columns, reading the cells as they
  // are then, and every other column waits for the first sort that keys on it.
  bool TypesStale = false;
  // Where the sorts below do their reading half; empty runs it here.
  SortRunner Runner;
};

// Rewrites DX so that display order follows `spec` over the typed columns: keys are compared
// column by column, equal rows keep storage order in both directions. Text keys compare the
// whole texts (upper-cased unless `caseSensitive`); numbers and dates compare by value.
// Entries naming a column the table lacks are skipped. Does nothing for an empty spec. The
// ordering runs through `run` (here when empty); DX changes only once it has ended.
SortReport SortRows(Table& t, const SortSpec& spec, const ColumnTypes& types, bool caseSensitive,
                    Variant variant, const SortRunner& run = nullptr);

// SortRows by `s.Spec` through `s.Runner`, typing first the sort's columns that are stale
// (`s.TypesStale` makes every column so) or whose cells changed since they were typed; the
// other columns are not read. Types that do not fit in memory are reported as a sort that did
// not fit, and those columns stay to be typed.
SortReport SortByState(Table& t, SortState& s, Variant variant);

// The entries of `spec` whose column lies in 1 ... columns and whose direction is ascending or
// descending.
SortSpec ValidSortSpec(const SortSpec& spec, int32_t columns);

}  // namespace table
