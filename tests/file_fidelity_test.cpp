// Files written by other programs read as their writers meant them, and come back from an
// untouched load and save as the same bytes; a save rewrites only the records that changed.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/table.h"
#include "random_table_edits.h"
#include "test_support.h"

namespace table {
namespace {

using testing::LoadBytes;
using testing::Rows;

struct Writer {
  const char* name;
  const char* fileName;
  std::string bytes;
  std::vector<std::string> titles;
  Rows rows;  // a line break inside a cell reads as CR LF
};

// The bytes as each writer writes this table (Python's csv module in its three dialects, each
// with minimal and with full quoting; pandas' to_csv with its index; R's write.csv; Miller).
const Writer kWriters[] = {
    {"python excel",
     "t.csv",
     "id,\"Last, First\",\"say \"\"hi\"\"\",notes\r\n1,\"Smith, Jo\",\"\"\"q\"\"\",\"line "
     "one\r\nline two\"\r\n2,,x,tab\there\r\n3,\xC3\x9Cn,\xCE\xB4\xCE\xAD,end\r\n",
     {"id", "Last, First", "say \"hi\"", "notes"},
     {{"1", "Smith, Jo", "\"q\"", "line one\r\nline two"},
      {"2", "", "x", "tab\there"},
      {"3", "\xC3\x9Cn", "\xCE\xB4\xCE\xAD", "end"}}},
    {"python excel, quote all",
     "t.csv",
     "\"id\",\"Last, First\",\"notes\"\r\n\"1\",\"Smith, Jo\",\"line one\r\nline two\"\r\n\"2\","
     "\"\",\"\"\"q\"\"\"\r\n",
     {"id", "Last, First", "notes"},
     {{"1", "Smith, Jo", "line one\r\nline two"}, {"2", "", "\"q\""}}},
    {"python excel-tab",
     "t.tsv",
     "id\tLast, First\t\"say \"\"hi\"\"\"\r\n1\tSmith, Jo\t\"tab\there\"\r\n2\t\t\"a\r\nb\"\r\n",
     {"id", "Last, First", "say \"hi\""},
     {{"1", "Smith, Jo", "tab\there"}, {"2", "", "a\r\nb"}}},
    {"python excel-tab, quote all",
     "t.tsv",
     "\"id\"\t\"name\"\r\n\"1\"\t\"\"\r\n\"2\"\t\"x\ty\"\r\n",
     {"id", "name"},
     {{"1", ""}, {"2", "x\ty"}}},
    {"python unix",
     "t.csv",
     "\"id\",\"Last, First\",\"notes\"\n\"1\",\"Smith, Jo\",\"line one\nline two\"\n\"2\",\"\","
     "\"\"\"q\"\"\"\n",
     {"id", "Last, First", "notes"},
     {{"1", "Smith, Jo", "line one\r\nline two"}, {"2", "", "\"q\""}}},
    {"python unix, minimal quoting",
     "t.csv",
     "id,\"Last, First\"\n1,\"a\nb\"\n2,x\n",
     {"id", "Last, First"},
     {{"1", "a\r\nb"}, {"2", "x"}}},
    {"pandas",
     "t.csv",
     ",name,score\n0,\"Smith, Jo\",1.5\n1,\"say \"\"hi\"\"\",\n2,\"two\nlines\",3\n",
     {"", "name", "score"},
     {{"0", "Smith, Jo", "1.5"}, {"1", "say \"hi\"", ""}, {"2", "two\r\nlines", "3"}}},
    {"R write.csv",
     "t.csv",
     "\"\",\"y\",\"trt\",\"base\"\n\"1\",5,\"A\",11\n\"2\",3,\"B, C\",8\n",
     {"", "y", "trt", "base"},
     {{"1", "5", "A", "11"}, {"2", "3", "B, C", "8"}}},
    {"miller",
     "t.csv",
     "id,name,quote\n1,\"Smith, Jo\",\"say \"\"hi\"\"\"\n2,,\"a\nb\"\n",
     {"id", "name", "quote"},
     {{"1", "Smith, Jo", "say \"hi\""}, {"2", "", "a\r\nb"}}},
    {"miller, quote all",
     "t.csv",
     "\"id\",\"name\"\n\"1\",\"Smith, Jo\"\n\"2\",\"\"\n",
     {"id", "name"},
     {{"1", "Smith, Jo"}, {"2", ""}}},
};

char DelimiterOf(const Table& t) { return t.Delimiter; }

TEST(FileFidelity, TablesOfOtherWritersReadAsWrittenAndComeBackAsTheSameBytes) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    Table t = LoadBytes(w.bytes, w.fileName);
    EXPECT_EQ(testing::TitlesOf(t), w.titles);
    EXPECT_EQ(testing::CellsOf(t), w.rows);
    EXPECT_EQ(FormatTable(t, DelimiterOf(t)), w.bytes);

    // One cell changed: only its record's line is written anew.
    const std::string_view title = t.TitleLineAsRead;
    const std::string first(t.D.RecordBytes(1));
    const std::string rest = w.bytes.substr(title.size() + first.size());
    ASSERT_TRUE(t.D.SetCell(1, 1, "new"));
    const std::string written = FormatTable(t, DelimiterOf(t));
    EXPECT_TRUE(written.starts_with(title));
    EXPECT_TRUE(written.ends_with(rest));
    const Table back = LoadBytes(written, w.fileName);
    EXPECT_EQ(testing::CellsOf(back)[0][0], "new");
  }
}

TEST(FileFidelity, UntouchedFilesComeBackByteForByte) {
  const char* const kFiles[] = {
      "a,b\r\n1,2",                        // no last line end
      "a,b\n\"1\",\"x\r\ny\"\n",           // CR LF inside a cell of a LF file
      "a,b\r\n\"1\",\"x\ny\"\r\n",         // LF inside a cell of a CR LF file
      "a\r1\r2\r",                         // lone CR line ends
      "a,b\r\n1,2\n3,4\r5,6\r\n",          // mixed line ends
      "a,b\r\n1,2,3\r\n4\r\n",             // ragged records
      "\"a\"\"\",b\r\n\"\",\"\"\r\n\r\n",  // quoted empties and an empty line
      "a,b\r\n1,\"open",                   // a quote that never closes
      "a\xE9,b\r\ncaf\xE9,\"x,y\"\r\n",    // Windows-1252
      "\xEF\xBB\xBF\"a\",b\r\n1,2\r\n",    // byte-order mark
      "a,b\r\nx\"y,\"z\"w\r\n",            // quotes inside unquoted fields
  };
  for (const char* bytes : kFiles) {
    SCOPED_TRACE(bytes);
    const Table t = LoadBytes(bytes);
    EXPECT_EQ(FormatTable(t, ','), bytes);
  }
}

// Records moved away from the end of the file, or next to a line that would join their line
// end, still read back as the same rows.
TEST(FileFidelity, MovedRecordsKeepTheirLinesApart) {
  struct Case {
    const char* bytes;
    const char* written;  // after the first two rows change places
  };
  const Case cases[] = {
      {"a\n1\n2", "a\n2\n1\n"},
      {"t\n\nx\r", "t\nx\r\n\n"},
      {"t\r\n\r\nx\r", "t\r\nx\r\r\n"},
      {"a\r\n1\r\n\"x,y", "a\r\n\"x,y\"\r\n1\r\n"},
      {"a\r\n1\r\n\"x\r\n", "a\r\n\"x\n\"\r\n1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Table t = LoadBytes(c.bytes);
    const Rows before = testing::CellsOf(t);
    t.D.SwapRows(1, 2);
    const std::string written = FormatTable(t, ',');
    EXPECT_EQ(written, c.written);
    const Rows back = testing::CellsOf(LoadBytes(written));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], before[1]);
    EXPECT_EQ(back[1], before[0]);
  }
}

// Each row's record moves with the row and is forgotten when a cell of the row is set or the
// columns change.
TEST(FileFidelity, RecordsMoveWithTheirRowsAndGoWhenTheyChange) {
  Table t = LoadBytes("t,u\r\na\r\nb\r\nc\r\nd\r\n");
  const auto records = [&t] {
    std::vector<std::string> all;
    for (int32_t r = 1; r <= t.D.Rows(); ++r) all.emplace_back(t.D.RecordBytes(r));
    return all;
  };
  ASSERT_TRUE(t.D.InsertRows(2, 1));
  t.D.SwapRows(1, 3);
  t.D.DeleteRows({4});
  EXPECT_EQ(records(), (std::vector<std::string>{"b\r\n", "", "a\r\n", "d\r\n"}));
  ASSERT_TRUE(t.D.ReorderRows({0, 4, 3, 2, 1}));
  EXPECT_EQ(records(), (std::vector<std::string>{"d\r\n", "a\r\n", "", "b\r\n"}));
  t.D.SetHandle(2, 2, t.D.Handle(2, 2));
  EXPECT_EQ(records(), (std::vector<std::string>{"d\r\n", "", "", "b\r\n"}));
  ASSERT_TRUE(t.D.InsertColumns(3, 1));
  EXPECT_EQ(records(), (std::vector<std::string>{"", "", "", ""}));
}

// A title line whose quote never closes is written from its titles, so that the row under it
// stays a row.
TEST(FileFidelity, AnOpenQuoteInATitleLineAloneDoesNotTakeTheRowIn) {
  for (const char* bytes : {"a\"b,c", "\"foo\"bar\"\r\n"}) {
    SCOPED_TRACE(bytes);
    const Table t = LoadBytes(bytes);
    ASSERT_EQ(t.RowCount, 1);
    const Table back = LoadBytes(FormatTable(t, ','));
    EXPECT_EQ(testing::TitlesOf(back), testing::TitlesOf(t));
    EXPECT_EQ(back.RowCount, 1);
  }
}

// Line breaks in a cell read back as CR LF.
std::vector<std::string> AsRead(std::vector<std::string> cells, size_t width) {
  cells.resize(width);
  for (std::string& cell : cells) {
    std::string normal;
    for (size_t i = 0; i < cell.size(); ++i) {
      if (cell[i] == '\r' || cell[i] == '\n') {
        normal += "\r\n";
        if (cell[i] == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
      } else {
        normal += cell[i];
      }
    }
    cell = normal;
  }
  return cells;
}

// Whatever the commands did, the file written reads back as the table in memory: a record
// that changed is never given back as it was read.
TEST(FileFidelity, RandomEditsAreAlwaysWritten) {
  const std::string start =
      "id,\"Last, First\",n\r\n1,\"Smith, Jo\",\"x\r\ny\"\n\"2\",\"\",\"say \"\"hi\"\"\"\r3,c,d\r\n"
      "\r\n4,\xE9,\"\"\r\n5,e,f";
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    Table t = LoadBytes(start);
    testing::RandomTableEdits edits(seed);
    for (int step = 0; step < 12; ++step) {
      ASSERT_TRUE(edits.Edit(t));
      const Table back = LoadBytes(FormatTable(t, ','));
      ASSERT_EQ(back.RowCount, t.RowCount) << "after edit " << step;
      const size_t width = static_cast<size_t>(std::max(t.ColCount, back.ColCount));
      EXPECT_EQ(AsRead(testing::TitlesOf(back), width), AsRead(testing::TitlesOf(t), width));
      for (int32_t r = 1; r <= t.RowCount; ++r) {
        std::vector<std::string> mine, read;
        for (int32_t c = 1; c <= t.ColCount; ++c) mine.emplace_back(t.D.Cell(c, r));
        for (int32_t c = 1; c <= back.ColCount; ++c) read.emplace_back(back.D.Cell(c, r));
        ASSERT_EQ(AsRead(read, width), AsRead(mine, width)) << "row " << r << ", edit " << step;
      }
    }
  }
}

}  // namespace
}  // namespace table
