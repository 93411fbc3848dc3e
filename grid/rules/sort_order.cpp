#include "grid/rules/sort_order.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <thread>

#include "core/byte_buffer.h"
#include "core/case_fold.h"
#include "core/date_serial.h"
#include "core/decimal_comma.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "core/shown_rows.h"
#include "core/table.h"
#include "grid/rules/date_fields.h"
#include "grid/rules/sort_text.h"
#include "grid/rules/window_texts.h"

// Each row gets a 16-byte record: a 64-bit key for the first sort column (the whole key for
// numbers and dates, the first eight bytes for texts), its row number, and a flag telling
// whether the text goes on past those eight bytes. Records compare by key, then, only when
// needed, by the whole texts and the further sort columns, then by row, so rows with equal
// keys keep storage order. Numeric and date keys of further columns are computed once per row
// before sorting. Memory: 16 bytes a row, plus 8 a row for each further numeric column.

namespace table {
namespace {

struct Record {
  uint64_t key;
  uint32_t row;
  uint32_t longText;
};

struct KeyColumn {
  int32_t column;
  bool descending;
  int32_t type;
  bool blankPreKey;   // Plankwright: blanks sort first ascending, last descending
  bool decimalComma;  // numbers are read as their PointForm
  bool text() const { return type == TypeText; }
};

// Orders doubles as unsigned integers: negatives have every bit inverted, others the sign set.
uint64_t DoubleKey(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  return v < 0 ? ~bits : bits | (uint64_t{1} << 63);
}

double ValueWithout(std::string_view t, bool dollars, bool decimalComma) {
  thread_local std::string pointForm;
  if (decimalComma) t = PointForm(t, pointForm);
  thread_local std::string u;
  u.clear();
  for (char c : t) {
    if (c != ',' && !(dollars && c == '$')) u += c;
  }
  return NumericValue(u);
}

struct InvalidDates {
  int64_t count = 0;
  int64_t firstRow = std::numeric_limits<int64_t>::max();
  std::string firstText;

  void Add(int64_t row, std::string_view text) {
    ++count;
    if (row < firstRow) {
      firstRow = row;
      firstText = std::string(text);
    }
  }
};

// The threads' invalid dates into one report: the count, and the first cell in storage
// order (the threads hold consecutive row ranges, in order).
void AddInvalidDates(const std::vector<InvalidDates>& perThread, SortReport& report) {
  for (const InvalidDates& b : perThread) {
    report.invalidDates += b.count;
    if (b.count != 0 && report.firstInvalidDate.empty()) report.firstInvalidDate = b.firstText;
  }
}

// The date serial of a cell in a date column, or nothing.
std::optional<int32_t> CellDate(std::string_view t, int32_t type) {
  const char separator = type == TypeDateDMYDot ? '.' : type <= TypeDateMDYSlash ? '/' : '-';
  const std::array<double, 3> parts = DateFieldValues(t, separator);
  if (IsYearFirstDate(t, separator)) {
    return DateSerial(RoundToInt32(parts[0]), RoundToInt32(parts[1]), RoundToInt32(parts[2]));
  }
  const bool dayFirst =
      type == TypeDateDMYSlash || type == TypeDateDMYDash || type == TypeDateDMYDot;
  const int64_t day = RoundToInt32(dayFirst ? parts[0] : parts[1]);
  const int64_t month = RoundToInt32(dayFirst ? parts[1] : parts[0]);
  int64_t year = RoundToInt32(parts[2]);
  if (year < 100) year += 2000;
  return DateSerial(year, month, day);
}

// The ascending-order key of a non-text cell, complemented for descending.
uint64_t ValueKey(std::string_view t, const KeyColumn& k, Variant variant, int64_t row,
                  InvalidDates& bad) {
  uint64_t key = 0;
  if (k.blankPreKey && IsBlankCell(t)) {
    key = 0;  // before every other key; all blanks tie
  } else if (k.type == TypeInteger) {
    key = DoubleKey(std::nearbyint(ValueWithout(t, false, k.decimalComma)));
  } else if (k.type == TypeDecimalComma || k.type == TypeDecimal) {
    key = DoubleKey(ValueWithout(t, k.type == TypeDecimal, k.decimalComma));
  } else if (IsDateType(k.type)) {
    uint32_t word;
    if (const auto serial = CellDate(t, k.type)) {
      word = static_cast<uint32_t>(*serial) ^ 0x80000000u;
    } else {
      bad.Add(row, t);
      word = variant == Variant::Zellom ? 0u : 0x80000000u;
    }
    key = (uint64_t{1} << 32) | word;  // never 0, which is the blanks' place
  }
  return k.descending ? ~key : key;
}

// Compares two texts as keys: byte by byte (upper-cased unless case-sensitive), the shorter
// padded with zero bytes; reversed for descending.
int CompareTextKeys(std::string_view a, std::string_view b, bool fold, AnsiCodePage page,
                    bool descending) {
  int result = 0;
  if (!fold) {
    const size_t common = std::min(a.size(), b.size());
    result = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (result == 0) {
      const std::string_view rest = a.size() > b.size() ? a.substr(common) : b.substr(common);
      const bool nonZero = rest.find_first_not_of('\0') != std::string_view::npos;
      result = !nonZero ? 0 : (a.size() > b.size() ? 1 : -1);
    }
  } else {
    char fa[64], fb[64];
    size_t i = 0;
    while (result == 0 && (i < a.size() || i < b.size())) {
      const std::string_view ca = i < a.size() ? a.substr(i) : std::string_view();
      const std::string_view cb = i < b.size() ? b.substr(i) : std::string_view();
      const size_t na = FoldCasePrefix(ca, page, fa, sizeof fa);
      const size_t nb = FoldCasePrefix(cb, page, fb, sizeof fb);
      const size_t n = std::max(na, nb);
      std::memset(fa + na, 0, sizeof fa - na);
      std::memset(fb + nb, 0, sizeof fb - nb);
      result = n == 0 ? 0 : std::memcmp(fa, fb, n);
      // Folding keeps lengths, so both advance alike.
      i += n == 0 ? 1 : n;
    }
  }
  result = result < 0 ? -1 : result > 0 ? 1 : 0;
  return descending ? -result : result;
}

uint64_t TextPrefixKey(std::string_view t, bool fold, AnsiCodePage page, bool descending) {
  unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (fold) {
    FoldCasePrefix(t, page, reinterpret_cast<char*>(bytes), 8);
  } else {
    if (!t.empty()) std::memcpy(bytes, t.data(), std::min<size_t>(8, t.size()));
  }
  uint64_t key = 0;
  for (unsigned char b : bytes) key = key << 8 | b;
  return descending ? ~key : key;
}

template <typename Item>
void ParallelSort(Item* begin, Item* end, const auto& less, int depth) {
  if (depth <= 0 || end - begin < (1 << 16)) {
    std::sort(begin, end, less);
    return;
  }
  // Records are distinct, so the median of three has something on either side.
  Item a = begin[0], b = begin[(end - begin) / 2], c = end[-1];
  if (less(b, a)) std::swap(a, b);
  if (less(c, b)) std::swap(b, c);
  if (less(b, a)) std::swap(a, b);
  const Item pivot = b;
  Item* middle = std::partition(begin, end, [&](const Item& r) { return less(r, pivot); });
  std::thread left([&] { ParallelSort(begin, middle, less, depth - 1); });
  ParallelSort(middle, end, less, depth - 1);
  left.join();
}

// A single integer or date key fits 32 bits: with the row number in the low half, one 64-bit
// word orders the rows completely, and sorting words is several times faster than records.
// Returns false (nothing done) when an integer lies outside 32 bits.
bool SortPackedKeys(const Table& t, const KeyColumn& k, Variant variant, SortReport& report,
                    std::vector<int32_t>& order, WorkWatch& watch) {
  const size_t n = static_cast<size_t>(t.RowCount);
  std::vector<uint64_t> packed(n);
  const int threads = ThreadsFor(n * 16, size_t{1} << 20);
  std::vector<InvalidDates> bad(static_cast<size_t>(threads));
  std::atomic<bool> fits{true};
  KeyColumn ascending = k;
  ascending.descending = false;
  RunParallel(threads, [&](int part) {
    const size_t begin = n * static_cast<size_t>(part) / static_cast<size_t>(threads);
    const size_t end = n * static_cast<size_t>(part + 1) / static_cast<size_t>(threads);
    for (size_t i = begin; i < end && fits; ++i) {
      const auto row = static_cast<int32_t>(i + 1);
      const std::string_view cell = t.D.Cell(k.column, row);
      uint32_t word;
      if (k.type == TypeInteger) {
        const double v = std::nearbyint(ValueWithout(cell, false, k.decimalComma));
        if (!(v >= INT32_MIN && v <= INT32_MAX)) {
          fits = false;
          return;
        }
        word = static_cast<uint32_t>(static_cast<int32_t>(v)) ^ 0x80000000u;
      } else {
        word = static_cast<uint32_t>(
            ValueKey(cell, ascending, variant, row, bad[static_cast<size_t>(part)]));
      }
      if (k.descending) word = ~word;
      packed[i] = uint64_t{word} << 32 | static_cast<uint32_t>(row);
    }
  });
  if (!fits) return false;
  AddInvalidDates(bad, report);
  (void)watch.Advance(1);
  const int depth = static_cast<int>(std::bit_width(static_cast<unsigned>(threads))) + 1;
  ParallelSort(packed.data(), packed.data() + n, std::less<uint64_t>(), depth);
  (void)watch.Advance(1);
  order.resize(n + 1);
  order[0] = 0;
  for (size_t g = 0; g < n; ++g) order[g + 1] = static_cast<int32_t>(packed[g] & 0xFFFFFFFFu);
  return true;
}

}  // namespace

std::string InvalidDateMessage(const SortReport& report) {
  if (report.invalidDates == 0) return {};
  std::string text = window_texts::kInvalidDate + report.firstInvalidDate;
  if (report.invalidDates > 1)
    text += "\n" + std::to_string(report.invalidDates - 1) + window_texts::kMoreInvalidDates;
  return text;
}

SortSpec ValidSortSpec(const SortSpec& spec, int32_t columns) {
  SortSpec valid;
  for (const SortSpecEntry& e : spec) {
    if (e.column >= 1 && e.column <= columns &&
        (e.direction == SortDirection::Ascending || e.direction == SortDirection::Descending))
      valid.push_back(e);
  }
  return valid;
}

namespace {

// The display order SortRows puts into DX, into `order` (left empty for storage order). May
// throw std::bad_alloc.
SortReport SortedOrderOrThrow(const Table& t, const SortSpec& requested, const ColumnTypes& types,
                              bool caseSensitive, Variant variant, std::vector<int32_t>& order,
                              WorkWatch& watch) {
  SortReport report;
  if (ByteBuffer::InjectedFailureForTesting()) throw std::bad_alloc();
  const SortSpec spec = ValidSortSpec(
      requested, std::min<int32_t>(t.ColCount, static_cast<int32_t>(types.size()) - 1));
  if (spec.empty() || t.RowCount < 2) return report;

  std::vector<KeyColumn> keys;
  for (const SortSpecEntry& e : spec) {
    const ColumnTypeEntry& type = types[static_cast<size_t>(e.column)];
    keys.push_back({e.column, e.direction == SortDirection::Descending, type.type,
                    variant == Variant::Plankwright && type.type != TypeText && type.blank != 0,
                    t.DecimalComma});
  }
  const bool fold = !caseSensitive;
  const AnsiCodePage page = t.CodePage;
  const size_t n = static_cast<size_t>(t.RowCount);
  const KeyColumn& only = keys[0];
  const bool dateKey = IsDateType(only.type);
  if (keys.size() == 1 && !only.blankPreKey && (only.type == TypeInteger || dateKey) &&
      SortPackedKeys(t, only, variant, report, order, watch)) {
    return report;
  }

  std::vector<Record> records(n);
  // Further numeric columns: their keys, one vector each (empty for text columns).
  std::vector<std::vector<uint64_t>> further(keys.size());
  for (size_t k = 1; k < keys.size(); ++k) {
    if (!keys[k].text()) further[k].resize(n + 1);
  }

  const int threads = ThreadsFor(n * 16, size_t{1} << 20);
  std::vector<InvalidDates> bad(static_cast<size_t>(threads));
  RunParallel(threads, [&](int part) {
    const size_t begin = n * static_cast<size_t>(part) / static_cast<size_t>(threads);
    const size_t end = n * static_cast<size_t>(part + 1) / static_cast<size_t>(threads);
    InvalidDates& mine = bad[static_cast<size_t>(part)];
    for (size_t i = begin; i < end; ++i) {
      const auto row = static_cast<int32_t>(i + 1);
      const KeyColumn& first = keys[0];
      const std::string_view cell = t.D.Cell(first.column, row);
      Record& r = records[i];
      r.row = static_cast<uint32_t>(row);
      if (first.text()) {
        r.key = TextPrefixKey(cell, fold, page, first.descending);
        r.longText = cell.size() > 8;
      } else {
        r.key = ValueKey(cell, first, variant, row, mine);
        r.longText = 0;
      }
      for (size_t k = 1; k < keys.size(); ++k) {
        if (!keys[k].text())
          further[k][static_cast<size_t>(row)] =
              ValueKey(t.D.Cell(keys[k].column, row), keys[k], variant, row, mine);
      }
    }
  });
  AddInvalidDates(bad, report);
  (void)watch.Advance(1);

  const auto less = [&](const Record& a, const Record& b) {
    if (a.key != b.key) return a.key < b.key;
    const KeyColumn& first = keys[0];
    if (first.text() && (a.longText | b.longText)) {
      const int c = CompareTextKeys(t.D.Cell(first.column, static_cast<int32_t>(a.row)),
                                    t.D.Cell(first.column, static_cast<int32_t>(b.row)), fold, page,
                                    first.descending);
      if (c != 0) return c < 0;
    }
    for (size_t k = 1; k < keys.size(); ++k) {
      if (keys[k].text()) {
        const int c = CompareTextKeys(t.D.Cell(keys[k].column, static_cast<int32_t>(a.row)),
                                      t.D.Cell(keys[k].column, static_cast<int32_t>(b.row)), fold,
                                      page, keys[k].descending);
        if (c != 0) return c < 0;
      } else {
        const uint64_t ka = further[k][a.row], kb = further[k][b.row];
        if (ka != kb) return ka < kb;
      }
    }
    return a.row < b.row;
  };
  const int depth =
      static_cast<int>(std::bit_width(static_cast<unsigned>(ThreadsFor(n * 16, size_t{1} << 20)))) +
      1;
  if (keys.size() == 1 && !keys[0].text()) {
    // One numeric key: the record's key and row say everything.
    ParallelSort(
        records.data(), records.data() + n,
        [](const Record& a, const Record& b) {
          return a.key < b.key || (a.key == b.key && a.row < b.row);
        },
        depth);
  } else {
    ParallelSort(records.data(), records.data() + n, less, depth);
  }
  (void)watch.Advance(1);
  order.resize(n + 1);
  order[0] = 0;
  for (size_t g = 0; g < n; ++g) order[g + 1] = static_cast<int32_t>(records[g].row);
  return report;
}

SortReport SortedOrder(const Table& t, const SortSpec& requested, const ColumnTypes& types,
                       bool caseSensitive, Variant variant, std::vector<int32_t>& order,
                       WorkWatch& watch) {
  try {
    return SortedOrderOrThrow(t, requested, types, caseSensitive, variant, order, watch);
  } catch (const std::bad_alloc&) {
    // The keys and records are gone again; the storage order needs no more room than DX has.
    order = {};
    SortReport report;
    report.outOfMemory = true;
    return report;
  }
}

// Typing, keys and ordering: the steps the watch hears of.
constexpr uint64_t kSortSteps = 3;

void RunSortWork(const SortRunner& run, const Table& t, const SortWork& work) {
  if (run) {
    run(work, t.RowCount);
    return;
  }
  WorkWatch watch;
  work(watch);
}

// Runs on the window thread once the reading half has ended; the old DX goes with the swap.
// Under a row filter only the rows shown take the order.
void PutRowOrder(Table& t, std::vector<int32_t>& order) { ShowInOrder(t, order); }

}  // namespace

SortReport SortRows(Table& t, const SortSpec& requested, const ColumnTypes& types,
                    bool caseSensitive, Variant variant, const SortRunner& run) {
  if (requested.empty()) return {};
  SortReport report;
  std::vector<int32_t> order;
  RunSortWork(run, t, [&](WorkWatch& watch) {
    watch.SetTotal(kSortSteps);
    (void)watch.Advance(1);
    report = SortedOrder(t, requested, types, caseSensitive, variant, order, watch);
  });
  PutRowOrder(t, order);
  return report;
}

namespace {

// Forgets the types of stale columns: each is typed when a sort first keys on it, since typing
// every column of a big table costs as much as loading it.
void ForgetStaleTypes(const Table& t, SortState& s) {
  s.Types.assign(static_cast<size_t>(t.ColCount) + 1, ColumnTypeEntry{});
  NoteColumnsChanged(t, 1, t.ColCount);
  s.TypesStale = false;
}

// Types the sort's columns whose cells changed since they were typed, or that were never typed:
// one column's scan for the usual edit, where typing the whole table would cost many.
void TypeChangedSortColumns(const Table& t, SortState& s, Variant variant) {
  auto& changed = t.ColumnsChangedSinceTyped;
  std::vector<int32_t> columns;
  for (const SortSpecEntry& e : s.Spec) {
    const size_t c = static_cast<size_t>(e.column);
    if (e.column >= 1 && e.column <= t.ColCount && c < changed.size() && changed[c] != 0 &&
        c < s.Types.size() && std::find(columns.begin(), columns.end(), e.column) == columns.end())
      columns.push_back(e.column);
  }
  if (columns.empty()) return;
  if (ByteBuffer::InjectedFailureForTesting()) throw std::bad_alloc();
  TypeTheseColumns(t, columns, variant, s.Types);
  for (const int32_t c : columns) changed[static_cast<size_t>(c)] = 0;
}

}  // namespace

SortReport SortByState(Table& t, SortState& s, Variant variant) {
  if (s.Spec.empty()) return {};
  SortReport report;
  std::vector<int32_t> order;
  // The window reads neither the types nor the spec while the work runs.
  RunSortWork(s.Runner, t, [&](WorkWatch& watch) {
    watch.SetTotal(kSortSteps);
    try {
      if (s.TypesStale) ForgetStaleTypes(t, s);
      TypeChangedSortColumns(t, s, variant);
    } catch (const std::bad_alloc&) {
      // The columns that were to be typed stay marked: the next sort types them again.
      report.outOfMemory = true;
      return;
    }
    (void)watch.Advance(1);
    report = SortedOrder(t, s.Spec, s.Types, s.CaseSensitive != 0, variant, order, watch);
  });
  PutRowOrder(t, order);
  // A sort that did not fit shows the rows as they are stored.
  NoteSortInForce(t, report.outOfMemory ? SortSpec{} : s.Spec);
  return report;
}

}  // namespace table
