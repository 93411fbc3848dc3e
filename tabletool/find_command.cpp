// find: the first cell holding a text, as the find dialogs search.

#include <chrono>
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/table.h"
#include "grid/find.h"

namespace tabletool {

// Loads a table and searches it forward from its first cell, printing the 1-based row and column
// of the match. The exit code separates the outcomes: 0 for a match, 1 for none, 2 for bad
// arguments or a failed load.
int Find(const Args& args) {
  std::vector<std::string> positional;
  bool caseSensitive = false;
  bool time = false;
  for (const std::string& a : args) {
    if (a == "--case-sensitive") {
      caseSensitive = true;
    } else if (a == "--time") {
      time = true;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return Usage("find takes FILE TEXT [--case-sensitive] [--time]");
  table::Table t;
  t.FileName = positional[0];
  const table::FileResult loaded = table::LoadFile(t);
  if (!loaded.ok) {
    std::fprintf(stderr, "tabletool: %s\n", loaded.error.c_str());
    return 2;
  }
  // The clock starts after loading, so the time covers building the needle and searching.
  const auto start = std::chrono::steady_clock::now();
  const table::FindNeedle needle(positional[1], t.CodePage, caseSensitive);
  const std::optional<int64_t> found = table::FindCell(
      t, needle, {0, static_cast<int64_t>(t.ColCount) * t.RowCount, table::FindDirection::Forward});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Timing goes to stderr, which leaves stdout with just the position.
  if (time) std::fprintf(stderr, "search_seconds %.6f\n", seconds);
  if (!found) return 1;
  // Cells are numbered row by row from 0: with 3 columns, index 7 is row 7 / 3 + 1 = 3, column 7 %
  // 3 + 1 = 2.
  std::printf("%lld %lld\n", static_cast<long long>(*found / t.ColCount + 1),
              static_cast<long long>(*found % t.ColCount + 1));
  return 0;
}

}  // namespace tabletool
