#include "grid/rules/column_types.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>

#include "core/decimal_comma.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "core/table.h"
#include "grid/rules/date_fields.h"

namespace table {
namespace {

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// A cell with exactly two `separator`s: month first when its first part can only be a month
// and its second only a day, day first the other way round, and otherwise as the column
// already is (day first stays day first; anything else becomes month first). A year-first
// cell says nothing about the order of the others.
int32_t DateLayout(std::string_view t, char separator, int32_t code, int32_t monthFirst,
                   int32_t dayFirst) {
  if (IsYearFirstDate(t, separator)) return code == dayFirst ? dayFirst : monthFirst;
  const std::array<double, 3> p = DateFieldValues(t, separator);
  if (p[0] < 13 && p[1] > 12) return monthFirst;
  if (p[0] > 12 && p[1] < 13) return dayFirst;
  return code == dayFirst ? dayFirst : monthFirst;
}

size_t Characters(std::string_view t, AnsiCodePage page) {
  if (page != AnsiCodePage::Utf8) return t.size();
  return static_cast<size_t>(
      std::count_if(t.begin(), t.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The type code after one more cell, from the code before it.
int32_t NextCode(std::string_view t, int32_t code) {
  // A dotted date is day.month.year; it makes a date column only of a column of such dates.
  if (IsDottedDate(t))
    return code == TypeNone || code == TypeDateDMYDot ? TypeDateDMYDot : TypeText;
  if (code == TypeDateDMYDot) return TypeText;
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
    const bool numeric = std::all_of(rest.begin(), rest.end(), [](char c) {
      return (c >= '0' && c <= '9') || c == '.' || c == ',';
    });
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
  return code;
}

bool SkippedAsBlank(std::string_view t, Variant variant) {
  return variant == Variant::Plankwright && (IsBlankCell(t) || t[0] == '^' || t[0] == '#');
}

constexpr int kCodes = TypeDateDMYDot + 1;

// What a run of rows does to one column: the code it ends with for each code it may start
// with, its widest cell and whether it held a blank.
struct BlockEffect {
  int32_t end[kCodes];
  int32_t keyWidth = 0;
  int32_t blank = 0;
};

BlockEffect TypeBlock(const Table& t, int32_t col, int32_t firstRow, int32_t lastRow,
                      Variant variant) {
  BlockEffect effect;
  for (int32_t c = 0; c < kCodes; ++c) effect.end[c] = c;
  std::string pointForm;
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    const std::string_view text = t.D.Cell(col, r);
    const std::string_view typed = t.DecimalComma ? PointForm(text, pointForm) : text;
    if (SkippedAsBlank(text, variant)) {
      effect.blank = 1;
      continue;
    }
    effect.keyWidth =
        std::max(effect.keyWidth,
                 static_cast<int32_t>(std::min<size_t>(Characters(text, t.CodePage), INT32_MAX)));
    // The starting codes soon agree, so each distinct code is stepped once.
    int32_t next[kCodes];
    std::fill(std::begin(next), std::end(next), -1);
    for (int32_t s = 0; s < kCodes; ++s) {
      int32_t& step = next[effect.end[s]];
      if (step < 0) step = NextCode(typed, effect.end[s]);
      effect.end[s] = step;
    }
  }
  return effect;
}

}  // namespace

bool IsBlankCell(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// Typing depends on the order of the cells, yet large tables are typed in row blocks on
// several threads: each block records what it does to every possible starting code, and the
// blocks' effects are then applied in order.
void TypeTheseColumns(const Table& t, std::span<const int32_t> columns, Variant variant,
                      ColumnTypes& types) {
  const size_t count = columns.size();
  const int blocks = ThreadsFor(static_cast<size_t>(t.RowCount) * count * 8, size_t{4} << 20);
  // Allocated here, so that running out of memory throws to the caller, not in a thread.
  std::vector<std::vector<BlockEffect>> effects(static_cast<size_t>(blocks));
  for (auto& block : effects) block.resize(count);
  RunParallel(blocks, [&](int b) {
    const int32_t first = static_cast<int32_t>(int64_t{t.RowCount} * b / blocks) + 1;
    const int32_t last = static_cast<int32_t>(int64_t{t.RowCount} * (b + 1) / blocks);
    auto& mine = effects[static_cast<size_t>(b)];
    for (size_t i = 0; i < count; ++i) mine[i] = TypeBlock(t, columns[i], first, last, variant);
  });
  for (size_t i = 0; i < count; ++i) {
    ColumnTypeEntry& e = types[static_cast<size_t>(columns[i])];
    e = {};
    for (const auto& block : effects) {
      const BlockEffect& effect = block[i];
      e.type = effect.end[e.type];
      e.keyWidth = std::max(e.keyWidth, effect.keyWidth);
      e.blank |= effect.blank;
    }
    if (e.type == TypeText && e.keyWidth % 4 != 0) e.keyWidth += 4 - e.keyWidth % 4;
  }
}

ColumnTypes ClassifyColumns(const Table& t, Variant variant) {
  ColumnTypes types(static_cast<size_t>(t.ColCount) + 1);
  std::vector<int32_t> all(static_cast<size_t>(t.ColCount));
  std::iota(all.begin(), all.end(), 1);
  TypeTheseColumns(t, all, variant, types);
  return types;
}

}  // namespace table
