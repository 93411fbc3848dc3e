// filter: the number of rows a row filter shows, as the filter box shows them.

#include <chrono>
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/shown_rows.h"
#include "core/table.h"
#include "grid/rules/find_pattern.h"
#include "grid/rules/row_filter.h"

namespace tabletool {

// Exit codes keep a search without result apart from a failure: 0 when rows are shown, 1 when none
// is, and 2 for wrong arguments, a file that does not load or a pattern that does not compile.
int Filter(const Args& given) {
  Args args = given;
  std::optional<char> delimiter;
  // Taken out before the loop, so that CHAR is not counted among the positional arguments. A
  // failure is only noted here and answered by the usage check below.
  const bool delimiterOk = TakeDelimiterOption(args, delimiter);
  std::vector<std::string> positional;
  table::FindOptions options;
  int32_t column = 0;
  bool time = false;
  bool columnBad = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (TakeFindSwitch(a, options)) continue;
    if (a == "--time") {
      time = true;
    } else if (a == "--column") {
      columnBad = i + 1 == args.size();
      if (!columnBad) {
        const std::string& n = args[++i];
        // Digits alone, at most nine of them: the largest, 999999999, fits int32_t, so std::stoi
        // cannot throw. Without --column, column stays 0, which searches any column.
        columnBad =
            n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 9;
        if (!columnBad) column = std::stoi(n);
      }
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2 || columnBad || !delimiterOk) {
    return Usage(
        "filter takes FILE TEXT [--column N] [--regex] [--whole-word] [--case-sensitive] "
        "[--delimiter CHAR] [--time]");
  }
  table::Table t;
  if (!LoadTable(positional[0], delimiter, t)) return 2;
  if (column > t.ColCount) return Usage("the table has no column " + std::to_string(column));
  // The clock starts after the load, so the time covers compiling the pattern, matching and
  // showing the rows.
  const auto start = std::chrono::steady_clock::now();
  const table::FindPattern pattern(positional[1], t.CodePage, options);
  if (const auto& error = pattern.Error()) {
    std::fprintf(stderr, "tabletool: %s\n", table::PatternErrorText(*error).c_str());
    return 2;
  }
  const std::optional<std::vector<uint8_t>> rows = table::MatchingRows(t, pattern, column);
  const bool shown = rows && table::ShowOnlyRows(t, *rows);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Goes to stderr, so that stdout holds the count alone.
  if (time) std::fprintf(stderr, "filter_seconds %.6f\n", seconds);
  // No matching row leaves every row shown, as the filter box does; that is 0 rows matching.
  std::printf("%lld\n", shown ? static_cast<long long>(table::ShownRowCount(t)) : 0LL);
  return shown ? 0 : 1;
}

}  // namespace tabletool
