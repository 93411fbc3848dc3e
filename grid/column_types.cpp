#include "column_types.h"

#include <algorithm>
#include <string_view>

#include "core/numbers.h"
#include "core/parallel.h"
#include "core/table.h"

namespace table {
namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Numeric values of the three parts of a text split at `separator`.
void DateParts(std::string_view t, char separator, double parts[3]) {
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t at = t.find(separator, start);
    parts[i] = NumericValue(t.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) {
      for (int k = i + 1; k < 3; ++k) parts[k] = 0;
      return;
    }
    start = at + 1;
  }
}

// A cell with exactly two `separator`s: month first when its first part can only be a month
// and its second only a day, day first the other way round, and otherwise as the column
// already is (day first stays day first; anything else becomes month first).
int32_t DateLayout(std::string_view t, char separator, int32_t code, int32_t monthFirst, int32_t dayFirst) {
  double p[3];
  DateParts(t, separator, p);
  if (p[0] < 13 && p[1] > 12) return monthFirst;
  if (p[0] > 12 && p[1] < 13) return dayFirst;
  return code == dayFirst ? dayFirst : monthFirst;
}

size_t Characters(std::string_view t, AnsiCodePage page) {
  if (page != AnsiCodePage::Utf8) return t.size();
  return static_cast<size_t>(std::count_if(t.begin(), t.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void TypeCell(std::string_view t, AnsiCodePage page, Variant variant, ColumnTypeEntry& e) {
  if (variant == Variant::Plankwright && (IsBlankCell(t) || t[0] == '^' || t[0] == '#')) {
    e.blank = 1;
    return;
  }
  e.keyWidth = std::max(e.keyWidth, static_cast<int32_t>(std::min<size_t>(Characters(t, page), INT32_MAX)));
  int32_t& code = e.type;
  // u, below, is t with its commas removed; it is scanned in place.
  const size_t firstKept = t.find_first_not_of(',');
  const char lead = firstKept == std::string_view::npos ? '\0' : t[firstKept];
  if (code < TypeDecimal) {
    bool numeric = true;
    long dashes = 0, points = 0;
    for (char c : t) {
      if (c == ',') continue;
      if (!IsNumberChar(c)) {
        numeric = false;
        break;
      }
      dashes += c == '-';
      points += c == '.';
    }
    if (!numeric) {
      if (code == TypeInteger || code == TypeDecimalComma) code = TypeNone;
    } else if (dashes > 1) {
      code = TypeNone;
    } else if (dashes == 1 && lead != '-') {
      code = TypeText;
    } else if (points == 0) {
      if (code == TypeNone) code = TypeInteger;
    } else if (points == 1) {
      if (code < TypeDecimalComma) code = TypeDecimal;
    } else {
      code = TypeText;
    }
  }
  if (code < TypeDateDMYSlash && lead == '$') {
    const std::string_view rest = t.substr(firstKept + 1);
    const bool numeric = std::all_of(rest.begin(), rest.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; });
    code = numeric ? TypeDecimal : TypeNone;
  }
  if (code == TypeNone || (code >= TypeDateDMYSlash && code <= TypeDateMDYDash)) {
    // Any text with exactly two "-" or two "/" makes a date column; the parts need not be
    // numbers.
    if (std::count(t.begin(), t.end(), '-') == 2) {
      code = DateLayout(t, '-', code, TypeDateMDYDash, TypeDateDMYDash);
    } else if (std::count(t.begin(), t.end(), '/') == 2) {
      code = DateLayout(t, '/', code, TypeDateMDYSlash, TypeDateDMYSlash);
    } else {
      code = TypeText;
    }
  }
  if (code == TypeNone) code = TypeText;
}

}  // namespace

bool IsBlankCell(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

ColumnTypes ClassifyColumns(const Table& t, Variant variant) {
  ColumnTypes types(static_cast<size_t>(t.ColCount) + 1);
  // Columns are independent: type them side by side.
  const int threads = std::min(t.ColCount, ThreadsFor(static_cast<size_t>(t.RowCount) * static_cast<size_t>(t.ColCount) * 8, size_t{8} << 20));
  RunParallel(threads, [&](int k) {
    for (int32_t c = 1 + k; c <= t.ColCount; c += threads) {
      // A local entry: neighbouring entries share a cache line.
      ColumnTypeEntry e;
      for (int32_t r = 1; r <= t.RowCount; ++r) TypeCell(t.D.Cell(c, r), t.CodePage, variant, e);
      if (e.type == TypeText && e.keyWidth % 4 != 0) e.keyWidth += 4 - e.keyWidth % 4;
      types[static_cast<size_t>(c)] = e;
    }
  });
  return types;
}

}  // namespace table
