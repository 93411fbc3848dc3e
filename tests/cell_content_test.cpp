#include "zellom/rules/cell_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "core/byte_buffer.h"
#include "core/numbers.h"
#include "core/undo_history.h"
#include "test_support.h"

namespace zellom {
namespace {

using table::testing::Rows;

// The cells a..i in three rows, shown in reverse storage order, so that a command that
// addressed storage rows instead of display rows writes the wrong cells.
table::Table Letters(bool shortRows = false) {
  table::Table t = table::testing::MakeTable(
      {"x", "y", "z"}, {{"g", "h", "i"}, {"d", "e", "f"}, {"a", "b", "c"}}, shortRows);
  // Displayed row 1 is stored row 3, so the table reads abc, def, ghi from top to bottom.
  t.DX = {0, 3, 2, 1};
  return t;
}

Selection Blocks(std::initializer_list<BlockRect> blocks) {
  Selection s;
  // Blocks are counted from 1, so entry 0 is a placeholder.
  s.Blocks = {{}};
  s.Blocks.insert(s.Blocks.end(), blocks);
  return s;
}

// The display rows of a table of one-letter cells, "/" between them.
std::string Picture(const table::Table& t) {
  std::string picture;
  for (const auto& row : table::testing::CellsOf(t)) {
    if (!picture.empty()) picture += '/';
    for (const std::string& cell : row) picture += cell;
  }
  return picture;
}

// One column holding `texts`.
table::Table Column(const std::vector<std::string>& texts) {
  Rows rows;
  for (const std::string& text : texts) rows.push_back({text});
  return table::testing::MakeTable({"n"}, rows);
}

std::chrono::system_clock::time_point LocalClock(int year, int month, int day, int hour, int minute,
                                                 int second) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so March 2014 is stored as 114 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime find out whether daylight saving time applies on that date. A fixed value could
  // shift the hour.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(FormatCells, NumbersAndCurrencyReadTheTextWithoutDollarsAndCommas) {
  struct Case {
    const char* text;
    const char* number;
    const char* currency;
  };
  const Case cases[] = {
      {"$1,234.56", "1,235", "$1,234.56"},
      {"12abc", "12", "$12.00"},
      {"abc", "0", "$0.00"},
      {"", "0", "$0.00"},
      {"1234", "1,234", "$1,234.00"},
      // A negative value that rounds to zero under a mask shows no sign there.
      {"-0.5", "0", "$-0.50"},
      {"-0.4", "0", "$-0.40"},
      {"-0.004", "0", "$0.00"},
      {"$-1,234.50", "-1,234", "$-1,234.50"},
      {" 1,234,567.891", "1,234,568", "$1,234,567.89"},
      {"1e3", "1,000", "$1,000.00"},
      // Halves are decided on the decimal text, to the even digit.
      {"2.675", "3", "$2.68"},
      {"0.015", "0", "$0.02"},
      {"0.005", "0", "$0.00"},
      {"-0.005", "0", "$0.00"},
      {"2.5", "2", "$2.50"},
  };
  std::vector<std::string> texts;
  for (const Case& c : cases) texts.emplace_back(c.text);
  const Selection all = Blocks({{0, 0, 0, static_cast<int32_t>(texts.size()) - 1}});
  for (FormatKind kind : {FormatKind::Number, FormatKind::Currency}) {
    table::Table t = Column(texts);
    ASSERT_TRUE(FormatCells(t, all, kind, {}));
    EXPECT_EQ(t.Dirty, 1);
    const Rows cells = table::testing::CellsOf(t);
    ASSERT_EQ(cells.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(cases[i].text);
      EXPECT_EQ(cells[i][0], kind == FormatKind::Number ? cases[i].number : cases[i].currency);
    }
    // Formatting again gives the same texts and stores nothing new.
    const size_t arena = t.D.ArenaSize();
    ASSERT_TRUE(FormatCells(t, all, kind, {}));
    EXPECT_EQ(table::testing::CellsOf(t), cells);
    EXPECT_EQ(t.D.ArenaSize(), arena);
  }
}

// The formats write many cells, so they take a shorter path than the general mask formatter;
// it must give the same text for every value, ties and values just beside them included.
TEST(FormatCells, NumbersAreWrittenAsTheMaskFormatterWritesThem) {
  std::vector<double> values = {
      0.0,   -0.0,    0.5,          1.5,    2.5,    -2.5,   0.125,
      2.675, 1.005,   1.115,        0.145,  -0.005, -0.015, 999.995,
      999.5, 1e15,    -1e15,        4.5e13, 0x1p52, 0x1p50, 45035996273704.95,
      1e300, -1e-300, 123456789.125};
  std::mt19937_64 random(20141207);
  for (int i = 0; i < 20000; ++i) {
    const double magnitude = std::pow(10.0, static_cast<double>(random() % 36) - 18);
    double v = std::ldexp(static_cast<double>(random() >> 11), -53) * magnitude;
    if (random() % 3 == 0) v = std::round(v * 1000) / 1000;  // exact ties and near-ties
    if (random() % 2 == 0) v = -v;
    values.push_back(v);
  }
  for (double v : values) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    SCOPED_TRACE(text);
    const double read = table::NumericValue(text);
    ASSERT_EQ(FormattedNumberText(text, FormatKind::Number),
              table::FormatWithMask(read, kNumberMask));
    ASSERT_EQ(FormattedNumberText(text, FormatKind::Currency),
              table::FormatWithMask(read, kCurrencyMask));
  }
  // Short decimals as cells hold them, with "$" and "," anywhere, which round their own digits,
  // texts that go on after their number, and texts that start with none.
  std::vector<std::string> texts = {"-0",
                                    "-.5",
                                    "5.",
                                    "+2.5",
                                    "0.125",
                                    "2.675",
                                    "1.005",
                                    "$1,234.565",
                                    "-$0.005",
                                    "$-12,5.5",
                                    "1.2.3",
                                    "--5",
                                    "5-",
                                    "9999999999999.995",
                                    "99999999999999.5",
                                    "123456789012345",
                                    "1234567890123456",
                                    "0000000000000.5",
                                    "5/27/2010",
                                    "word",
                                    "12abc",
                                    "5e3",
                                    "5 e",
                                    "-x",
                                    "$",
                                    "",
                                    " 7",
                                    "&H1F",
                                    "3.5.",
                                    "1,234 pcs",
                                    "inf",
                                    "nan",
                                    "-",
                                    ".",
                                    "+.",
                                    "\xc3\xa9t\xc3\xa9"};
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 16);
    const int point = static_cast<int>(random() % (digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
      if (random() % 8 == 0) text += random() % 2 == 0 ? "," : "$";
    }
    if (random() % 4 == 0) text += " .eEdD/x-"[random() % 9];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::string plain;
    for (char ch : text) {
      if (ch != '$' && ch != ',') plain += ch;
    }
    const double read = table::NumericValue(plain);
    ASSERT_EQ(FormattedNumberText(text, FormatKind::Number),
              table::FormatWithMask(read, kNumberMask));
    ASSERT_EQ(FormattedNumberText(text, FormatKind::Currency),
              table::FormatWithMask(read, kCurrencyMask));
  }
}

// A block big enough to be read on several threads: every cell gets its own text, through
// the row order, and the sum adds every cell.
TEST(FormatCells, BigBlocksAreFormattedCellByCell) {
  constexpr int kRows = 30000;
  Rows rows;
  double expectedSum = 0;
  for (int r = 0; r < kRows; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 4; ++c) {
      const int v = r * 4 + c;
      // Every fifth cell carries a dollar sign and a comma, for example "$5,5.5" for 5, while 6
      // becomes "6.25". Formatting and summing read such cells differently.
      row.push_back(v % 5 == 0 ? "$" + std::to_string(v) + ",5.5" : std::to_string(v) + ".25");
      // Column 3 lies outside the block, so it is left out of the sum. The terms are whole numbers
      // and quarters small enough for a double to add exactly, so the order of adding, or a split
      // over threads, cannot change the total.
      if (c < 3) expectedSum += table::NumericValue(row.back());
    }
    rows.push_back(row);
  }
  table::Table t = table::testing::MakeTable({"a", "b", "c", "d"}, rows);
  // Reverses the display: row 1 shows stored row 30000.
  for (int r = 1; r <= kRows; ++r) t.DX[static_cast<size_t>(r)] = kRows + 1 - r;
  const Selection s = Blocks({{0, 0, 2, kRows - 1}});
  // The sum has to be taken before formatting. Afterwards the cells start with "$", which the sum
  // does not strip, and they would count as 0.
  EXPECT_EQ(SumSelectedCells(t, s), table::NumberToText(expectedSum));
  ASSERT_TRUE(FormatCells(t, s, FormatKind::Currency, {}));
  for (int r = 0; r < kRows; ++r) {
    // Displayed row r, counted from 0, holds the stored row at the same distance from the end.
    const std::vector<std::string>& before = rows[static_cast<size_t>(kRows - 1 - r)];
    for (int c = 0; c < 4; ++c) {
      const std::string expected =
          c < 3 ? FormattedNumberText(before[c], FormatKind::Currency) : before[c];
      ASSERT_EQ(table::DisplayCell(t, r, c), expected) << r << "," << c;
    }
  }
}

TEST(FormatCells, DateAndTimeGoIntoEveryCellOfEveryBlock) {
  const auto now = LocalClock(2014, 3, 7, 9, 5, 2);
  // The order is month, day, year, and single digits are padded with a zero.
  EXPECT_EQ(DateText(now), "03-07-2014");
  EXPECT_EQ(TimeText(now), "09:05:02");
  EXPECT_EQ(TimeText(LocalClock(2014, 12, 24, 23, 59, 58)), "23:59:58");

  table::Table t =
      table::testing::MakeTable({"a", "b", "c", "d"}, Rows(4, std::vector<std::string>(4, "old")));
  // The block is given from its lower right corner to its upper left, and still covers rows and
  // columns 0 to 2.
  ASSERT_TRUE(FormatCells(t, Blocks({{2, 2, 0, 0}}), FormatKind::Date, now));
  const Rows cells = table::testing::CellsOf(t);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(cells[r][c], r < 3 && c < 3 ? "03-07-2014" : "old") << r << "," << c;
    }
  }
  EXPECT_EQ(t.Dirty, 1);

  table::Table two = Letters();
  // The second block is column 2 in rows 2 to 1, so with the first one three cells change and the
  // other six keep their letters.
  ASSERT_TRUE(FormatCells(two, Blocks({{0, 0, 0, 0}, {2, 2, 2, 1}}), FormatKind::Time, now));
  EXPECT_EQ(table::testing::CellsOf(two),
            (Rows{{"09:05:02", "b", "c"}, {"d", "e", "09:05:02"}, {"g", "h", "09:05:02"}}));
}

TEST(Fills, CopyFromTheFirstColumnRowOrTheCurrentCell) {
  struct Case {
    const char* name;
    bool (*fill)(table::Table&, const Selection&);
    BlockRect block;
    int32_t currentRow;
    int32_t currentCol;
    const char* expected;  // the display rows, "/" between them
  };
  const Case cases[] = {
      {"column right", FillColumnRight, {2, 1, 0, 0}, 0, 0, "aaa/ddd/ghi"},
      {"column right, one row", FillColumnRight, {1, 2, 2, 2}, 0, 0, "abc/def/ghh"},
      {"column right, one column", FillColumnRight, {1, 0, 1, 2}, 0, 0, "abc/def/ghi"},
      {"row down", FillRowDown, {1, 0, 2, 2}, 0, 0, "abc/dbc/gbc"},
      {"row down, one row", FillRowDown, {0, 1, 2, 1}, 0, 0, "abc/def/ghi"},
      {"corner all from the anchor", FillCornerAll, {2, 2, 1, 1}, 2, 2, "abc/dii/gii"},
      {"corner all from outside the block", FillCornerAll, {1, 1, 2, 2}, 0, 0, "abc/daa/gaa"},
      {"corner all over the whole table", FillCornerAll, {0, 0, 2, 2}, 0, 0, "aaa/aaa/aaa"},
      // A block reaching past the table (left behind by a shape change) stays inside it.
      {"corner all past the table", FillCornerAll, {1, 1, 9, 99}, 0, 2, "abc/dcc/gcc"},
      {"row down past the table", FillRowDown, {2, 1, 40, 7}, 0, 0, "abc/def/ghf"},
  };
  for (bool shortRows : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (shortRows ? ", short rows" : ""));
      table::Table t = Letters(shortRows);
      t.CurrentRow = c.currentRow;
      t.CurrentCol = c.currentCol;
      // Only the last block is filled.
      const Selection s = Blocks({{0, 0, 2, 2}, c.block});
      const size_t arena = t.D.ArenaSize();
      ASSERT_TRUE(c.fill(t, s));
      EXPECT_EQ(Picture(t), c.expected);
      // A fill that writes no cell leaves the table unchanged.
      EXPECT_EQ(t.Dirty, Picture(t) == "abc/def/ghi" ? 0 : 1);
      // The cells share the copied texts.
      EXPECT_EQ(t.D.ArenaSize(), arena);
      std::string why;
      EXPECT_TRUE(t.D.IsConsistent(&why)) << why;
    }
  }
}

// Filling a row down onto no other row, or a column right onto no other column, changes nothing:
// the table stays unchanged and no undo step is made, so nothing is left for a journal to keep.
TEST(Fills, OntoNoOtherRowOrColumnChangeNothing) {
  struct Case {
    const char* name;
    bool (*fill)(table::Table&, const Selection&);
    BlockRect block;
  };
  const Case cases[] = {
      {"row down, one row", FillRowDown, {0, 1, 2, 1}},
      {"column right, one column", FillColumnRight, {1, 0, 1, 2}},
      {"row down, one cell", FillRowDown, {2, 2, 2, 2}},
      {"column right, one cell", FillColumnRight, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::Table t = Letters();
    table::UndoHistory history;
    history.BeginStep(t, false);
    ASSERT_TRUE(c.fill(t, Blocks({c.block})));
    (void)history.EndStep(t, "Fill");
    EXPECT_EQ(t.Dirty, 0);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(Picture(t), "abc/def/ghi");
  }
  // A table without cells has nothing to fill.
  for (const auto fill : {FillRowDown, FillColumnRight, FillCornerAll}) {
    table::Table empty = table::testing::MakeTable({"x"}, {});
    ASSERT_TRUE(fill(empty, Blocks({{0, 0, 0, 0}})));
    EXPECT_EQ(empty.Dirty, 0);
  }
}

TEST(FormatCells, ATableWithoutCellsStaysUnchanged) {
  for (FormatKind kind :
       {FormatKind::Date, FormatKind::Time, FormatKind::Number, FormatKind::Currency}) {
    table::Table empty = table::testing::MakeTable({"x"}, {});
    ASSERT_TRUE(FormatCells(empty, Blocks({{0, 0, 0, 0}}), kind, {}));
    EXPECT_EQ(empty.Dirty, 0);
  }
}

TEST(Fills, ReachEmptyCellsOfShortRows) {
  // The second row holds one field: filling right must widen it, not write past it.
  table::Table t = table::testing::MakeTable({"x", "y", "z"}, {{"a", "b", "c"}, {"d", "", ""}},
                                             /*shortRows=*/true);
  // Both rows are filled over all three columns, so "d" has to reach two cells that its stored row
  // does not have yet.
  ASSERT_TRUE(FillColumnRight(t, Blocks({{0, 0, 2, 1}})));
  EXPECT_EQ(table::testing::CellsOf(t), (Rows{{"a", "a", "a"}, {"d", "d", "d"}}));
  std::string why;
  EXPECT_TRUE(t.D.IsConsistent(&why)) << why;
}

TEST(FormatCells, ATextManyCellsGetIsStoredOnce) {
  table::Table t = Column(std::vector<std::string>(1000, "word"));
  const size_t arena = t.D.ArenaSize();
  ASSERT_TRUE(FormatCells(t, Blocks({{0, 0, 0, 999}}), FormatKind::Currency, {}));
  EXPECT_EQ(table::DisplayCell(t, 999, 0), "$0.00");
  // "word" reads as 0 and becomes "$0.00", five bytes. A thousand cells share that one copy, where
  // separate copies would take 5000.
  EXPECT_EQ(t.D.ArenaSize() - arena, 5u);
}

TEST(FormatCells, ATextTheStoreCannotTakeIsAFailure) {
  // Date writes one text to all cells and Currency makes a text from each cell, so both ways of
  // storing meet the failure.
  for (FormatKind kind : {FormatKind::Date, FormatKind::Currency}) {
    // The cells are the file's bytes: the first new text must grow the empty edit arena.
    table::Table t = table::testing::LoadBytes("n\r\n1\r\n2\r\n");
    table::ByteBuffer::FailAllocationForTesting(0);
    const bool stored = FormatCells(t, Blocks({{0, 0, 0, 1}}), kind, {});
    // The setting belongs to the class and not to one buffer, so it is put back before the checks,
    // which build strings and tables of their own.
    table::ByteBuffer::FailAllocationForTesting(-1);
    EXPECT_FALSE(stored);
    // After the failure both cells still hold their old text, so no half-done format is left in
    // the table.
    EXPECT_EQ(table::testing::CellsOf(t), (Rows{{"1"}, {"2"}}));
  }
}

// A table read with ";" sums and formats its numbers with decimal commas, and writes them so.
TEST(DecimalCommas, SumsAndFormatsKeepTheComma) {
  table::Table t = table::testing::LoadBytes("n;k\r\n1.234,50;\r\n-0,25;\r\n1 000;\r\nx;\r\n");
  ASSERT_EQ(t.Delimiter, ';');
  ASSERT_TRUE(t.DecimalComma);
  EXPECT_EQ(SumSelectedCells(t, Blocks({{0, 0, 0, 3}})), " 2234,25");
  EXPECT_EQ(SumSelectedCells(t, Blocks({{0, 1, 0, 1}})), "-,25");
  EXPECT_EQ(FormattedNumberText("1.234,50", FormatKind::Currency, true), "$1.234,50");
  EXPECT_EQ(FormattedNumberText("$1.234,56", FormatKind::Number, true), "1.235");
  EXPECT_EQ(FormattedNumberText("1234567,5", FormatKind::Number, true), "1.234.568");
  ASSERT_TRUE(FormatCells(t, Blocks({{0, 0, 0, 3}}), FormatKind::Currency, {}));
  EXPECT_EQ(table::testing::CellsOf(t),
            (Rows{{"$1.234,50", ""}, {"$-0,25", ""}, {"$1.000,00", ""}, {"$0,00", ""}}));
  // Formatting again reads its own output back.
  ASSERT_TRUE(FormatCells(t, Blocks({{0, 0, 0, 3}}), FormatKind::Number, {}));
  EXPECT_EQ(table::testing::CellsOf(t), (Rows{{"1.234", ""}, {"0", ""}, {"1.000", ""}, {"0", ""}}));
}

TEST(SumSelectedCells, AddsTheNumericValuesOfEveryBlock) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<BlockRect> blocks;
    const char* sum;
  };
  // The sum reads a cell's text as it stands: "$1,234.50" gives 0, "1,234" gives 1 and " 7" gives
  // 7, which makes 8. Overlapping blocks add the shared cell twice: 1 + 2 and 2 + 4 make 9. A
  // result that is not negative starts with a space in the place of the sign, and a fraction below
  // one has no zero before its point.
  const Case cases[] = {
      {"numbers and text", {"1", "2.5", "x"}, {{0, 0, 0, 2}}, " 3.5"},
      {"dollars and commas are not removed", {"$1,234.50", "1,234", " 7"}, {{0, 0, 0, 2}}, " 8"},
      {"overlapping blocks count twice", {"1", "2", "4"}, {{0, 0, 0, 1}, {0, 1, 0, 2}}, " 9"},
      {"negative", {"-1", "-.5", ""}, {{0, 2, 0, 0}}, "-1.5"},
      {"nothing", {"", "a"}, {{0, 0, 0, 1}}, " 0"},
      {"a fraction below one", {".25", ".25"}, {{0, 0, 0, 1}}, " .5"},
      {"exponent form", {"1e16", "0"}, {{0, 0, 0, 1}}, " 1E+16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::Table t = Column(c.texts);
    Selection s;
    s.Blocks = {{}};
    s.Blocks.insert(s.Blocks.end(), c.blocks.begin(), c.blocks.end());
    EXPECT_EQ(SumSelectedCells(t, s), c.sum);
    // Summing only reads, so the table must not be marked as changed.
    EXPECT_EQ(t.Dirty, 0);
  }
}

}  // namespace
}  // namespace zellom
