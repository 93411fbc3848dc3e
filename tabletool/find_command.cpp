// find: the first cell that matches, as the find dialogs search, or the number of cells that
// match.

#include <chrono>
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/table.h"
#include "grid/rules/find_pattern.h"
#include "grid/rules/find_scan.h"
#include "grid/rules/sort.h"

namespace tabletool {

// Find and Filter both call this first for each argument. False means the argument was not used,
// and the caller then tests it against its own switches.
bool TakeFindSwitch(const std::string& arg, table::FindOptions& options) {
  if (arg == "--case-sensitive") {
    options.caseSensitive = true;
  } else if (arg == "--regex") {
    options.regex = true;
  } else if (arg == "--whole-word") {
    options.wholeWords = true;
  } else {
    return false;
  }
  return true;
}

// Prints one position, or with --count one number. A file that does not load gives 2, not 1,
// because 1 means that no cell matches.
int Find(const Args& given) {
  Args args = given;
  std::optional<char> delimiter;
  const bool delimiterOk = TakeDelimiterOption(args, delimiter);
  std::vector<std::string> positional;
  std::string sortOrder;
  table::FindOptions options;
  bool count = false;
  bool time = false;
  bool sortMissing = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (TakeFindSwitch(a, options)) continue;
    if (a == "--count") {
      count = true;
    } else if (a == "--time") {
      time = true;
    } else if (a == "--sort") {
      if (i + 1 == args.size()) sortMissing = true;
      // The argument after --sort is taken as the order whatever it looks like, and ++i keeps it
      // out of the positional arguments.
      if (i + 1 < args.size()) sortOrder = args[++i];
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2 || sortMissing || !delimiterOk) {
    return Usage(
        "find takes FILE TEXT [--regex] [--whole-word] [--case-sensitive] [--count] "
        "[--sort ORDER] [--delimiter CHAR] [--time]");
  }
  table::Table t;
  if (!LoadTable(positional[0], delimiter, t)) return 2;
  // Sorting comes before the clock starts, so search_seconds leaves it out. --case-sensitive
  // applies to this sort as well as to the search.
  if (!sortOrder.empty()) {
    table::SortState s;
    table::ParseSortOrderSetting(s, sortOrder, t.ColCount);
    (void)table::SortRows(t, s.SavedSortSpec, table::ClassifyColumns(t, table::Variant::Zellom),
                          options.caseSensitive, table::Variant::Zellom);
  }
  const auto start = std::chrono::steady_clock::now();
  const table::FindPattern pattern(positional[1], t.CodePage, options);
  if (const auto& error = pattern.Error()) {
    std::fprintf(stderr, "tabletool: %s\n", table::PatternErrorText(*error).c_str());
    return 2;
  }
  const table::FindScope everything;
  std::optional<int64_t> found;
  if (count) {
    found = table::CountMatches(t, pattern, everything);
  } else {
    // The range covers each cell once. The cast comes before the product: 100 columns by
    // 30,000,000 rows are 3,000,000,000 cells, more than an int32_t holds.
    found = table::FindInStorageOrder(
        t, pattern,
        {0, static_cast<int64_t>(t.ColCount) * t.RowCount, table::FindDirection::Forward},
        everything);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (time) std::fprintf(stderr, "search_seconds %.6f\n", seconds);
  // Tested before anything goes to stdout, so that a search that gave up is not taken for a count
  // or for "no match".
  if (pattern.GaveUp()) {
    std::fprintf(stderr, "tabletool: %s\n", table::GaveUpText(pattern).c_str());
    return 2;
  }
  // A count of 0 is still an answer and exits 0; only the search for a position exits 1 when
  // nothing matches.
  if (count) {
    std::printf("%lld\n", static_cast<long long>(found.value_or(0)));
    return 0;
  }
  if (!found) return 1;
  // The cell index counts from 0 along the rows. With 10 columns, index 23 is row 23 / 10 + 1 = 3
  // and column 23 % 10 + 1 = 4.
  std::printf("%lld %lld\n", static_cast<long long>(*found / t.ColCount + 1),
              static_cast<long long>(*found % t.ColCount + 1));
  return 0;
}

}  // namespace tabletool
