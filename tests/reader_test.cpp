#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "core/delimiter.h"
#include "core/messages.h"
#include "core/table.h"
#include "test_support.h"

namespace table {
namespace {

using testing::CellsOf;
using testing::LoadBytes;
using testing::Rows;
using testing::TitlesOf;

struct Case {
  const char* name;
  const char* fileName;
  std::string bytes;
  std::vector<std::string> titles;
  Rows rows;
};

const std::string kLong(5000, 'x');

const Case kCases[] = {
    {"crlf", "t.csv", "a,b\r\n1,2\r\n3,4\r\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
    {"upper-case ending", "T.CSV", "a,b\r\n1,2\r\n3,4\r\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
    {"quoted delimiter", "t.csv", "a,b,c\r\n1,\"x,y\",3\r\n", {"a", "b", "c"}, {{"1", "x,y", "3"}}},
    {"doubled quotes", "t.csv", "a\r\n\"say \"\"hi\"\"\"\r\n", {"a"}, {{"say \"hi\""}}},
    {"quoted crlf leaves an empty row", "t.csv", "a,b\r\n\"a\r\nb\",2\r\n", {"a", "b"},
     {{"a\r\nb", "2"}, {"", ""}}},
    {"quoted lone lf becomes crlf", "t.csv", "a\r\n\"a\nb\"\r\n", {"a"}, {{"a\r\nb"}}},
    {"quoted lone cr becomes crlf", "t.csv", "a\r\n\"a\rb\"\r\n", {"a"}, {{"a\r\nb"}, {""}}},
    {"short record", "t.csv", "a,b,c\r\n1\r\n", {"a", "b", "c"}, {{"1", "", ""}}},
    {"quoted titles keep their quotes", "t.csv", "\"a\",\"b\"\r\n1,2\r\n", {"\"a\"", "\"b\""}, {{"1", "2"}}},
    {"last line without line end", "t.csv", "a,b\r\n1,2\r\n3,4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
    {"tsv keeps commas", "t.tsv", "a\tb\r\n1,5\t2\r\n", {"a", "b"}, {{"1,5", "2"}}},
    {"psv treats commas as text", "t.psv", "a|b\r\n1,5|\"x|y\"\r\n", {"a", "b"}, {{"1,5", "x|y"}}},
    {"empty line is a row of empty cells", "t.csv", "a,b\r\n1,2\r\n\r\n3,4\r\n", {"a", "b"},
     {{"1", "2"}, {"", ""}, {"3", "4"}}},
    {"stray quote opens a quoted run", "t.csv", "a,b\r\nx\"y,z\r\n1\",2\r\n", {"a", "b"},
     {{"xy,z\r\n1", "2"}, {"", ""}}},
    {"cr-only lines", "t.csv", "a,b\r1,2\r3,4\r", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
    // A LF-terminated file reads like its CR LF twin.
    {"lf file", "t.csv", "a,b\n1,2\n3,4\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
    {"lf file with quoted break", "t.csv", "a,b\n\"x\ny\",2\n", {"a", "b"}, {{"x\r\ny", "2"}, {"", ""}}},
    {"lf file with crlf line", "t.csv", "a\n1\r\n2\n", {"a"}, {{"1"}, {"2"}}},
    // In a CR LF file a LF outside quotes is an ordinary byte of its cell.
    {"stray lf in crlf file", "t.csv", "a,b\r\nx\ny,2\r\n", {"a", "b"}, {{"x\ny", "2"}}},
    // Nothing is dropped.
    {"long field kept whole", "t.csv", "a\r\n" + kLong + "\r\n", {"a"}, {{kLong}}},
    {"nul byte kept", "t.csv", std::string("a,b\r\nx\0y,2\r\n", 12), {"a", "b"},
     {{std::string("x\0y", 3), "2"}}},
    {"unterminated quote stored", "t.csv", "a,b\r\n1,\"abc", {"a", "b"}, {{"1", "abc"}}},
    {"unterminated quote over lines", "t.csv", "a,b\r\n1,\"abc\r\n2,3\r\n", {"a", "b"},
     {{"1", "abc\r\n2,3\r\n"}, {"", ""}}},
    {"more fields than titles", "t.csv", "a\r\n1,2,3\r\n4\r\n", {"a", "", ""},
     {{"1", "2", "3"}, {"4", "", ""}}},
    {"records after ctrl-z", "t.csv", "a\r\n1\r\n\x1a" "2\r\n3\r\n", {"a"}, {{"1"}, {"\x1a" "2"}, {"3"}}},
    {"ctrl-z at the end", "t.csv", "a\r\n1\r\n\x1a", {"a"}, {{"1"}, {"\x1a"}}},
    // Other endings take the delimiter the title line shows most.
    {"sniffed pipe", "t.txt", "a|b|c,d\r\n1|2|3,4\r\n", {"a", "b", "c,d"}, {{"1", "2", "3,4"}}},
    {"sniffed tab", "data", "a\tb\r\n1\t2\r\n", {"a", "b"}, {{"1", "2"}}},
    {"no delimiter means comma", "t.dat", "ab\r\n1,2\r\n", {"ab", ""}, {{"1", "2"}}},
    // The empty table.
    {"empty file", "t.csv", "", {""}, {{"File Empty"}}},
    {"title line only", "t.csv", "a,b\r\n", {""}, {{"File Empty"}}},
    {"title line without end", "t.csv", "a,b", {""}, {{"File Empty"}}},
    {"empty first line", "t.csv", "\r\n1,2\r\n3,4\r\n", {""}, {{"File Empty"}, {""}}},
};

TEST(LoadFile, ReadsFileBytesIntoTitlesAndRows) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Table t = LoadBytes(c.bytes, c.fileName);
    ASSERT_EQ(t.RowCount, static_cast<int32_t>(c.rows.size()));
    EXPECT_EQ(t.ColCount, static_cast<int32_t>(c.titles.size()));
    EXPECT_EQ(TitlesOf(t), c.titles);
    EXPECT_EQ(CellsOf(t), c.rows);
    EXPECT_EQ(t.Dirty, 0);
    EXPECT_TRUE(t.FileStamp.exists);
  }
}

TEST(LoadFile, CodePageIsUtf8OnlyForValidUtf8) {
  struct CodeCase {
    std::string bytes;
    AnsiCodePage page;
  };
  const CodeCase cases[] = {
      {"a\r\nplain\r\n", AnsiCodePage::Utf8},
      {"a\r\ncaf\xC3\xA9\r\n", AnsiCodePage::Utf8},
      {"a\r\ncaf\xE9\r\n", AnsiCodePage::Windows1252},
      {"a\r\n\xC3\r\n", AnsiCodePage::Windows1252},          // cut sequence
      {"a\r\n\xC0\xAF\r\n", AnsiCodePage::Windows1252},      // overlong
      {"a\r\n\xED\xA0\x80\r\n", AnsiCodePage::Windows1252},  // surrogate
      {"\xE9t\xE9\r\nx\r\n", AnsiCodePage::Windows1252},     // in the title line
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(LoadBytes(c.bytes).CodePage, c.page);
  }
}

TEST(LoadFile, UnreadableFilesGiveTheEmptyTableAndAReason) {
  testing::TempFolder folder;
  mkdir(folder.File("folder.csv").c_str(), 0755);
  for (const std::string& path : {folder.File("missing.csv"), folder.File("folder.csv"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    Table t;
    t.FileName = path;
    t.Dirty = 1;
    const FileResult result = LoadFile(t);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    ASSERT_EQ(t.RowCount, 1);
    EXPECT_EQ(t.ColCount, 1);
    EXPECT_EQ(t.D.Cell(1, 1), messages::kFileEmpty);
    EXPECT_EQ(t.DX.size(), 2u);
    EXPECT_EQ(t.Dirty, 0);
  }
}

TEST(LoadFile, BinaryBytesLoadWithoutLoss) {
  std::string bytes = "a,b\r\n";
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(random() & 0xFF);
  const Table t = LoadBytes(bytes);
  EXPECT_GE(t.RowCount, 1);
  EXPECT_EQ(t.CodePage, AnsiCodePage::Windows1252);
  // Every byte that is not syntax is somewhere in a cell.
  size_t cellBytes = 0;
  for (const auto& row : CellsOf(t)) {
    for (const auto& cell : row) cellBytes += cell.size();
  }
  EXPECT_GT(cellBytes, 15000u);
}

TEST(LoadFile, FieldsLongerThanAShortHandleStayWhole) {
  const std::string huge(9 << 20, 'h');
  const Table t = LoadBytes("a,b\r\n1,\"" + huge + "\"\r\n" + huge + ",2\r\n");
  ASSERT_EQ(t.RowCount, 2);
  EXPECT_EQ(t.D.Cell(2, 1), huge);
  EXPECT_EQ(t.D.Cell(1, 2), huge);
  EXPECT_EQ(t.D.Cell(2, 2), "2");
}

// The rules, one byte at a time, with nothing shared with the reader: the reference the
// parallel reader is checked against.
struct Reference {
  std::vector<std::string> titles;
  Rows rows;
};

Reference ReferenceParse(const std::string& bytes, char d) {
  Reference ref;
  const size_t firstEnd = bytes.find_first_of("\r\n");
  const bool lf = bytes[firstEnd] == '\n';
  const std::string title = bytes.substr(0, firstEnd);
  for (size_t start = 0;;) {
    const size_t at = title.find(d, start);
    ref.titles.push_back(title.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  size_t pos = firstEnd + 1;
  if (!lf && pos < bytes.size() && bytes[pos] == '\n') ++pos;

  int64_t lines = 1;
  for (size_t i = pos; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    if (bytes[i] == '\r' || (lf && bytes[i] == '\n' && bytes[i - 1] != '\r')) ++lines;
  }
  const size_t stop = std::min(bytes.size(), bytes.find('\x1a', pos));
  if (stop > pos && bytes[stop - 1] != '\r' && !(bytes[stop - 1] == '\n' && (lf || bytes[stop - 2] == '\r'))) ++lines;

  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  size_t recordStart = pos;
  for (size_t i = pos; i < bytes.size(); ++i) {
    const char b = bytes[i];
    const bool next = i + 1 < bytes.size();
    if (b == '"') {
      if (quoted && next && bytes[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (quoted && (b == '\r' || b == '\n')) {
      field += "\r\n";
      if (b == '\r' && next && bytes[i + 1] == '\n') ++i;
    } else if (!quoted && (b == '\r' || (b == '\n' && lf))) {
      record.push_back(field);
      field.clear();
      ref.rows.push_back(record);
      record.clear();
      if (b == '\r' && next && bytes[i + 1] == '\n') ++i;
      recordStart = i + 1;
    } else if (!quoted && b == d) {
      record.push_back(field);
      field.clear();
    } else {
      field += b;
    }
  }
  if (recordStart < bytes.size()) {
    record.push_back(field);
    ref.rows.push_back(record);
  }
  size_t width = ref.titles.size();
  for (const auto& row : ref.rows) width = std::max(width, row.size());
  ref.titles.resize(width);
  while (static_cast<int64_t>(ref.rows.size()) < lines - 1) ref.rows.emplace_back();
  for (auto& row : ref.rows) row.resize(width);
  return ref;
}

std::string RandomTable(std::mt19937& random, size_t bytes, const char* lineEnd, char d) {
  const std::string pieces[] = {"plain", "", "12.5", "\"x,y\"", "\"two\r\nlines\"", "\"lone\nlf\"",
                                "\"say \"\"hi\"\"\"", "caf\xC3\xA9", "a|b", "\"\"", "tab\there",
                                "\"lone\rcr\"", std::string(1, d)};
  std::string out = std::string("one") + d + "two" + d + "three" + lineEnd;
  while (out.size() < bytes) {
    const int fields = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < fields; ++f) {
      if (f > 0) out += d;
      out += pieces[random() % std::size(pieces)];
    }
    // Now and then a stray quote, a line with a lone CR, or a stray LF.
    const unsigned roll = random() % 2000;
    if (roll == 0) out += '"';
    out += roll == 1 ? "\r" : roll == 2 ? "\n" : lineEnd;
  }
  return out;
}

// Large inputs are split among threads; every split must give what one pass gives.
TEST(LoadFile, ParallelReadMatchesTheOnePassReference) {
  struct Variant {
    const char* name;
    const char* lineEnd;
    const char* fileName;
    char d;
  };
  const Variant variants[] = {{"crlf csv", "\r\n", "big.csv", ','},
                              {"lf csv", "\n", "big.csv", ','},
                              {"cr psv", "\r", "big.psv", '|'},
                              {"crlf tsv", "\r\n", "big.tsv", '\t'}};
  std::mt19937 random(2024);
  SetChunkBytesForTesting(16 << 10);
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const std::string bytes = RandomTable(random, 1 << 20, v.lineEnd, v.d);
    const Reference ref = ReferenceParse(bytes, v.d);
    const Table t = LoadBytes(bytes, v.fileName);
    ASSERT_EQ(t.RowCount, static_cast<int32_t>(ref.rows.size()));
    ASSERT_EQ(TitlesOf(t), ref.titles);
    const Rows rows = CellsOf(t);
    for (size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r], ref.rows[r]) << "row " << r + 1;
    }
  }
  SetChunkBytesForTesting(0);
}

TEST(DelimiterForFileName, UsesTheLastThreeCharactersLowerCased) {
  EXPECT_EQ(DelimiterForFileName("/x/t.csv"), ',');
  EXPECT_EQ(DelimiterForFileName("T.PsV"), '|');
  EXPECT_EQ(DelimiterForFileName("datatsv"), '\t');
  EXPECT_EQ(DelimiterForFileName("t.txt"), std::nullopt);
  EXPECT_EQ(DelimiterForFileName("sv"), std::nullopt);
}

}  // namespace
}  // namespace table
