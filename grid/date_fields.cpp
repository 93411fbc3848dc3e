#include "date_fields.h"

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

bool IsYearFirstDate(std::string_view cell, char separator) {
  const std::string_view first = cell.substr(0, cell.find(separator));
  return first.size() == 4 &&
         std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace table
