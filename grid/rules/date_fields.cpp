/*
 * Tells date forms by digit counts and separators alone, and reads fields as numbers without
 * checking day or month ranges.
 */
#include "grid/rules/date_fields.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/split.h"

namespace table {

std::array<double, 3> DateFieldValues(std::string_view cell, char separator) {
  std::array<std::string_view, 3> fields;
  const size_t found = FirstFields(cell, separator, fields);
  std::array<double, 3> values = {0, 0, 0};
  for (size_t i = 0; i < found; ++i) values[i] = NumericValue(fields[i]);
  return values;
}

bool IsDottedDate(std::string_view cell) {
  // Every cell of a column is asked when it is typed: this looks at each byte once.
  if (cell.size() < 6 || cell.size() > 10) return false;
  size_t i = 0;
  // Takes the whole run of digits before judging its length, so "123.1.24" fails at its first
  // field.
  const auto digits = [&](size_t least, size_t most) {
    const size_t start = i;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i;
    return i - start >= least && i - start <= most;
  };
  for (int field = 0; field < 2; ++field) {
    if (!digits(1, 2) || i == cell.size() || cell[i] != '.') return false;
    ++i;
  }
  const size_t year = i;
  // The call to digits has moved i past the year by the last test, so "1.2.024" gives 3 and is
  // refused.
  return digits(2, 4) && i == cell.size() && i - year != 3;
}

bool IsYearFirstDate(std::string_view cell, char separator) {
  // Without a separator, find gives npos and the whole cell is the first field: "2024" alone
  // passes.
  const std::string_view first = cell.substr(0, cell.find(separator));
  return first.size() == 4 &&
         std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace table
