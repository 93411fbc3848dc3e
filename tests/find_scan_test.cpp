#include "grid/rules/find_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

#include "core/shown_rows.h"
#include "core/table.h"
#include "test_support.h"

namespace table {
namespace {

// A file of `rows` rows of three columns with a few words in them, some quoted; more rows
// than one thread's chunk, so that a search spans many.
std::string RandomFile(int rows, std::mt19937& random, bool windows1252) {
  static const char* const kWords[] = {"cat", "Cat", "concat", "dog", "x,y", "\"q\"", "", "7"};
  std::string bytes = windows1252 ? "a\xE9,b,c\r\n" : "a,b,c\r\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 3; ++c) {
      std::string cell = kWords[random() % 8];
      if (random() % 4 == 0) cell += std::string(" ") + kWords[random() % 8];
      if (random() % 5 == 0) cell += windows1252 ? "\xC9" : "\xC3\x89";
      const bool quote = cell.find_first_of(",\"") != std::string::npos;
      if (quote) {
        std::string quoted = "\"";
        for (const char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        cell = quoted + "\"";
      }
      bytes += cell + (c < 2 ? "," : "\r\n");
    }
  }
  return bytes;
}

bool InScope(const FindScope& scope, int32_t row, int32_t col) {
  if (!scope.inSelection) return true;
  return std::any_of(scope.blocks.begin(), scope.blocks.end(), [&](const FindBlock& b) {
    return row >= b.fromRow && row <= b.toRow && col >= b.fromCol && col <= b.toCol;
  });
}

// The cells that match, in display order, the slow way.
std::vector<int64_t> SlowMatches(const Table& t, const FindPattern& pattern,
                                 const FindScope& scope) {
  CellMatcher matcher(pattern);
  std::vector<int64_t> found;
  for (int32_t r = 0; r < ShownRowCount(t); ++r) {
    for (int32_t c = 0; c < t.ColCount; ++c) {
      if (InScope(scope, r, c) && matcher.Matches(DisplayCell(t, r, c)))
        found.push_back(int64_t{r} * t.ColCount + c);
    }
  }
  return found;
}

// Counting and finding in storage order agree with testing every cell in display order: texts
// and patterns, whole words, in both code pages, sorted or not, under a row filter (which the
// rows it hides are no part of), edited cells, in a selection.
TEST(FindInStorageOrder, AgreesWithTestingEveryCellInDisplayOrder) {
  std::mt19937 random(7);
  struct Case {
    const char* text;
    FindOptions options;
  };
  const Case cases[] = {
      {"cat", {}},
      {"Cat", {.caseSensitive = true, .wholeWords = true}},
      {"x,y", {}},
      {"^c.t$", {.regex = true}},
      {"[0-9]", {.regex = true}},
      {"t.d", {.regex = true}},  // also across the bytes between "cat" and "dog"
      {"CAT|dog", {.regex = true, .wholeWords = true}},
      {"\xC3\x89", {}},  // É, folded
      {"\xC3\xA9$", {.regex = true}},
      {"^$", {.regex = true}},
  };
  for (const bool windows1252 : {false, true}) {
    Table t = testing::LoadBytes(RandomFile(20000, random, windows1252));
    ASSERT_EQ(t.RowCount, 20000);
    // Some cells edited, so that they live outside the file's bytes.
    for (int i = 0; i < 300; ++i) {
      ASSERT_TRUE(t.D.SetCell(static_cast<int32_t>(random() % 3) + 1,
                              static_cast<int32_t>(random() % 20000) + 1, i % 2 ? "a cat" : "dog"));
    }
    enum View { kStored, kSorted, kFiltered };
    for (const View view : {kStored, kSorted, kFiltered}) {
      const bool sorted = view != kStored;
      if (view == kSorted) std::shuffle(t.DX.begin() + 1, t.DX.end(), random);
      if (view == kFiltered) {
        std::vector<uint8_t> shown(static_cast<size_t>(t.RowCount) + 1);
        for (size_t r = 1; r < shown.size(); ++r) shown[r] = random() % 3 != 0;
        ASSERT_TRUE(ShowOnlyRows(t, shown));
        std::shuffle(t.DX.begin() + 1, t.DX.begin() + 1 + ShownRowCount(t), random);
      }
      const FindScope everything;
      const FindScope selection{true,
                                {{100, 9000, 1, 2}, {8000, 15000, 0, 1}, {19990, 19999, 2, 2}}};
      for (const Case& c : cases) {
        for (const FindScope* scope : {&everything, &selection}) {
          SCOPED_TRACE(std::string(c.text) + (windows1252 ? " 1252" : " utf-8") +
                       (sorted ? " sorted" : "") + (view == kFiltered ? " filtered" : "") +
                       (scope->inSelection ? " in selection" : ""));
          const FindPattern pattern(c.text, t.CodePage, c.options);
          const std::vector<int64_t> slow = SlowMatches(t, pattern, *scope);
          ASSERT_FALSE(slow.empty());
          EXPECT_EQ(CountMatches(t, pattern, *scope), static_cast<int64_t>(slow.size()));
          const int64_t cells = int64_t{t.ColCount} * ShownRowCount(t);
          for (const int64_t from : {int64_t{0}, slow[slow.size() / 2], cells - 2}) {
            const auto after = std::upper_bound(slow.begin(), slow.end(), from);
            const FindRange forward{from + 1, cells, FindDirection::Forward};
            EXPECT_EQ(FindInStorageOrder(t, pattern, forward, *scope),
                      after == slow.end() ? std::nullopt : std::optional<int64_t>(*after));
            const auto before = std::lower_bound(slow.begin(), slow.end(), from);
            const FindRange backward{0, from, FindDirection::Backward};
            EXPECT_EQ(FindInStorageOrder(t, pattern, backward, *scope),
                      before == slow.begin() ? std::nullopt : std::optional<int64_t>(before[-1]));
          }
        }
      }
    }
  }
}

// A cell on which the pattern gives up makes the count and the search say so: their answers
// would leave that cell out.
TEST(FindInStorageOrder, APatternThatGivesUpOnACellSaysSo) {
  for (const std::string e : {"\xC3\xA9", "\xE9"}) {
    Table t = testing::LoadBytes("a" + e + "\r\naac\r\n" + std::string(40, 'a') + "!c\r\naac\r\n");
    SCOPED_TRACE(CodePageName(t.CodePage));
    const FindPattern counted("(a|aa)+c", t.CodePage, {.regex = true});
    (void)CountMatches(t, counted, {});
    EXPECT_TRUE(counted.GaveUp());
    const FindPattern found("(a|aa)+c", t.CodePage, {.regex = true});
    (void)FindInStorageOrder(t, found, {1, 3, FindDirection::Forward}, {});
    EXPECT_TRUE(found.GaveUp());
  }
}

TEST(FindInStorageOrder, AStopEndsTheScanWithoutAResult) {
  Table t = testing::LoadBytes("a\r\nx\r\ny\r\nx\r\n");
  const FindPattern pattern("x", t.CodePage, {});
  std::atomic<bool> stop{true};
  std::atomic<int64_t> rows{0};
  const ScanWatch watch{&stop, &rows};
  EXPECT_EQ(CountMatches(t, pattern, {}, watch), std::nullopt);
  EXPECT_EQ(FindInStorageOrder(t, pattern, {0, 3, FindDirection::Forward}, {}, watch),
            std::nullopt);
  stop = false;
  EXPECT_EQ(CountMatches(t, pattern, {}, watch), 2);
  EXPECT_EQ(rows.load(), 3);
}

}  // namespace
}  // namespace table
