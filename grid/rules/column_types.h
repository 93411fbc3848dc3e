#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace table {

struct Table;

// Type codes of a column, as sorting keys it.
enum : int32_t {
  TypeNone = 0,          // while typing only
  TypeInteger = 1,       // digits, an optional leading "-", thousands ","
  TypeDecimalComma = 2,  // never given by typing; keyed like a decimal with only "," removed
  TypeDecimal = 3,       // a number with one "." or a leading "$"
  TypeDateDMYSlash = 4,
  TypeDateMDYSlash = 5,
  TypeDateDMYDash = 6,
  TypeDateMDYDash = 7,
  TypeText = 8,
  TypeDateDMYDot = 9,  // day.month.year
};

// Whether a type code is one of the date layouts.
inline bool IsDateType(int32_t type) {
  return (type >= TypeDateDMYSlash && type <= TypeDateMDYDash) || type == TypeDateDMYDot;
}

struct ColumnTypeEntry {
  int32_t type = TypeNone;
  // The longest cell in characters; for text columns rounded up to a multiple of 4.
  int32_t keyWidth = 0;
  // Plankwright: the column holds a blank cell or one starting with "^" or "#".
  int32_t blank = 0;
};

// One entry per column, index 0 unused.
using ColumnTypes = std::vector<ColumnTypeEntry>;

// Types every column from its cells in storage order (the result depends on that order).
// Plankwright skips blank cells and flags the column instead. In a table of decimal commas
// (Table::DecimalComma) a cell is typed as its PointForm ("1.234,50" as 1234.50).
ColumnTypes ClassifyColumns(const Table& t, Variant variant);
// Types the listed columns (each in 1 ... ColCount) into their entries of `types`, which has
// one entry per column of `t`; the other entries stay. Throws std::bad_alloc, types unchanged.
void TypeTheseColumns(const Table& t, std::span<const int32_t> columns, Variant variant,
                      ColumnTypes& types);

// Whether a cell counts as blank for Plankwright: empty or only spaces.
bool IsBlankCell(std::string_view text);

}  // namespace table
