// classify and sort: column typing and the row order a sort gives.

#include <cstdio>
#include <string>

#include "commands.h"
#include "core/messages.h"
#include "core/table.h"
#include "grid/rules/sort.h"

namespace tabletool {
namespace {

// What classify and sort read from their arguments. Classify accepts caseSensitive too but does
// not use it.
struct Options {
  std::vector<std::string> positional;
  std::optional<char> delimiter;
  bool delimiterOk = true;
  table::Variant variant = table::Variant::Zellom;
  bool caseSensitive = false;
};

// Reports nothing itself: the callers check delimiterOk and the number of positional arguments. An
// unknown switch counts as positional, so "classify t.csv --x" has two and ends in the usage
// message.
Options Parse(const Args& given) {
  Options o;
  Args args = given;
  o.delimiterOk = TakeDelimiterOption(args, o.delimiter);
  for (const std::string& a : args) {
    if (a == "--plankwright") {
      o.variant = table::Variant::Plankwright;
    } else if (a == "--case-sensitive") {
      o.caseSensitive = true;
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

}  // namespace

// Prints one line a column in column order, so the line number is the column number.
int Classify(const Args& args) {
  const Options o = Parse(args);
  if (!o.delimiterOk || o.positional.size() != 1)
    return Usage("classify takes FILE [--plankwright] [--delimiter CHAR]");
  table::Table t;
  if (!LoadTable(o.positional[0], o.delimiter, t)) return 1;
  const table::ColumnTypes types = table::ClassifyColumns(t, o.variant);
  // Columns count from 1; entry 0 of the types belongs to no column.
  for (size_t c = 1; c < types.size(); ++c) {
    std::printf("%d %d %d\n", types[c].type, types[c].keyWidth, types[c].blank);
  }
  return 0;
}

int Sort(const Args& args) {
  const Options o = Parse(args);
  if (!o.delimiterOk || o.positional.size() != 2)
    return Usage("sort takes FILE ORDER [--plankwright] [--case-sensitive] [--delimiter CHAR]");
  table::Table t;
  if (!LoadTable(o.positional[0], o.delimiter, t)) return 1;
  table::SortState s;
  table::ParseSortOrderSetting(s, o.positional[1], t.ColCount);
  // Only the key columns are typed, as the windows type them.
  s.Spec = s.SavedSortSpec;
  // Makes SortByState work out the types for the Spec set above instead of relying on types kept
  // in the state.
  s.TypesStale = true;
  s.CaseSensitive = o.caseSensitive ? 1 : 0;
  const table::SortReport report = table::SortByState(t, s, o.variant);
  if (report.outOfMemory) {
    std::fprintf(stderr, "tabletool: %s to sort\n", table::messages::kOutOfMemory);
    return 1;
  }
  // Invalid dates are only a remark on stderr: the order is still printed and the exit code is 0.
  if (report.invalidDates != 0)
    std::fprintf(stderr, "%s\n", table::InvalidDateMessage(report).c_str());
  std::string out;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    // DX gives the stored row at each place of the order: the first line printed is the row that
    // now comes first.
    out += std::to_string(t.DX[static_cast<size_t>(r)]);
    out += '\n';
    // Written out whenever it passes 1 MiB (1 << 20 bytes), so the text for a long table is not
    // held whole.
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace tabletool
