/*
 * Splits a cell into three numeric date parts and recognises date shapes by digits and lengths
 * alone, without checking day or month ranges.
 */
#include "date_fields.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/split.h"

namespace table {

std::array<double, 3> DateFieldValues(std::string_view cell, char separator) {
  std::array<std::string_view, 3> fields;
  const size_t found = FirstFields(cell, separator, fields);
  std::array<double, 3> values = {0, 0, 0};
  // Parts that are not found keep the value 0.
  for (size_t i = 0; i < found; ++i) values[i] = NumericValue(fields[i]);
  return values;
}

bool IsDottedDate(std::string_view cell) {
  std::array<std::string_view, 3> fields;
  // The dot count turns away "1.2.2024.5", whose first three fields alone would pass.
  if (FirstFields(cell, '.', fields) != 3 || std::count(cell.begin(), cell.end(), '.') != 2)
    return false;
  const auto digits = [](std::string_view f) {
    return std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // An empty field counts as all digits here, so the size checks are what reject "1..24".
  return digits(fields[0]) && digits(fields[1]) && digits(fields[2]) && fields[0].size() >= 1 &&
         fields[0].size() <= 2 && fields[1].size() >= 1 && fields[1].size() <= 2 &&
         (fields[2].size() == 2 || fields[2].size() == 4);
}

bool IsYearFirstDate(std::string_view cell, char separator) {
  const std::string_view first = cell.substr(0, cell.find(separator));
  return first.size() == 4 &&
         std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace table
