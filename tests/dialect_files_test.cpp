// Files that other programs write under a ".csv" name with another delimiter, as Python's csv
// module and pandas write them: read as their writers meant, written back untouched byte for
// byte, and sorted on their decimal-comma and dotted-date columns.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/table.h"
#include "grid/rules/sort.h"
#include "test_support.h"

namespace table {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// A file's bytes and what loading them must find. The fixtures hold the same four rows in the same
// order (M\xc3\xbcller, \xc3\x96zil, Zo\xc3\xab, \xc3\x84rger), so the tests share one set of
// expected names. A new fixture has to keep to that.
struct Fixture {
  const char* name;
  std::string bytes;
  char delimiter;
  bool decimalComma;
  // The amounts are numbers as the table reads them: not the decimal commas of a pipe table.
  bool amountsAreNumbers;
};

// csv.writer(f, delimiter=D) with its CR LF line ends, and DataFrame.to_csv(sep=D, decimal=",")
// (decimal "." for the pipes) with LF, both quoting only where they must.
const Fixture kFixtures[] = {
    {"csv module, semicolons",
     "Name;Betrag;Datum;Notiz\r\nM\xc3\xbcller;1.234,50;01.02.2024;\"sagt \"\"hallo\"\"; "
     "tsch\xc3\xbcss\"\r\n\xc3\x96zil;-0,5;1.2.24;\"zwei\nZeilen\"\r\nZo\xc3\xab;12;31.12.2023;"
     "\r\n\xc3\x84rger;1 000;15.01.2024;a|b\tc\r\n",
     ';', true, true},
    {"csv module, tabs",
     "Name\tBetrag\tDatum\tNotiz\r\nM\xc3\xbcller\t1.234,50\t01.02.2024\t\"sagt \"\"hallo\"\"; "
     "tsch\xc3\xbcss\"\r\n\xc3\x96zil\t-0,5\t1.2.24\t\"zwei\nZeilen\"\r\nZo\xc3\xab\t12\t31.12."
     "2023\t\r\n\xc3\x84rger\t1 000\t15.01.2024\t\"a|b\tc\"\r\n",
     '\t', true, true},
    {"csv module, pipes",
     "Name|Betrag|Datum|Notiz\r\nM\xc3\xbcller|1.234,50|01.02.2024|\"sagt \"\"hallo\"\"; "
     "tsch\xc3\xbcss\"\r\n\xc3\x96zil|-0,5|1.2.24|\"zwei\nZeilen\"\r\nZo\xc3\xab|12|31.12.2023|"
     "\r\n\xc3\x84rger|1 000|15.01.2024|\"a|b\tc\"\r\n",
     '|', false, false},
    {"pandas, semicolons",
     "Name;Betrag;Datum;Notiz\nM\xc3\xbcller;1234,5;01.02.2024;\"sagt \"\"hallo\"\"; "
     "tsch\xc3\xbcss\"\n\xc3\x96zil;-0,5;1.2.24;\"zwei\nZeilen\"\nZo\xc3\xab;12,0;31.12.2023;\n"
     "\xc3\x84rger;1000,0;15.01.2024;a|b\tc\n",
     ';', true, true},
    {"pandas, tabs",
     "Name\tBetrag\tDatum\tNotiz\nM\xc3\xbcller\t1234,5\t01.02.2024\t\"sagt \"\"hallo\"\"; "
     "tsch\xc3\xbcss\"\n\xc3\x96zil\t-0,5\t1.2.24\t\"zwei\nZeilen\"\nZo\xc3\xab\t12,0\t31.12.2023"
     "\t\n\xc3\x84rger\t1000,0\t15.01.2024\t\"a|b\tc\"\n",
     '\t', true, true},
    {"pandas, pipes",
     "Name|Betrag|Datum|Notiz\nM\xc3\xbcller|1234.5|01.02.2024|\"sagt \"\"hallo\"\"; "
     "tsch\xc3\xbcss\"\n\xc3\x96zil|-0.5|1.2.24|\"zwei\nZeilen\"\nZo\xc3\xab|12.0|31.12.2023|\n"
     "\xc3\x84rger|1000.0|15.01.2024|\"a|b\tc\"\n",
     '|', false, true},
    {"pandas, semicolons with the index",
     ";Name;Betrag;Datum;Notiz\n0;M\xc3\xbcller;1234,5;01.02.2024;\"sagt \"\"hallo\"\"; "
     "tsch\xc3\xbcss\"\n1;\xc3\x96zil;-0,5;1.2.24;\"zwei\nZeilen\"\n2;Zo\xc3\xab;12,0;31.12.2023;"
     "\n3;\xc3\x84rger;1000,0;15.01.2024;a|b\tc\n",
     ';', true, true},
};

// Columns are looked up by title because the fixture with the index has an untitled column in
// front, which moves Name from column 1 to 2. Columns count from 1, so 0 can stand for "not
// found".
int32_t ColumnTitled(const Table& t, const std::string& title) {
  for (int32_t c = 1; c <= t.ColCount; ++c) {
    if (t.HeaderTitles[static_cast<size_t>(c)] == title) return c;
  }
  return 0;
}

// Goes through DX to find the stored row for each place, so the cells come in the table's current
// row order. The sort test relies on this to see its result.
std::vector<std::string> Column(const Table& t, int32_t c) {
  std::vector<std::string> cells;
  for (int32_t r = 1; r <= t.RowCount; ++r)
    cells.emplace_back(t.D.Cell(c, t.DX[static_cast<size_t>(r)]));
  return cells;
}

TEST(DialectFiles, ReadAsTheirWritersMeantThem) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    const Table t = testing::LoadBytes(f.bytes, "t.csv");
    EXPECT_EQ(t.Delimiter, f.delimiter);
    EXPECT_EQ(t.DecimalComma, f.decimalComma);
    // The line break inside the quoted "zwei\nZeilen" must not start a row, which would make five.
    // A wrong count ends the test here, before cells are compared.
    ASSERT_EQ(t.RowCount, 4);
    const std::vector<std::string> titles = testing::TitlesOf(t);
    // Only the last four titles are compared, which leaves out the index column where there is
    // one.
    EXPECT_EQ(std::vector<std::string>(titles.end() - 4, titles.end()),
              (std::vector<std::string>{"Name", "Betrag", "Datum", "Notiz"}));
    EXPECT_EQ(
        Column(t, ColumnTitled(t, "Name")),
        (std::vector<std::string>{"M\xc3\xbcller", "\xc3\x96zil", "Zo\xc3\xab", "\xc3\x84rger"}));
    // Doubled quotes come out as one, and a delimiter inside quotes stays in the cell. The bare LF
    // in the file is held as CR LF in the cell.
    EXPECT_EQ(Column(t, ColumnTitled(t, "Notiz")),
              (std::vector<std::string>{"sagt \"hallo\"; tsch\xc3\xbcss", "zwei\r\nZeilen", "",
                                        "a|b\tc"}));
  }
}

TEST(DialectFiles, AreWrittenBackUntouchedByteForByte) {
  TempFolder folder;
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    Table t = testing::LoadBytes(f.bytes, "t.csv");
    // The save goes to a name of its own, so the bytes read back can only come from SaveFile.
    // Later fixtures write over the same copy.
    t.FileName = folder.File("copy.csv");
    ASSERT_TRUE(SaveFile(t).ok);
    // An untouched cell must get back its own line break, LF and not the CR LF it has in the
    // table, as well as its quoting and the file's line ends.
    EXPECT_EQ(ReadBytes(t.FileName), f.bytes);
  }
}

TEST(DialectFiles, SortOnTheirAmountsAndDottedDates) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    Table t = testing::LoadBytes(f.bytes, "t.csv");
    // Taken once for all the sorts below: they move rows, not columns, so the types stay true.
    const ColumnTypes types = ClassifyColumns(t, Variant::Zellom);
    // Sorts the one table t in place, so each call starts from the order the last one left. The
    // names returned show the new order.
    const auto sorted = [&](const char* title, SortDirection direction) {
      const SortReport report =
          SortRows(t, {{ColumnTitled(t, title), direction}}, types, false, Variant::Zellom);
      // Covers "1.2.24" too: a day and month of one digit and a year of two still make a valid
      // date.
      EXPECT_EQ(report.invalidDates, 0);
      return Column(t, ColumnTitled(t, "Name"));
    };
    // 1234.5, -0.5, 12 and 1000.
    if (f.amountsAreNumbers) {
      // Byte order of the text would put the 1000 before the 12 in each of these spellings, so
      // this order shows that the amounts are compared as numbers.
      EXPECT_EQ(
          sorted("Betrag", SortDirection::Ascending),
          (std::vector<std::string>{"\xc3\x96zil", "Zo\xc3\xab", "\xc3\x84rger", "M\xc3\xbcller"}));
    }
    // 31.12.2023, 15.01.2024, then 01.02.2024 twice in storage order.
    EXPECT_EQ(types[static_cast<size_t>(ColumnTitled(t, "Datum"))].type, TypeDateDMYDot);
    // 01.02.2024 and 1.2.24 are the same day. The amounts sort before this may have left
    // \xc3\x96zil ahead of M\xc3\xbcller, so the tie has to be settled by storage order and not by
    // the order shown last.
    EXPECT_EQ(
        sorted("Datum", SortDirection::Ascending),
        (std::vector<std::string>{"Zo\xc3\xab", "\xc3\x84rger", "M\xc3\xbcller", "\xc3\x96zil"}));
    // Descending turns the dates round but not the tie: M\xc3\xbcller still comes before
    // \xc3\x96zil, where reading the ascending result backwards would swap them.
    EXPECT_EQ(
        sorted("Datum", SortDirection::Descending),
        (std::vector<std::string>{"M\xc3\xbcller", "\xc3\x96zil", "\xc3\x84rger", "Zo\xc3\xab"}));
  }
}

}  // namespace
}  // namespace table
