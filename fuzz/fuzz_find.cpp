// Any find pattern, compiled in either code page and mode, over a small table: compiling never
// fails without naming a place inside the pattern; a text is found where a plain byte search
// finds it, and as a quoted regular expression in the same cells; the count, the search that
// steps from match to match in either direction and a test of every cell agree; a Replace All
// whose replacement puts each match back changes no handle, and a real one changes only
// matching cells. A pattern that gives up on a cell is let off the comparisons: it has no answer.
//
// Input: one flag byte (bit 0 Windows-1252, bit 1 regular expression, bit 2 whole words, bit 3
// case-sensitive, bit 4 rows shown in reverse), the pattern up to the first LF, then the table's
// bytes (at most 2 KB of them).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_page.h"
#include "core/table.h"
#include "core/table_shape.h"
#include "grid/rules/find_pattern.h"
#include "grid/rules/find_scan.h"
#include "grid/rules/held_characters.h"
#include "grid/rules/replace_all.h"

namespace {

using table::CellMatcher;
using table::FindDirection;
using table::FindOptions;
using table::FindPattern;
using table::Table;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

table::ByteBuffer Copy(std::string_view bytes) {
  table::ByteBuffer buffer(bytes.size());
  Check(buffer.Valid());
  if (!bytes.empty()) std::memcpy(buffer.data(), bytes.data(), bytes.size());
  return buffer;
}

int64_t Characters(std::string_view utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// The display cells (numbered as FindRange numbers them) that match, testing each in turn.
std::vector<int64_t> EveryMatch(const Table& t, const FindPattern& pattern) {
  CellMatcher matcher(pattern);
  std::vector<int64_t> found;
  for (int32_t r = 0; r < t.RowCount; ++r) {
    for (int32_t c = 0; c < t.ColCount; ++c) {
      if (matcher.Matches(table::DisplayCell(t, r, c)))
        found.push_back(int64_t{r} * t.ColCount + c);
    }
  }
  return found;
}

// The cells a search visits stepping from one match to the next, as Find Next and Find Prev
// do, in display order.
std::vector<int64_t> Stepped(const Table& t, const FindPattern& pattern, FindDirection direction) {
  const int64_t cells = int64_t{t.ColCount} * t.RowCount;
  std::vector<int64_t> found;
  table::FindRange range{0, cells, direction};
  while (const auto at = table::FindInStorageOrder(t, pattern, range, {})) {
    Check(*at >= range.from && *at < range.to);
    found.push_back(*at);
    if (direction == FindDirection::Forward) {
      range.from = *at + 1;
    } else {
      range.to = *at;
    }
  }
  if (direction == FindDirection::Backward) std::reverse(found.begin(), found.end());
  return found;
}

std::vector<table::CellHandle> Handles(const Table& t) {
  std::vector<table::CellHandle> handles;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    for (int32_t c = 1; c <= t.ColCount; ++c) handles.push_back(t.D.Handle(c, r));
  }
  return handles;
}

// Plans and stores a Replace All of the whole table; false when the pattern gave up.
bool ReplaceEverywhere(Table& t, const FindPattern& pattern, std::string_view with) {
  const auto prepared = CellMatcher::PreparedReplacement(pattern, with);
  if (!prepared) return true;
  table::ReplacePlan plan = table::PlanReplaceAll(t, pattern, *prepared, {});
  Check(!plan.stopped);
  if (plan.gaveUp) {
    Check(plan.Cells() == 0);
    return false;
  }
  if (!plan.error.empty() || plan.outOfMemory) return true;
  (void)table::ApplyReplacePlan(t, plan);
  return true;
}

// A text (case-sensitive, anywhere in a cell) is in the cells that hold its bytes in the code
// page, and a regular expression that quotes it matches the same cells.
void CheckText(const Table& t, std::string_view text, const FindPattern& pattern) {
  const std::string bytes = table::FromUtf8(text, t.CodePage);
  const bool held = !bytes.empty() && table::ToUtf8(bytes, t.CodePage) == text;
  const std::vector<int64_t> found = EveryMatch(t, pattern);
  std::vector<int64_t> plain;
  for (int32_t r = 0; r < t.RowCount; ++r) {
    for (int32_t c = 0; c < t.ColCount; ++c) {
      if (held && table::DisplayCell(t, r, c).find(bytes) != std::string_view::npos)
        plain.push_back(int64_t{r} * t.ColCount + c);
    }
  }
  Check(found == plain);
  if (!held || text.find("\\E") != std::string_view::npos) return;
  const FindPattern quoted("\\Q" + std::string(text) + "\\E", t.CodePage,
                           {.caseSensitive = true, .regex = true});
  Check(quoted.CanMatch());
  const std::vector<int64_t> matched = EveryMatch(t, quoted);
  if (!quoted.GaveUp()) Check(matched == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const FindOptions options{
      .caseSensitive = (flags & 8) != 0, .regex = (flags & 2) != 0, .wholeWords = (flags & 4) != 0};
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t lineEnd = rest.find('\n');
  const std::string text(rest.substr(0, lineEnd));
  rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
  rest = rest.substr(0, 2048);

  Table t;
  if (!table::ParseTable(t, Copy(rest), ',').ok) return 0;
  // Every byte is a Windows-1252 character, so any table can be read as one.
  if ((flags & 1) != 0) t.CodePage = table::AnsiCodePage::Windows1252;
  if ((flags & 16) != 0) std::reverse(t.DX.begin() + 1, t.DX.end());
  Check(table::TableIsConsistent(t, nullptr));

  const FindPattern pattern(text, t.CodePage, options);
  if (const auto& error = pattern.Error()) {
    Check(options.regex && !pattern.CanMatch());
    Check(error->position >= 1 && error->position <= Characters(text) + 1);
    Check(!table::PatternErrorText(*error).empty());
    return 0;
  }
  Check(pattern.CanMatch() || text.empty() || !options.regex);

  const std::vector<int64_t> every = EveryMatch(t, pattern);
  const std::optional<int64_t> count = table::CountMatches(t, pattern, {});
  const std::vector<int64_t> forward = Stepped(t, pattern, FindDirection::Forward);
  const std::vector<int64_t> backward = Stepped(t, pattern, FindDirection::Backward);
  if (pattern.GaveUp()) {
    Check(!table::GaveUpText(pattern).empty());
    return 0;
  }
  Check(count == static_cast<int64_t>(every.size()));
  Check(forward == every);
  Check(backward == every);
  if (!options.regex && !options.wholeWords && options.caseSensitive) CheckText(t, text, pattern);

  // A replacement that puts every match back: for a pattern its whole match, for a text the
  // text itself (folded, a match may differ from it).
  const std::vector<table::CellHandle> before = Handles(t);
  if (options.regex || options.caseSensitive) {
    const FindPattern again(text, t.CodePage, options);
    if (!ReplaceEverywhere(t, again, options.regex ? "$0" : text)) return 0;
    Check(Handles(t) == before);
    Check(t.Dirty == 0);
  }
  // A real one changes the matching cells only.
  const FindPattern replacing(text, t.CodePage, options);
  if (!ReplaceEverywhere(t, replacing, options.regex ? "<$0>" : "<>")) return 0;
  const std::vector<table::CellHandle> after = Handles(t);
  for (int32_t r = 0; r < t.RowCount; ++r) {
    for (int32_t c = 0; c < t.ColCount; ++c) {
      const int32_t storageRow = t.DX[static_cast<size_t>(r) + 1];
      const size_t at = static_cast<size_t>(storageRow - 1) * static_cast<size_t>(t.ColCount) +
                        static_cast<size_t>(c);
      const bool matched =
          std::binary_search(every.begin(), every.end(), int64_t{r} * t.ColCount + c);
      if (!matched) Check(after[at] == before[at]);
    }
  }
  Check(table::TableIsConsistent(t, nullptr));
  return 0;
}
