/*
 * Checks how columns get their types and how rows are sorted by them, from single functions up to
 * clicks on a column header. ClassifyColumns reads the cells and gives a type per column; SortRows
 * compares by those types and writes the result as storage row numbers into t.DX, leaving the
 * cells where they are. Storage rows, columns, DX and the types count from 1, so slot 0 is a
 * filler. The click tests keep the sort keys in a SortState and the arrows in a RecordingHeader.
 * Tests that need an allocation to fail switch that on before the call and off right after it.
 */
#include "grid/rules/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <tuple>

#include "core/case_fold.h"
#include "core/date_serial.h"
#include "core/numbers.h"
#include "core/table_shape.h"
#include "grid/rules/header_click.h"
#include "test_support.h"

namespace table {
namespace {

using testing::MakeTable;
using testing::Rows;
using enum SortDirection;

std::vector<std::string> SortedColumn(std::vector<std::string> cells, SortDirection direction,
                                      bool caseSensitive = false,
                                      Variant variant = Variant::Zellom) {
  Rows rows;
  for (auto& c : cells) rows.push_back({c});
  Table t = MakeTable({"c"}, rows);
  const ColumnTypes types = ClassifyColumns(t, variant);
  SortRows(t, {{1, direction}}, types, caseSensitive, variant);
  std::vector<std::string> out;
  // DisplayCell counts rows and columns from 0, unlike the sort key above, which names column 1.
  for (int32_t r = 0; r < t.RowCount; ++r) out.emplace_back(DisplayCell(t, r, 0));
  return out;
}

int32_t TypeOf(std::vector<std::string> cells, Variant variant = Variant::Zellom) {
  Rows rows;
  for (auto& c : cells) rows.push_back({c});
  return ClassifyColumns(MakeTable({"c"}, rows), variant)[1].type;
}

// A table read with ";" holds its numbers with decimal commas; dotted dates are day.month.year
// in every table, two-digit years in 2000 ... 2099.
TEST(SortRows, DecimalCommasAndDottedDates) {
  // Read with ";", the first column holds 1234.5, -0.5, 12 and 1000: the point and the blank
  // separate thousands. The second holds 1 February 2024 twice, once as 1.2.24, then 31 December
  // 2023 and 15 January 2024.
  const std::string bytes =
      "Betrag;Datum;Text\r\n"
      "1.234,50;01.02.2024;b\r\n"
      "-0,5;1.2.24;a\r\n"
      "12;31.12.2023;1.2.3\r\n"
      "1 000;15.01.2024;c\r\n";
  const Table typed = testing::LoadBytes(bytes);
  ASSERT_TRUE(typed.DecimalComma);
  ASSERT_EQ(typed.RowCount, 4);
  const ColumnTypes types = ClassifyColumns(typed, Variant::Zellom);
  EXPECT_EQ(types[1].type, TypeDecimal);
  EXPECT_EQ(types[2].type, TypeDateDMYDot);
  EXPECT_EQ(types[3].type, TypeText);
  // Loads a new table for each sort, so one order can't influence the next, and reuses the types,
  // which come from the same bytes. The result leaves out slot 0 of DX.
  const auto order = [&](int32_t column, SortDirection direction) {
    Table t = testing::LoadBytes(bytes);
    const SortReport report = SortRows(t, {{column, direction}}, types, false, Variant::Zellom);
    EXPECT_EQ(report.invalidDates, 0);
    return std::vector<int32_t>(t.DX.begin() + 1, t.DX.end());
  };
  EXPECT_EQ(order(1, SortDirection::Ascending), (std::vector<int32_t>{2, 3, 4, 1}));
  EXPECT_EQ(order(2, SortDirection::Ascending), (std::vector<int32_t>{3, 4, 1, 2}));
  // Rows 1 and 2 hold the same date and stay in storage order here too; a plain reversal of the
  // ascending order would give 2, 1, 4, 3.
  EXPECT_EQ(order(2, SortDirection::Descending), (std::vector<int32_t>{1, 2, 4, 3}));

  // Read with ",", the same cells keep the decimal point's rules.
  EXPECT_EQ(TypeOf({"1,5", "2,25"}), TypeInteger);
  EXPECT_EQ(TypeOf({"01.02.2024", "1.2.24"}), TypeDateDMYDot);
  EXPECT_EQ(TypeOf({"01.02.2024", "1/2/2024"}), TypeText);
  EXPECT_EQ(TypeOf({"1.2.3"}), TypeText);
  EXPECT_EQ(TypeOf({"01.02.2024", ""}), TypeText);
  EXPECT_EQ(TypeOf({"01.02.2024", ""}, Variant::Plankwright), TypeDateDMYDot);
  EXPECT_EQ(
      SortedColumn({"31.12.2023", "1.2.24", "01.02.2024", "15.01.2024"}, SortDirection::Ascending),
      (std::vector<std::string>{"31.12.2023", "15.01.2024", "1.2.24", "01.02.2024"}));
}

TEST(ClassifyColumns, TypesDependOnTheCellsAndTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> cells;
    int32_t type;
    Variant variant = Variant::Zellom;
  };
  // Some results hang on order: 1.5 before a word keeps the column decimal, a word before 1.5
  // makes it text. Slash dates with two possible readings count as month first until a cell rules
  // that out, as 25/12/2013 does, since there is no month 25. A year-first date leaves a day-first
  // column as it is.
  const Case cases[] = {
      {"integers", {"10", "9", "100"}, TypeInteger},
      {"negative integers and thousands", {"-5", "1,234"}, TypeInteger},
      {"decimals", {"-1.5", "2.25"}, TypeDecimal},
      {"currency", {"$1,200.50", "$99", "1000"}, TypeDecimal},
      {"decimal then word stays decimal", {"1.5", "word"}, TypeDecimal},
      {"word then decimal is text", {"word", "1.5"}, TypeText},
      {"day-month-year", {"1-2-2014", "25-12-2013"}, TypeDateDMYDash},
      {"month/day/year", {"12/25/2013", "1/2/2014"}, TypeDateMDYSlash},
      {"day/month/year", {"25/12/2013", "1/2/2014"}, TypeDateDMYSlash},
      {"ambiguous dates are month first", {"1/2/2014", "3/4/2014"}, TypeDateMDYSlash},
      {"year-first dates", {"2020-01-05", "2019-12-31"}, TypeDateMDYDash},
      {"year-first dates with slashes", {"2020/01/05", "2019/12/31"}, TypeDateMDYSlash},
      {"a year-first date keeps a day-first column", {"25-12-2013", "2020-01-05"}, TypeDateDMYDash},
      {"empty cell makes a date column text", {"1/2/2014", ""}, TypeText},
      {"empty cell keeps an integer column", {"1", "", "3"}, TypeInteger},
      {"all empty is integer", {"", ""}, TypeInteger},
      {"inner dash is text", {"12-5"}, TypeText},
      {"two points is text", {"1.2.3"}, TypeText},
      {"plankwright skips blanks",
       {"1/2/2014", "  ", "#x"},
       TypeDateMDYSlash,
       Variant::Plankwright},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypeOf(c.cells, c.variant), c.type);
  }
  Table t = MakeTable({"a", "b"}, {{"abc", ""}, {"a", "^x"}});
  const ColumnTypes types = ClassifyColumns(t, Variant::Plankwright);
  EXPECT_EQ(types[1].keyWidth, 4);  // 3 rounded up to a multiple of 4
  EXPECT_EQ(types[2].blank, 1);
}

// Large tables are typed in row blocks on several threads; the order still decides.
TEST(ClassifyColumns, LargeTablesAreTypedInStorageOrder) {
  const auto typeOf = [](const std::string& firstHalf, const std::string& secondHalf,
                         const std::string& last) {
    std::string bytes = "c\r\n";
    for (int i = 0; i < 700000; ++i) bytes += firstHalf + "\r\n";
    for (int i = 0; i < 700000; ++i) bytes += secondHalf + "\r\n";
    bytes += last + "\r\n";
    const Table t = testing::LoadBytes(bytes);
    return ClassifyColumns(t, Variant::Zellom)[1];
  };
  EXPECT_EQ(typeOf("1.5", "word", "7").type, TypeDecimal);
  EXPECT_EQ(typeOf("word", "1.5", "7").type, TypeText);
  EXPECT_EQ(typeOf("12", "-3", "1,000").type, TypeInteger);
  // The first 1,400,000 dates can be read both ways; the last cell alone makes the whole column
  // day first.
  EXPECT_EQ(typeOf("1/2/2014", "3/4/2014", "25/12/2013").type, TypeDateDMYSlash);
  // The empty half makes the column text, and the key is 8 bytes wide because the longest cells,
  // such as 1/2/2014, have 8 characters, already a multiple of 4.
  const ColumnTypeEntry dates = typeOf("1/2/2014", "", "3/4/2014");
  EXPECT_EQ(dates.type, TypeText);
  EXPECT_EQ(dates.keyWidth, 8);
}

TEST(SortRows, OrdersEachKindOfColumn) {
  struct Case {
    const char* name;
    std::vector<std::string> cells;
    SortDirection direction;
    std::vector<std::string> sorted;
    bool caseSensitive = false;
    Variant variant = Variant::Zellom;
  };
  // Digits inside text aren't compared by value, so abcdefghij10 comes before abcdefghij2. Among
  // day-first dates 1/2/2020 is 1 February and so follows 2020/01/05, which is 5 January. A date
  // that doesn't exist, such as 13/13/2014, sorts ahead of the real ones when ascending.
  // Plankwright ranks blanks below the numbers: first ascending, last descending.
  const Case cases[] = {
      {"text ignoring case",
       {"cherry", "Banana", "apple"},
       Ascending,
       {"apple", "Banana", "cherry"}},
      {"text by bytes",
       {"cherry", "apple", "Banana"},
       Ascending,
       {"Banana", "apple", "cherry"},
       true},
      {"prefix first ascending", {"ABC", "AB"}, Ascending, {"AB", "ABC"}},
      {"prefix last descending", {"AB", "ABC"}, Descending, {"ABC", "AB"}},
      {"long texts compare whole",
       {"abcdefghij2", "abcdefghij10", "abcdefghij1"},
       Ascending,
       {"abcdefghij1", "abcdefghij10", "abcdefghij2"}},
      {"accents fold",
       {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "ete"},
       Ascending,
       {"ete", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"}},
      {"integers by value", {"10", "9", "100"}, Ascending, {"9", "10", "100"}},
      {"negative integers", {"-5", "3", "-20"}, Ascending, {"-20", "-5", "3"}},
      {"integers beyond 32 bits",
       {"9999999999", "-9999999999", "5"},
       Ascending,
       {"-9999999999", "5", "9999999999"}},
      {"decimals", {"-1.5", "2.25", "-0.5"}, Ascending, {"-1.5", "-0.5", "2.25"}},
      {"currency", {"$1,200.50", "$99", "1000"}, Ascending, {"$99", "1000", "$1,200.50"}},
      {"dates",
       {"12/25/2013", "1/2/2014", "1/1/14"},
       Ascending,
       {"12/25/2013", "1/1/14", "1/2/2014"}},
      {"dates descending", {"1-2-2014", "25-12-2013"}, Descending, {"1-2-2014", "25-12-2013"}},
      {"year-first dates",
       {"2020-01-05", "2019-12-31", "2020-1-4"},
       Ascending,
       {"2019-12-31", "2020-1-4", "2020-01-05"}},
      {"year-first dates among day-first ones",
       {"1/2/2020", "2020/01/05", "25/12/2019"},
       Ascending,
       {"25/12/2019", "2020/01/05", "1/2/2020"}},
      {"invalid date first",
       {"1/2/2014", "13/13/2014", "12/25/2013"},
       Ascending,
       {"13/13/2014", "12/25/2013", "1/2/2014"}},
      {"equal keys keep storage order", {"b", "a1", "a"}, Ascending, {"a", "a1", "b"}},
      {"blanks first ascending",
       {"5", " ", "1"},
       Ascending,
       {" ", "1", "5"},
       false,
       Variant::Plankwright},
      {"blanks last descending",
       {"5", "", "1"},
       Descending,
       {"5", "1", ""},
       false,
       Variant::Plankwright},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SortedColumn(c.cells, c.direction, c.caseSensitive, c.variant), c.sorted);
  }
}

TEST(SortRows, CaseFoldingCoversBothCodePages) {
  // UTF-8 folds by Unicode's rules, ASCII to upper case: café дÿ ΔΈΛΤΑ fold as CAFÉ ДŸ δέλτα.
  EXPECT_EQ(FoldCase("caf\xC3\xA9 \xD0\xB4\xC3\xBF \xCE\x94\xCE\x88\xCE\x9B\xCE\xA4\xCE\x91",
                     AnsiCodePage::Utf8),
            FoldCase("CAF\xC3\x89 \xD0\x94\xC5\xB8 \xCE\xB4\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1",
                     AnsiCodePage::Utf8));
  EXPECT_EQ(FoldCase("caf\xC3\xA9", AnsiCodePage::Utf8), "CAF\xC3\xA9");
  EXPECT_EQ(FoldCase("caf\xE9 \x9A\xFF", AnsiCodePage::Windows1252), "CAF\xC9 \x8A\x9F");
  // Windows-1252 bytes: the accented pair is one letter, so storage order decides.
  Table t = MakeTable({"w"}, {{"\xE9"
                               "b"},
                              {"\xC9"
                               "a"},
                              {"z"}});
  t.CodePage = AnsiCodePage::Windows1252;
  SortRows(t, {{1, Ascending}}, ClassifyColumns(t, Variant::Zellom), false, Variant::Zellom);
  // z folds to 5A, below C9, so row 3 comes first. The other two both begin with C9 once folded,
  // and their second letter puts the a of row 2 ahead of the b of row 1.
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 3, 2, 1}));
}

// Greek letters of either case, accents included, are one key in a UTF-8 table.
TEST(SortRows, UnicodeCaseFoldingInUtf8Tables) {
  Table t = MakeTable({"w"}, {{"\xCE\xB4\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1"},    // δέλτα
                              {"\xCE\x93\xCE\x86\xCE\x9C\xCE\x9C\xCE\x91"},    // ΓΆΜΜΑ
                              {"\xCE\x94\xCE\x88\xCE\x9B\xCE\xA4\xCE\x91"},    // ΔΈΛΤΑ
                              {"\xCE\xB3\xCE\xAC\xCE\xBC\xCE\xBC\xCE\xB1"}});  // γάμμα
  const ColumnTypes types = ClassifyColumns(t, Variant::Zellom);
  SortRows(t, {{1, Ascending}}, types, false, Variant::Zellom);
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 2, 4, 1, 3}));
  SortRows(t, {{1, Ascending}}, types, true, Variant::Zellom);
  // By bytes the capitals come first: the words begin with CE93, CE94, CEB3 and CEB4 in rows 2, 3,
  // 4 and 1.
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 2, 3, 4, 1}));
}

TEST(SortRows, EqualKeysKeepStorageOrderInBothDirections) {
  Table t = MakeTable({"k", "id"}, {{"x", "1"}, {"y", "2"}, {"x", "3"}, {"y", "4"}});
  const ColumnTypes types = ClassifyColumns(t, Variant::Zellom);
  SortRows(t, {{1, Ascending}}, types, false, Variant::Zellom);
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 1, 3, 2, 4}));
  SortRows(t, {{1, Descending}}, types, false, Variant::Zellom);
  // Descending turns the groups round but not the rows inside them: 2, 4, 1, 3 and not 4, 2, 3, 1.
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 2, 4, 1, 3}));
}

TEST(SortRows, InvalidDatesAreReportedOncePerSort) {
  Rows rows = {{"1/2/2014"}};
  for (int i = 0; i < 1000; ++i) rows.push_back({"13/13/2014"});
  Table t = MakeTable({"d"}, rows);
  // Replaces one bad date by another, so the count stays 1000. Row 2 comes earlier in storage and
  // is the one the message names, ahead of the 999 others.
  ASSERT_TRUE(t.D.SetCell(1, 3, "0/5/2014"));
  const SortReport report =
      SortRows(t, {{1, Ascending}}, ClassifyColumns(t, Variant::Zellom), false, Variant::Zellom);
  EXPECT_EQ(report.invalidDates, 1000);
  EXPECT_EQ(InvalidDateMessage(report),
            "invalid date 13/13/2014\n999 more cells hold invalid dates");
  EXPECT_EQ(InvalidDateMessage({}), "");
}

// Straight from the key rules, compared field by field with a stable sort.
std::vector<int32_t> ReferenceSort(const Table& t, const SortSpec& spec, const ColumnTypes& types,
                                   bool caseSensitive, Variant variant) {
  // Comparisons are worked out anew from the cell texts, with no keys prepared beforehand: slow,
  // but simple enough to measure SortRows against. strip removes the listed characters, so ",$"
  // turns $1,000.01 into 1000.01.
  const auto strip = [](std::string s, const char* drop) {
    std::string out;
    for (char c : s) {
      if (!std::strchr(drop, c)) out += c;
    }
    return out;
  };
  const auto compare = [&](int32_t a, int32_t b) {
    // The keys are tried in order and the first one that differs decides; a later key counts just
    // for rows that tie on all earlier ones.
    for (const SortSpecEntry& e : spec) {
      const ColumnTypeEntry& type = types[static_cast<size_t>(e.column)];
      const std::string x(t.D.Cell(e.column, a)), y(t.D.Cell(e.column, b));
      int c = 0;
      // Blank handling needs three things: the Plankwright variant, a column that isn't text, and
      // the blank flag set when the column was typed. Otherwise an empty cell goes through the
      // rules of its column's type.
      const bool blanks = variant == Variant::Plankwright && type.type != TypeText && type.blank;
      const bool bx = blanks && IsBlankCell(x), by = blanks && IsBlankCell(y);
      if (bx || by) {
        // Two blanks tie and one blank ranks below any value. The sign change further down then
        // puts blanks last in a descending sort.
        c = bx && by ? 0 : bx ? -1 : 1;
      } else if (type.type == TypeText) {
        std::string fx = caseSensitive ? x : FoldCase(x, t.CodePage),
                    fy = caseSensitive ? y : FoldCase(y, t.CodePage);
        // Padding comes after folding, since folding may change the length. The shorter text is
        // filled with zero bytes up to the longer, so AB is compared with ABC as AB and a zero
        // byte, and comes first.
        const size_t width = std::max(fx.size(), fy.size());
        fx.resize(width, '\0');
        fy.resize(width, '\0');
        // std::string compares its bytes as unsigned values, so the UTF-8 bytes of é rank above
        // the ASCII letters.
        c = fx < fy ? -1 : fx > fy ? 1 : 0;
      } else if (type.type >= TypeDateDMYSlash && type.type <= TypeDateMDYDash) {
        const auto date = [&](const std::string& s) -> double {
          // Relies on the order of the type constants: within the range tested above, those up to
          // TypeDateMDYSlash split at a slash and the later ones at a dash.
          const char sep = type.type <= TypeDateMDYSlash ? '/' : '-';
          std::vector<std::string> parts(3);
          size_t k = 0;
          for (char ch : s) {
            if (ch == sep && k < 2) {
              ++k;
            } else if (ch == sep) {
              parts[2] += '\x01';
            } else {
              parts[k] += ch;
            }
          }
          const bool dayFirst = type.type == TypeDateDMYSlash || type.type == TypeDateDMYDash;
          const bool yearFirst =
              parts[0].size() == 4 && std::all_of(parts[0].begin(), parts[0].end(),
                                                  [](char ch) { return ch >= '0' && ch <= '9'; });
          int64_t year = RoundToInt32(NumericValue(parts[yearFirst ? 0 : 2]));
          // Years of one or two digits fall in 2000 ... 2099: 12/25/13 is in 2013 and 1-1-1 in
          // 2001.
          if (year < 100) year += 2000;
          // DateSerial takes year, month, day. For 25-12-2013 in a day-first column the month is
          // part 1, 12, and the day is part 0, 25; in a month-first column the two change places.
          const auto serial =
              yearFirst ? DateSerial(year, RoundToInt32(NumericValue(parts[1])),
                                     RoundToInt32(NumericValue(parts[2])))
                        : DateSerial(year, RoundToInt32(NumericValue(parts[dayFirst ? 1 : 0])),
                                     RoundToInt32(NumericValue(parts[dayFirst ? 0 : 1])));
          // No serial means that the date doesn't exist, as with 2/29/2015. Zellom then ranks it
          // far below any real date, while Plankwright gives it the value 0.
          return serial ? *serial : variant == Variant::Zellom ? -1e18 : 0;
        };
        const double dx = date(x), dy = date(y);
        c = dx < dy ? -1 : dx > dy ? 1 : 0;
      } else {
        const double vx = NumericValue(strip(x, type.type == TypeDecimal ? ",$" : ","));
        const double vy = NumericValue(strip(y, type.type == TypeDecimal ? ",$" : ","));
        const double rx = type.type == TypeInteger ? std::nearbyint(vx) : vx;
        const double ry = type.type == TypeInteger ? std::nearbyint(vy) : vy;
        c = rx < ry ? -1 : rx > ry ? 1 : 0;
      }
      // Turning the sign leaves 0 as 0, so ties stay ties and the stable sort keeps them in
      // storage order in both directions.
      if (e.direction == Descending) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  };
  std::vector<int32_t> order(static_cast<size_t>(t.RowCount));
  // Storage rows count from 1. The 0 put in front afterwards gives the list the layout of DX, so
  // the two can be compared whole.
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), compare);
  order.insert(order.begin(), 0);
  return order;
}

TEST(SortRows, MatchesTheReferenceSortOnRandomTables) {
  // A fixed seed gives the same tables in each run. Values are taken with % straight from the
  // generator, whose sequence the C++ standard fixes; results of the standard distributions may
  // differ between libraries.
  std::mt19937 random(99);
  const std::vector<std::vector<std::string>> pools = {
      {"apple", "Apple", "banana", "", "Zed",
       "\xC3\xA9"
       "clair",
       "\xC3\x89"
       "CLAIR",
       "a much longer text value", "a much longer text"},
      {"1", "-2", "30", "", "1,000", "7", "9999999999", "-0"},
      {"1.5", "-2.25", "$3.10", "", "0", "$1,000.01", "abc"},
      {"1/2/2014", "12/25/13", "13/13/2014", "2/29/2016", "2/29/2015", "", "  "},
      {"5-6-2020", "25-12-2013", "1-1-1", "31-2-2000"},
  };
  for (int round = 0; round < 60; ++round) {
    // The variant alternates and the case rule repeats every three rounds, so rounds 0 to 3
    // already cover all four combinations.
    const Variant variant = round % 2 ? Variant::Plankwright : Variant::Zellom;
    const bool caseSensitive = round % 3 == 0;
    // The first round is large enough for the sort to split the work between threads.
    Rows rows(round == 0 ? 70000 : 300 + random() % 500);
    for (auto& row : rows) {
      for (const auto& pool : pools) row.push_back(pool[random() % pool.size()]);
    }
    Table t = MakeTable({"t", "i", "d", "mdy", "dmy"}, rows);
    const ColumnTypes types = ClassifyColumns(t, variant);
    SortSpec spec;
    const int keys = 1 + static_cast<int>(random() % 3);
    // One to three keys, and the same column may come up twice; the second time it can't decide
    // anything, since the rows compared already tie on it.
    for (int k = 0; k < keys; ++k)
      spec.push_back(
          {1 + static_cast<int32_t>(random() % 5), static_cast<SortDirection>(random() % 2)});
    SCOPED_TRACE(::testing::Message() << "round " << round);
    SortRows(t, spec, types, caseSensitive, variant);
    EXPECT_EQ(t.DX, ReferenceSort(t, spec, types, caseSensitive, variant));
  }
}

// Stands in for the window's header and remembers the arrows by column. A column set to None stays
// in the map, so a test can tell it apart from a header that was cleared.
class RecordingHeader : public SortHeader {
 public:
  void ClearHeaderSortImages() override { images.clear(); }
  void SetHeaderSortImage(int32_t column, SortDirection direction) override {
    images[column] = direction;
  }
  std::map<int32_t, SortDirection> images;
};

TEST(OnColumnHeaderClick, CyclesPlainAndShiftClicks) {
  Table t = MakeTable({"Name", "Age"}, {{"b", "2"}, {"a", "1"}, {"a", "3"}});
  SortState s;
  s.Types = ClassifyColumns(t, Variant::Zellom);
  RecordingHeader header;
  OnColumnHeaderClick(t, s, 1, false, Variant::Zellom, header);
  EXPECT_EQ(s.Spec, (SortSpec{{1, Ascending}}));
  EXPECT_EQ(header.images, (std::map<int32_t, SortDirection>{{1, Ascending}}));
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 2, 3, 1}));
  OnColumnHeaderClick(t, s, 2, true, Variant::Zellom, header);
  EXPECT_EQ(s.Spec, (SortSpec{{1, Ascending}, {2, Ascending}}));
  EXPECT_EQ(SortDescription(t, s.Spec), " +Name +Age");
  OnColumnHeaderClick(t, s, 2, true, Variant::Zellom, header);
  EXPECT_EQ(SortDescription(t, s.Spec), " +Name -Age");
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 3, 2, 1}));
  // The third shift-click takes the added key away again. Its arrow is set to None, while column 1
  // keeps its key and its arrow.
  OnColumnHeaderClick(t, s, 2, true, Variant::Zellom, header);
  EXPECT_EQ(s.Spec, (SortSpec{{1, Ascending}}));
  EXPECT_EQ(header.images, (std::map<int32_t, SortDirection>{{1, Ascending}, {2, None}}));
  // Plain clicks go through ascending, descending and no sort. Column 1 is still ascending here,
  // so this click turns it round and the next one brings back storage order.
  OnColumnHeaderClick(t, s, 1, false, Variant::Zellom, header);
  EXPECT_EQ(s.Spec, (SortSpec{{1, Descending}}));
  OnColumnHeaderClick(t, s, 1, false, Variant::Zellom, header);
  EXPECT_TRUE(s.Spec.empty());
  EXPECT_TRUE(header.images.empty());
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(t.Dirty, 0);  // sorting alone never marks the table changed
}

// A sort that runs out of memory for its keys changes no cell: the rows show in storage
// order without arrows, and the report says why, for every kind of key.
TEST(OnColumnHeaderClick, ASortWithoutMemoryShowsStorageOrderWithoutArrows) {
  Table t = MakeTable({"Name", "Age", "Born"},
                      {{"b", "2", "1/2/2000"}, {"a", "1", "3/4/2001"}, {"a", "3", "5/6/1999"}});
  for (const int32_t column : {1, 2, 3}) {
    SCOPED_TRACE(column);
    SortState s;
    s.Types = ClassifyColumns(t, Variant::Zellom);
    RecordingHeader header;
    // Sorts on another column first: 2, 3 or 1 when the loop is at 1, 2 or 3. None of these orders
    // equals storage order, so the check of DX below proves that the failed sort went back to it
    // instead of leaving the old order.
    ASSERT_FALSE(
        OnColumnHeaderClick(t, s, column % 3 + 1, false, Variant::Zellom, header).outOfMemory);
    ByteBuffer::FailAllocationForTesting(0);
    const SortReport report = OnColumnHeaderClick(t, s, column, true, Variant::Zellom, header);
    ByteBuffer::FailAllocationForTesting(-1);
    EXPECT_TRUE(report.outOfMemory);
    EXPECT_TRUE(s.Spec.empty());
    EXPECT_TRUE(header.images.empty());
    EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(testing::CellsOf(t),
              (Rows{{"b", "2", "1/2/2000"}, {"a", "1", "3/4/2001"}, {"a", "3", "5/6/1999"}}));
  }
}

// Typing the columns anew before a sort can run out of memory as well: the sort is refused
// the same way, and the types are typed again at the next sort.
TEST(OnColumnHeaderClick, TypingWithoutMemoryRefusesTheSortAndTriesAgainNextTime) {
  Table t = MakeTable({"n"}, {{"3"}, {"1"}, {"2"}});
  SortState s;
  // Marks the types as out of date with none filled in, so the click has to type the column before
  // it can sort, and that step meets the failing allocation.
  s.TypesStale = true;
  RecordingHeader header;
  ByteBuffer::FailAllocationForTesting(0);
  const SortReport failed = OnColumnHeaderClick(t, s, 1, false, Variant::Zellom, header);
  ByteBuffer::FailAllocationForTesting(-1);
  EXPECT_TRUE(failed.outOfMemory);
  EXPECT_TRUE(s.Spec.empty());
  EXPECT_TRUE(header.images.empty());
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 1, 2, 3}));
  // The same plain click again. It sorts ascending, with 1, 2, 3 from rows 2, 3, 1; had the
  // refused click left its key behind, this one would sort descending.
  EXPECT_FALSE(OnColumnHeaderClick(t, s, 1, false, Variant::Zellom, header).outOfMemory);
  EXPECT_EQ(s.Types[1].type, TypeInteger);
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 2, 3, 1}));
  EXPECT_FALSE(s.TypesStale);
}

// Edits tell the table which columns changed; a sort types those columns again first, so the
// order follows what the cells hold now, not what they held when last typed.
TEST(OnColumnHeaderClick, ColumnsEditedSinceTheyWereTypedAreTypedAgain) {
  Table t = MakeTable({"n", "m"}, {{"10", "2"}, {"9", "10"}, {"100", "1"}});
  SortState s;
  s.Types = ClassifyColumns(t, Variant::Zellom);
  ASSERT_EQ(s.Types[1].type, TypeInteger);
  // The word comes first, so the column becomes text and sorts by characters: 1.5, a, b, which is
  // rows 3, 2, 1.
  const char* words[] = {"b", "a", "1.5"};
  for (int32_t row = 1; row <= 3; ++row) {
    ASSERT_TRUE(t.D.SetCell(1, row, words[row - 1]));
    NoteCellChanged(t, 1, row);
  }
  // Chosen so that a stale type shows: compared as integers, the values round to 1, 0 and 1 and
  // give rows 2, 1, 3; as decimals they give 2, 3, 1.
  const char* decimals[] = {"0.9", "0.4", "0.6"};
  for (int32_t row = 1; row <= 3; ++row) ASSERT_TRUE(t.D.SetCell(2, row, decimals[row - 1]));
  NoteBlockChanged(t, 0, 2, 1, 1);
  RecordingHeader header;
  OnColumnHeaderClick(t, s, 1, false, Variant::Zellom, header);
  EXPECT_EQ(s.Types[1].type, TypeText);
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 3, 2, 1}));
  OnColumnHeaderClick(t, s, 2, false, Variant::Zellom, header);
  EXPECT_EQ(s.Types[2].type, TypeDecimal);
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 2, 3, 1}));
}

// Stale types are typed column by column: a sort types only the columns it keys on, as they
// are then, and each gets what typing the whole table would give it.
TEST(SortByState, TypesEachColumnWhenASortFirstKeysOnIt) {
  const auto entry = [](const ColumnTypeEntry& e) {
    return std::tuple(e.type, e.keyWidth, e.blank);
  };
  for (const Variant variant : {Variant::Zellom, Variant::Plankwright}) {
    SCOPED_TRACE(static_cast<int>(variant));
    Table t = MakeTable({"n", "d", "w"},
                        {{"10", "1/2/2000", "bb"}, {"", "3/4/2001", "a"}, {"9.5", "5/6/1999", ""}});
    SortState s;
    s.TypesStale = true;
    s.Spec = {{2, Ascending}};
    ASSERT_FALSE(SortByState(t, s, variant).outOfMemory);
    EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 3, 1, 2}));
    EXPECT_EQ(entry(s.Types[2]), entry(ClassifyColumns(t, variant)[2]));
    EXPECT_EQ(entry(s.Types[1]), entry(ColumnTypeEntry{}));  // not read yet
    // A column edited before any sort keyed on it is typed as it is when one does.
    ASSERT_TRUE(t.D.SetCell(1, 2, "x"));
    NoteCellChanged(t, 1, 2);
    // Names the two columns not typed so far. Column 1 has x in row 2 by now, and its type has to
    // follow from that cell, not from the empty one it replaced.
    s.Spec = {{3, Descending}, {1, Ascending}};
    ASSERT_FALSE(SortByState(t, s, variant).outOfMemory);
    const ColumnTypes eager = ClassifyColumns(t, variant);
    for (size_t c = 1; c <= 3; ++c) EXPECT_EQ(entry(s.Types[c]), entry(eager[c])) << c;
  }
}

TEST(SortOriginalData, MakesTheShownOrderTheStorageOrder) {
  Table t = MakeTable({"n"}, {{"3"}, {"1"}, {"2"}});
  SortState s;
  s.Types = ClassifyColumns(t, Variant::Zellom);
  RecordingHeader header;
  OnColumnHeaderClick(t, s, 1, false, Variant::Zellom, header);
  // Storage holds 3, 1, 2 and the table shows 1, 2, 3. The cells are moved into the order shown,
  // after which DX counts straight up, no sort key is left, and the table counts as changed.
  SortOriginalData(t, s, header);
  EXPECT_EQ(testing::CellsOf(t), (Rows{{"1"}, {"2"}, {"3"}}));
  EXPECT_EQ(t.D.Cell(1, 1), "1");
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(s.Spec.empty());
  EXPECT_EQ(t.Dirty, 1);
}

TEST(SortOriginalData, MovesRunsOfManyRowsAndKeepsTheRecordsWithTheirRows) {
  std::string file = "n,m\n";
  // Row i + 1 holds 10000 - i and, in quotes, i, so an ascending sort on the first column reverses
  // the table. The last row then carries 10000 and "0", and its record bytes show that the file's
  // quotes went along.
  for (int i = 0; i < 10000; ++i)
    file += std::to_string(10000 - i) + ",\"" + std::to_string(i) + "\"\n";
  Table t = testing::LoadBytes(file);
  SortState s;
  s.Types = ClassifyColumns(t, Variant::Zellom);
  RecordingHeader header;
  OnColumnHeaderClick(t, s, 1, false, Variant::Zellom, header);
  EXPECT_EQ(SortOriginalData(t, s, header), KeptOrder::Kept);
  ASSERT_EQ(t.RowCount, 10000);
  EXPECT_EQ(t.D.Cell(1, 1), "1");
  EXPECT_EQ(t.D.Cell(2, 5000), "5000");
  EXPECT_EQ(t.D.RecordBytes(10000), "10000,\"0\"\n");
  EXPECT_TRUE(TableIsConsistent(t, nullptr));

  // Stopped: nothing changes.
  OnColumnHeaderClick(t, s, 2, false, Variant::Zellom, header);
  const std::vector<int32_t> sorted = t.DX;
  t.Dirty = 0;
  // Runs the work with a watch that was stopped beforehand and returns false, as for a user who
  // stops at once.
  const WorkRunner stopped = [](const WatchedWork& work) {
    WorkWatch watch;
    watch.Stop();
    work(watch);
    return false;
  };
  EXPECT_EQ(SortOriginalData(t, s, header, stopped), KeptOrder::Stopped);
  EXPECT_EQ(t.DX, sorted);
  EXPECT_EQ(t.D.Cell(1, 1), "1");
  EXPECT_EQ(s.Spec.size(), 1u);
  EXPECT_EQ(t.Dirty, 0);

  // No memory for the rows in their new order: the user hears of it, and nothing changes.
  ByteBuffer::FailAllocationForTesting(0);
  // Goes through the command instead of the bare function, since the command turns the failure
  // into a beep and a status text.
  const CommandResult refused = SortOriginalDataCommand(t, s, header, nullptr);
  ByteBuffer::FailAllocationForTesting(-1);
  EXPECT_TRUE(refused.beep);
  EXPECT_EQ(refused.status, window_texts::kCommandOutOfMemory);
  EXPECT_EQ(t.DX, sorted);
  EXPECT_EQ(t.D.Cell(1, 1), "1");
  EXPECT_EQ(t.Dirty, 0);
}

TEST(SortOrderSetting, BuildsAndParsesPairs) {
  EXPECT_EQ(BuildSortOrderSetting({{2, Ascending}, {5, Descending}}), " 2| 0| 5| 1");
  SortState s;
  ParseSortOrderSetting(s, " 2| 0| 5| 1", 9);
  EXPECT_EQ(s.SavedSortSpec, (SortSpec{{2, Ascending}, {5, Descending}}));
  // Parsing replaces the earlier list and doesn't need the blanks. The 5 has no direction after it
  // and is dropped.
  ParseSortOrderSetting(s, "2|0|5", 9);  // unpaired last field
  EXPECT_EQ(s.SavedSortSpec, (SortSpec{{2, Ascending}}));
  // The 9 is the highest column accepted. Of the pairs 2|0, 12|1, 0|0 and 3|7 the first alone has
  // both a valid column and a valid direction.
  ParseSortOrderSetting(s, "2|0|12|1|0|0|3|7", 9);  // no column 12 or 0, no direction 7
  EXPECT_EQ(s.SavedSortSpec, (SortSpec{{2, Ascending}}));
  ParseSortOrderSetting(s, "", 9);
  EXPECT_TRUE(s.SavedSortSpec.empty());
}

TEST(ReSort, RestoresTheSavedSortAndItsArrows) {
  Table t = MakeTable({"n"}, {{"2"}, {"1"}});
  SortState s;
  s.Types = ClassifyColumns(t, Variant::Plankwright);
  RecordingHeader header;
  OnColumnHeaderClick(t, s, 1, false, Variant::Plankwright, header);
  // Saved while the sort is in force, before UnSort brings back storage order; ReSort then works
  // from the saved copy.
  SaveSortSpec(s);
  UnSort(t, s, header);
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 1, 2}));
  ReSort(t, s, Variant::Plankwright, header);
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(header.images, (std::map<int32_t, SortDirection>{{1, Ascending}}));
}

}  // namespace
}  // namespace table
