#include "decimal_comma.h"

#include <algorithm>

#include "numbers.h"
#include "table.h"

namespace table {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rows looked at for a TAB table's decimal mark, and cells at most.
constexpr int32_t kRowsJudged = 1000;
constexpr int64_t kCellsJudged = 100000;

// The mark a cell's number is written with: ',' or '.' when the cell is a number whose decimal
// mark can only be that one, 0 otherwise (no mark, "1,234" and "1.234", which read either way,
// or no number).
char DecimalMark(std::string_view cell) {
  size_t i = 0;
  if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) ++i;
  const size_t digits = i;
  while (i < cell.size() && IsDigit(cell[i])) ++i;
  if (i == digits || i + 1 >= cell.size() || (cell[i] != ',' && cell[i] != '.')) return 0;
  const char mark = cell[i];
  const size_t fraction = ++i;
  while (i < cell.size() && IsDigit(cell[i])) ++i;
  if (i != cell.size() || i == fraction || i - fraction == 3) return 0;
  return mark;
}

}  // namespace

std::string_view PointForm(std::string_view text, std::string& buffer) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return text;
  size_t i = start;
  bool dollar = false, sign = false;
  while (i < text.size() && ((text[i] == '$' && !dollar) || (text[i] == '-' && !sign))) {
    dollar = dollar || text[i] == '$';
    sign = sign || text[i] == '-';
    ++i;
  }
  const size_t prefixEnd = i;
  // The integer part: groups of three after a first group of one to three digits, between
  // one kind of mark, or digits alone.
  const size_t firstGroup = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const size_t firstLength = i - firstGroup;
  char groupMark = 0;
  size_t groups = 0;
  while (i + 3 < text.size() && (text[i] == '.' || text[i] == ' ') &&
         (groupMark == 0 || text[i] == groupMark) && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) &&
         IsDigit(text[i + 3]) && (i + 4 == text.size() || !IsDigit(text[i + 4]))) {
    groupMark = text[i];
    ++groups;
    i += 4;
  }
  if (groups > 0 && (firstLength == 0 || firstLength > 3)) return text;
  bool comma = false;
  size_t fractionStart = i;
  if (i < text.size() && text[i] == ',') {
    comma = true;
    fractionStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  if (i != text.size() || (firstLength == 0 && i == fractionStart)) return text;
  if (groups == 0 && !comma) return text;  // digits alone read the same either way
  buffer.assign(text.substr(0, prefixEnd));
  for (size_t k = firstGroup; k < fractionStart; ++k) {
    if (IsDigit(text[k])) buffer += text[k];
  }
  if (comma) {
    buffer += '.';
    buffer.append(text.substr(fractionStart));
  }
  return buffer;
}

double DecimalCommaValue(std::string_view text) {
  thread_local std::string buffer;
  return NumericValue(PointForm(text, buffer));
}

bool ReadsDecimalCommas(const Table& t) {
  if (t.Delimiter == ';') return true;
  if (t.Delimiter != '\t') return false;
  int64_t commas = 0, points = 0, cells = 0;
  for (int32_t r = 1; r <= std::min(t.RowCount, kRowsJudged) && cells < kCellsJudged; ++r) {
    for (int32_t c = 1; c <= t.ColCount; ++c, ++cells) {
      const char mark = DecimalMark(t.D.Cell(c, r));
      commas += mark == ',';
      points += mark == '.';
    }
  }
  return commas > points;
}

std::string WithDecimalComma(std::string text) {
  for (char& c : text) {
    if (c == '.') {
      c = ',';
    } else if (c == ',') {
      c = '.';
    }
  }
  return text;
}

}  // namespace table
