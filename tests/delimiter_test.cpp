/*
 * Checks how the delimiter of a file is found and how a user's choice is kept per file. Detection
 * starts from the delimiter the name's ending asks for, keeps it where it splits the judged lines
 * evenly, and otherwise looks for another that does. A choice is stored as a text entry of
 * delimiter, "|" and path in a short list with the newest first. Two tests go through a real load
 * to show that the delimiter reaches the table.
 */
#include "core/delimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/file_delimiters.h"
#include "core/table.h"
#include "test_support.h"

namespace table {
namespace {

using testing::CellsOf;
using testing::LoadBytes;
using testing::Rows;
using testing::TitlesOf;

TEST(DetectDelimiter, KeepsTheEndingsOwnWhereItSplitsEveryLineAlike) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<char> ending;
    char expected;
  };
  // Evenly means the same count, above zero, on each judged line. In "semicolons in a csv" the
  // commas count 0 and 1, the semicolons 2 and 2, so ";" wins. Where no candidate is even, the
  // ending's own stays.
  const Case cases[] = {
      {"plain csv", "a,b\r\n1,2\r\n", ',', ','},
      // A comma file whose cells hold semicolons evenly is still a comma file.
      {"csv with even semicolons", "a;x,b\r\n1;2,3\r\n", ',', ','},
      {"semicolons in a csv", "Name;Betrag;Datum\r\nM\xc3\xbcller;1,50;01.02.2024\r\n", ',', ';'},
      {"tabs in a csv", "a\tb\n1,5\t2\n", ',', '\t'},
      {"pipes in a csv", "a|b|c\n1|2,5|3\n", ',', '|'},
      {"commas in a tsv", "a,b\n1,2\n", '\t', ','},
      {"semicolon before tab", "a;b\tc\n1;2\t3\n", ',', ';'},
      // Quotes hide delimiters, and line breaks, from the count.
      {"quoted semicolons", "a;b\r\n\"x;y\";\"1,\r\n5\"\r\n", ',', ';'},
      {"ragged csv stays csv", "a,b,c\r\n1,2\r\n3\r\n", ',', ','},
      {"nothing splits evenly", "a;b\r\n1;2;3\r\n", ',', ','},
      {"one column", "a\r\n1\r\n", ',', ','},
      // A title line alone is judged by itself.
      {"titles alone", "a;b;c\r\n", ',', ';'},
      {"titles alone without a line end", "a\tb", '|', '\t'},
      {"empty lines say nothing", "a;b\r\n\r\n1;2\r\n\r\n", ',', ';'},
      {"empty file", "", ',', ','},
      {"empty title line", "\r\n1;2\r\n", ',', ','},
      // Other endings: the title line's most frequent of , TAB |, then the same rule.
      {"txt of tabs", "a\tb\tc,d\n1\t2\t3,4\n", std::nullopt, '\t'},
      {"txt of semicolons", "a;b\n1;2\n", std::nullopt, ';'},
      {"txt of nothing", "a\n", std::nullopt, ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectDelimiter(c.bytes, c.ending), c.expected);
  }
}

TEST(DetectDelimiter, JudgesOnlyTheFirstRecords) {
  std::string bytes = "a;b\n";
  // The title line is not part of the limit: with kRecordsJudged even records after it, the uneven
  // one added next is no longer looked at.
  for (int i = 0; i < kRecordsJudged; ++i) bytes += "1;2\n";
  EXPECT_EQ(DetectDelimiter(bytes + "1;2;3\n", ','), ';');
  // Takes off one record, the four bytes of "1;2\n", so that the uneven line becomes the last one
  // judged and rules ";" out.
  bytes.resize(bytes.size() - 4);
  EXPECT_EQ(DetectDelimiter(bytes + "1;2;3\n", ','), ',');
}

TEST(DetectDelimiter, StopsAtTheByteLimitWithoutCountingACutLine) {
  // An open quote would run to the end of the file: the title line decides.
  std::string bytes = "a;b\n\"" + std::string(kBytesJudged + 10, 'x') + ";;;\n";
  // Counted as a line, the cut record would show no ";" outside its quote against the title's one,
  // and the answer would fall back to ",".
  EXPECT_EQ(DetectDelimiter(bytes, ','), ';');
}

TEST(DelimiterName, NamesTabInWords) {
  EXPECT_EQ(DelimiterName('\t'), "TAB");
  EXPECT_EQ(DelimiterName(';'), ";");
}

TEST(LoadFile, ReadsASemicolonFileUnderACsvName) {
  const Table t = LoadBytes("Name;Betrag;Datum\r\nM\xc3\xbcller;1,50;01.02.2024\r\n", "t.csv");
  EXPECT_EQ(t.Delimiter, ';');
  EXPECT_EQ(TitlesOf(t), (std::vector<std::string>{"Name", "Betrag", "Datum"}));
  ASSERT_EQ(t.RowCount, 1);
  // The amount stays the text "1,50" in its cell; reading the file does not rewrite it.
  EXPECT_EQ(CellsOf(t), (Rows{{"M\xc3\xbcller", "1,50", "01.02.2024"}}));
}

TEST(LoadFile, TakesTheDelimiterItIsGiven) {
  Table t;
  testing::TempFolder folder;
  t.FileName = folder.File("t.csv");
  testing::WriteBytes(t.FileName, "a;b,c\r\n1;2,3\r\n");
  ASSERT_TRUE(LoadFile(t, nullptr, ',').ok);
  EXPECT_EQ(t.Delimiter, ',');
  EXPECT_EQ(TitlesOf(t), (std::vector<std::string>{"a;b", "c"}));
}

TEST(FileDelimiters, EntriesNameTheirFileAndTheLastChoiceComesFirst) {
  struct Case {
    const char* entry;
    std::optional<char> forFile;  // for "/d/t.csv"
  };
  // In "||/d/t.csv" the first bar is the delimiter and the second the separator. An unknown
  // delimiter, a lower-case "tab" or a missing separator gives no choice at all.
  const Case cases[] = {
      {";|/d/t.csv", ';'},
      {"TAB|/d/t.csv", '\t'},
      {"||/d/t.csv", '|'},
      {",|/d/t.csv", ','},
      {";|/d/other.csv", {}},
      {"x|/d/t.csv", {}},
      {";/d/t.csv", {}},
      {";|", {}},
      {"", {}},
      {"tab|/d/t.csv", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(DelimiterOfEntry(c.entry, "/d/t.csv"), c.forFile);
  }
  for (const char d : kChoosableDelimiters) {
    // The path holds a "|" itself, so an entry cannot be split at its last bar.
    EXPECT_EQ(DelimiterOfEntry(FileDelimiterEntry(d, "/a|b.csv"), "/a|b.csv"), d);
  }

  FileDelimiterList list;
  // Eleven files, /f0 to /f10, go into a list that keeps ten: the oldest falls out.
  for (int i = 0; i < 11; ++i) RememberDelimiter(list, "/f" + std::to_string(i), ';');
  EXPECT_EQ(RememberedDelimiter(list, "/f0"), std::nullopt);  // dropped out
  EXPECT_EQ(RememberedDelimiter(list, "/f1"), ';');
  RememberDelimiter(list, "/f5", '\t');
  EXPECT_EQ(list[0], "TAB|/f5");
  EXPECT_EQ(list[1], ";|/f10");
  EXPECT_EQ(RememberedDelimiter(list, "/f5"), '\t');
  EXPECT_EQ(std::count_if(list.begin(), list.end(),
                          [](const std::string& e) { return e.ends_with("|/f5"); }),
            1);
  // The second choice for /f5 took the place of its first. Had it been added as well, /f1, by then
  // the oldest, would have been pushed out.
  EXPECT_EQ(RememberedDelimiter(list, "/f1"), ';');
}

}  // namespace
}  // namespace table
