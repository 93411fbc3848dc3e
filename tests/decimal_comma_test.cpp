/*
 * Checks three conversions around numbers with a decimal comma: to point form, to a value, and
 * back from point text with the marks swapped. Between them stands the rule that decides, from the
 * delimiter and the cells, whether a loaded table is read that way. The case tables run under
 * SCOPED_TRACE, so a failure names its row.
 */
#include "core/decimal_comma.h"

#include <gtest/gtest.h>

#include "core/table.h"
#include "test_support.h"

namespace table {
namespace {

TEST(PointForm, ReadsDecimalCommasAndThousandsMarks) {
  struct Case {
    const char* text;
    const char* point;
  };
  const Case cases[] = {
      {"1,50", "1.50"},
      {"1.234,50", "1234.50"},
      {"1 234,5", "1234.5"},
      {"1.234.567", "1234567"},
      {"-0,25", "-0.25"},
      {"$-1.234,50", "$-1234.50"},
      {",5", ".5"},
      {"12", "12"},
      // Not numbers with a decimal comma: given back as they are.
      {"1.5", "1.5"},
      {"1234.567,8", "1234.567,8"},
      {"1.234 567", "1.234 567"},
      {"01.02.2024", "01.02.2024"},
      {"1,5 kg", "1,5 kg"},
      {"-", "-"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The buffer is new in each round, so no case can pass on text left behind by the one before.
    std::string buffer;
    EXPECT_EQ(PointForm(c.text, buffer), c.point);
  }
  EXPECT_DOUBLE_EQ(DecimalCommaValue("1.234,50"), 1234.5);
  // Text after the number does not spoil the value: the leading 12 counts.
  EXPECT_DOUBLE_EQ(DecimalCommaValue("12abc"), 12);
}

TEST(ReadsDecimalCommas, SemicolonTablesAndTabTablesOfMostlyCommas) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* fileName;
    bool decimalComma;
  };
  // Semicolons settle it alone, even beside a 1.5. Tab tables go by majority: 1,5 and 2,25 outvote
  // 3.5, while 1,500 and 2,250 do not count and leave 3.5 to decide.
  const Case cases[] = {
      {"semicolons", "a;b\r\n1.5;2\r\n", "t.csv", true},
      {"commas", "a,b\r\n\"1,5\",2\r\n", "t.csv", false},
      {"tabs of commas", "a\tb\r\n1,5\t2,25\r\n3.5\t4\r\n", "t.tsv", true},
      {"tabs of points", "a\tb\r\n1.5\t2,25\r\n3.5\t4\r\n", "t.tsv", false},
      // Three places read either way: a thousands mark or a fraction.
      {"tabs of three places", "a\tb\r\n1,500\t2,250\r\n3.5\t4\r\n", "t.tsv", false},
      {"pipes", "a|b\r\n1,5|2,5\r\n", "t.psv", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::LoadBytes(c.bytes, c.fileName).DecimalComma, c.decimalComma);
  }
}

TEST(WithDecimalComma, SwapsTheMarks) {
  // Both marks must change in one pass. Commas first and points second would give "$1,234,50".
  EXPECT_EQ(WithDecimalComma("$1,234.50"), "$1.234,50");
  EXPECT_EQ(WithDecimalComma(" .5"), " ,5");
}

}  // namespace
}  // namespace table
