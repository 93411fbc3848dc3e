/*
 * Checks the conversions a table cell goes through: text to a number, a number back to text, a
 * number through a display mask, and a calendar date to a day count. Nearly all cases sit in local
 * tables, and each loop sets a trace first so that a failure names its row. Expected numbers are
 * compared exactly, without a tolerance. Rounding ties go to the even digit in the integer and
 * mask tests alike.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "core/date_serial.h"

namespace table {
namespace {

TEST(NumericValue, ReadsTheLongestNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that cannot continue the number: "1e" gives 1 because the
  // exponent has no digits, and "&19" gives 1 because 9 is not an octal digit. Text with no number
  // at its start gives 0, and a value too large for a double is held at DBL_MAX with its sign.
  const Case cases[] = {
      {"42", 42},    {"  \t\r\n-7", -7}, {"+3", 3},    {"1.5.5", 1.5},     {"-.5", -0.5},
      {"12abc", 12}, {"abc", 0},         {"", 0},      {".", 0},           {"-", 0},
      {"1e3", 1000}, {"1E+3", 1000},     {"2d2", 200}, {"2D-1", 0.2},      {"1e", 1},
      {"1e+", 1},    {"7 8", 7},         {"$5", 0},    {"1,234", 1},       {"&HFF", 255},
      {"&hff", 255}, {"&B101", 5},       {"&O17", 15}, {"&q17", 15},       {"&17", 15},
      {"&H", 0},     {"&Hxyz", 0},       {"&19", 1},   {"1e400", DBL_MAX}, {"-1e400", -DBL_MAX},
      {" 200", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumericValue(c.text), c.value);
  }
}

TEST(NumericValueInt32, RoundsHalvesToEvenAndHoldsTheRange) {
  EXPECT_EQ(NumericValueInt32("2.5"), 2);
  EXPECT_EQ(NumericValueInt32("3.5"), 4);
  EXPECT_EQ(NumericValueInt32("-2.5"), -2);
  EXPECT_EQ(NumericValueInt32("99999999999"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would give a wider type.
  EXPECT_EQ(NumericValueInt32("-99999999999"), -2147483647 - 1);
}

TEST(NumberToText, WritesFifteenDigitsWithASignPlace) {
  struct Case {
    double value;
    const char* text;
  };
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 is held as 0.30000000000000004 and
  // comes out as .3. A sixteen-digit whole number no longer fits and switches to an exponent.
  const Case cases[] = {
      {200, " 200"},
      {-200, "-200"},
      {0, " 0"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {3.5, " 3.5"},
      {14745599, " 14745599"},
      {123456789012345, " 123456789012345"},
      {1234567890123456, " 1.23456789012346E+15"},
      {1e16, " 1E+16"},
      {1e-15, " .000000000000001"},
      {1e-16, " 1E-16"},
      {1.5e-20, " 1.5E-20"},
      {0.1 + 0.2, " .3"},
      {1.0 / 3, " .333333333333333"},
      {2.0 / 3, " .666666666666667"},
      {-1e300, "-1E+300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberToText(c.value), c.text);
  }
}

TEST(FormatWithMask, FollowsTheMaskTable) {
  struct Case {
    double value;
    const char* number;
    const char* currency;
  };
  // Digits beyond the mask's nine whole places are still written and grouped. The sign follows the
  // rounded result: -0.4 loses it as "0" but keeps it as "$-0.40".
  const Case cases[] = {
      {1234567, "1,234,567", "$1,234,567.00"},
      {1234.5, "1,234", "$1,234.50"},
      {2.125, "2", "$2.12"},
      {0.75, "1", "$0.75"},
      {-1234.5, "-1,234", "$-1,234.50"},
      {0, "0", "$0.00"},
      {1234567890, "1,234,567,890", "$1,234,567,890.00"},
      {-0.5, "0", "$-0.50"},
      {-0.4, "0", "$-0.40"},
      {-0.004, "0", "$0.00"},
      {1234.56, "1,235", "$1,234.56"},
      {2.5, "2", "$2.50"},
      {3.5, "4", "$3.50"},
      {1e15, "1,000,000,000,000,000", "$1,000,000,000,000,000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatWithMask(c.value, "###,###,###"), c.number);
    EXPECT_EQ(FormatWithMask(c.value, "$###,###,##0.00"), c.currency);
  }
  // With no 0 before the point, a zero whole part writes nothing.
  EXPECT_EQ(FormatWithMask(0.012, "###.000"), ".012");
  EXPECT_EQ(FormatWithMask(12.3456, "###.000"), "12.346");
  EXPECT_EQ(FormatWithMask(0, "###.000"), ".000");
  EXPECT_EQ(FormatWithMask(1000, "#,###,##0"), "1,000");
  EXPECT_EQ(FormatWithMask(0, "#,###,##0"), "0");
  EXPECT_EQ(FormatWithMask(12345678, "#,###,##0"), "12,345,678");
}

// A half is decided on the decimal text a number was read from, not on its binary neighbour:
// 2.675 is held as 2.67499999..., yet it is a half and goes to the even digit.
TEST(FormatWithMask, HalvesOfTheDecimalTextGoToTheEvenDigit) {
  struct Case {
    const char* text;
    const char* currency;
    const char* number;
  };
  const Case cases[] = {
      {"2.675", "$2.68", "3"},    {"0.015", "$0.02", "0"},
      {"0.005", "$0.00", "0"},    {"-0.005", "$0.00", "0"},
      {"1.005", "$1.00", "1"},    {"1.115", "$1.12", "1"},
      {"0.145", "$0.14", "0"},    {"999.995", "$1,000.00", "1,000"},
      {"-2.675", "$-2.68", "-3"}, {"0.5", "$0.50", "0"},
      {"1.5", "$1.50", "2"},      {"2.6751", "$2.68", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The mask receives only the double, so the decimal half has to be recovered from that value:
    // 1.115 goes up to 1.12, 1.005 stays at 1.00.
    EXPECT_EQ(FormatWithMask(NumericValue(c.text), "$###,###,##0.00"), c.currency);
    EXPECT_EQ(FormatWithMask(NumericValue(c.text), "###,###,###"), c.number);
  }
  EXPECT_EQ(FormatWithMask(NumericValue("1.0005"), "###.000"), "1.000");
  EXPECT_EQ(FormatWithMask(NumericValue("1.0015"), "###.000"), "1.002");
}

TEST(DateSerial, CountsDaysFromTheLastDayOf1899) {
  // Day 0 is 30 December 1899, and earlier dates count below zero.
  EXPECT_EQ(DateSerial(1899, 12, 30), 0);
  EXPECT_EQ(DateSerial(1899, 12, 31), 1);
  EXPECT_EQ(DateSerial(1900, 1, 1), 2);
  // 1900 has no 29 February: 2 for 1 January plus 31 and 28 days makes 61.
  EXPECT_EQ(DateSerial(1900, 3, 1), 61);
  EXPECT_EQ(DateSerial(2000, 2, 29), 36585);
  EXPECT_EQ(DateSerial(2014, 1, 1), 41640);
  EXPECT_EQ(DateSerial(2013, 12, 25), 41633);
  EXPECT_EQ(DateSerial(1800, 1, 1), -36522);
  EXPECT_EQ(DateSerial(9999, 12, 31), 2958465);
}

TEST(DateSerial, InvalidDatesFail) {
  // Two-digit years are refused, not placed in a century.
  const int64_t invalid[][3] = {{2014, 13, 1}, {2014, 0, 1},  {2014, 1, 0}, {2014, 2, 29},
                                {1900, 2, 29}, {2014, 4, 31}, {99, 1, 1},   {10000, 1, 1}};
  for (const auto& d : invalid) {
    SCOPED_TRACE(::testing::Message() << d[0] << "-" << d[1] << "-" << d[2]);
    // Failure needs its own value, since 0 and negative numbers are valid serials.
    EXPECT_EQ(DateSerial(d[0], d[1], d[2]), std::nullopt);
  }
}

}  // namespace
}  // namespace table
