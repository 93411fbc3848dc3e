#pragma once

#include <array>
#include <string_view>

namespace table {

// The numbers of a date cell's first three fields between `separator`s, as NumericValue reads
// them (0 for a field that is not a number); a missing field is 0. Column typing and date sort
// keys both read cells through this, so a cell is typed as the sort will key it.
std::array<double, 3> DateFieldValues(std::string_view cell, char separator);

// True for a day.month.year date: three fields of digits between two ".", the day and month of
// one or two digits, the year of two or four ("01.02.2024", "1.2.24").
bool IsDottedDate(std::string_view cell);

// True when the cell's first field is four digits: the date reads year, month, day whatever the
// column's day-month order ("2020-01-05", "2020/1/5").
bool IsYearFirstDate(std::string_view cell, char separator);

}  // namespace table
