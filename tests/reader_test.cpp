#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/delimiter.h"
#include "core/file_bytes.h"
#include "core/load_estimate.h"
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
    // One row per record: a line break inside quotes adds none.
    {"quoted crlf adds no row", "t.csv", "a,b\r\n\"a\r\nb\",2\r\n", {"a", "b"}, {{"a\r\nb", "2"}}},
    {"quoted lone lf becomes crlf", "t.csv", "a\r\n\"a\nb\"\r\n", {"a"}, {{"a\r\nb"}}},
    {"quoted lone cr becomes crlf", "t.csv", "a\r\n\"a\rb\"\r\n", {"a"}, {{"a\r\nb"}}},
    {"quoted breaks then a record",
     "t.csv",
     "a,b\r\n\"1\r\n2\r\n3\",x\r\ny,z\r\n",
     {"a", "b"},
     {{"1\r\n2\r\n3", "x"}, {"y", "z"}}},
    {"short record", "t.csv", "a,b,c\r\n1\r\n", {"a", "b", "c"}, {{"1", "", ""}}},
    // The title line is read as records are.
    {"quoted titles", "t.csv", "\"a\",\"b\"\r\n1,2\r\n", {"a", "b"}, {{"1", "2"}}},
    {"quoted delimiter inside a title",
     "t.csv",
     "\"\",\"Last, First\",\"say \"\"hi\"\"\"\r\n1,2,3\r\n",
     {"", "Last, First", "say \"hi\""},
     {{"1", "2", "3"}}},
    {"line break inside a quoted title",
     "t.csv",
     "\"a\nb\",c\n1,2\n",
     {"a\r\nb", "c"},
     {{"1", "2"}}},
    {"byte-order mark before a quoted title",
     "t.csv",
     "\xEF\xBB\xBF\"a\",b\r\n1,2\r\n",
     {"\xEF\xBB\xBF"
      "a",
      "b"},
     {{"1", "2"}}},
    {"last line without line end",
     "t.csv",
     "a,b\r\n1,2\r\n3,4",
     {"a", "b"},
     {{"1", "2"}, {"3", "4"}}},
    {"tsv keeps commas", "t.tsv", "a\tb\r\n1,5\t2\r\n", {"a", "b"}, {{"1,5", "2"}}},
    {"psv treats commas as text", "t.psv", "a|b\r\n1,5|\"x|y\"\r\n", {"a", "b"}, {{"1,5", "x|y"}}},
    {"empty line is a row of empty cells",
     "t.csv",
     "a,b\r\n1,2\r\n\r\n3,4\r\n",
     {"a", "b"},
     {{"1", "2"}, {"", ""}, {"3", "4"}}},
    {"empty lines at the end are rows", "t.csv", "a\r\n1\r\n\r\n\n", {"a"}, {{"1"}, {""}, {""}}},
    {"stray quote opens a quoted run",
     "t.csv",
     "a,b\r\nx\"y,z\r\n1\",2\r\n",
     {"a", "b"},
     {{"xy,z\r\n1", "2"}}},
    {"cr-only lines", "t.csv", "a,b\r1,2\r3,4\r", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
    // Outside quotes a LF ends a record in every file, like CR and CR LF.
    {"lf file", "t.csv", "a,b\n1,2\n3,4\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
    {"lf file with quoted break", "t.csv", "a,b\n\"x\ny\",2\n", {"a", "b"}, {{"x\r\ny", "2"}}},
    {"lf file with crlf line", "t.csv", "a\n1\r\n2\n", {"a"}, {{"1"}, {"2"}}},
    {"crlf titles over lf data",
     "t.csv",
     "a,b\r\n1,2\n3,4\n5,6\n",
     {"a", "b"},
     {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
    {"lf inside a crlf record", "t.csv", "a,b\r\nx\ny,2\r\n", {"a", "b"}, {{"x", ""}, {"y", "2"}}},
    {"lf cr is two line ends", "t.csv", "a\r\n1\n\r2\r\n", {"a"}, {{"1"}, {""}, {"2"}}},
    // Nothing is dropped.
    {"long field kept whole", "t.csv", "a\r\n" + kLong + "\r\n", {"a"}, {{kLong}}},
    {"nul byte kept",
     "t.csv",
     std::string("a,b\r\nx\0y,2\r\n", 12),
     {"a", "b"},
     {{std::string("x\0y", 3), "2"}}},
    {"unterminated quote stored", "t.csv", "a,b\r\n1,\"abc", {"a", "b"}, {{"1", "abc"}}},
    {"unterminated quote over lines",
     "t.csv",
     "a,b\r\n1,\"abc\r\n2,3\r\n",
     {"a", "b"},
     {{"1", "abc\r\n2,3\r\n"}}},
    {"more fields than titles",
     "t.csv",
     "a\r\n1,2,3\r\n4\r\n",
     {"a", "", ""},
     {{"1", "2", "3"}, {"4", "", ""}}},
    {"records after ctrl-z",
     "t.csv",
     "a\r\n1\r\n\x1a"
     "2\r\n3\r\n",
     {"a"},
     {{"1"},
      {"\x1a"
       "2"},
      {"3"}}},
    {"ctrl-z at the end", "t.csv", "a\r\n1\r\n\x1a", {"a"}, {{"1"}, {"\x1a"}}},
    // Other endings take the delimiter the title line shows most.
    {"sniffed pipe", "t.txt", "a|b|c,d\r\n1|2|3,4\r\n", {"a", "b", "c,d"}, {{"1", "2", "3,4"}}},
    {"sniffed tab", "data", "a\tb\r\n1\t2\r\n", {"a", "b"}, {{"1", "2"}}},
    {"no delimiter means comma", "t.dat", "ab\r\n1,2\r\n", {"ab", ""}, {{"1", "2"}}},
    // A title line alone is a table with no data yet: its titles over one empty row.
    {"title line only", "t.csv", "a,b\r\n", {"a", "b"}, {{"", ""}}},
    {"title line without end", "t.csv", "a,b", {"a", "b"}, {{"", ""}}},
    // An empty first line is one empty title; the records under it are kept.
    {"empty first line", "t.csv", "\r\n1,2\r\n3,4\r\n", {"", ""}, {{"1", "2"}, {"3", "4"}}},
    {"empty first line, lf", "t.csv", "\nx\n", {""}, {{"x"}}},
    // No bytes, or nothing but line ends: the empty table.
    {"empty file", "t.csv", "", {""}, {{messages::kFileEmpty}}},
    {"one line end", "t.csv", "\r\n", {""}, {{messages::kFileEmpty}}},
    {"only line ends", "t.csv", "\r\n\r\n\n", {""}, {{messages::kFileEmpty}, {""}}},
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
  // A named pipe would block an open for reading until a writer came.
  ASSERT_EQ(mkfifo(folder.File("pipe.csv").c_str(), 0644), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder.File("socket.csv");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::pair<std::string, const char*> files[] = {{folder.File("missing.csv"), "No such file"},
                                                       {folder.File("folder.csv"), "is a folder"},
                                                       {folder.File("pipe.csv"), "is a named pipe"},
                                                       {socketPath, "is a socket"},
                                                       {"/dev/null", "is a character device"}};
  for (const auto& [path, reason] : files) {
    SCOPED_TRACE(path);
    Table t;
    t.FileName = path;
    t.Dirty = 1;
    const FileResult result = LoadFile(t);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(reason), std::string::npos) << result.error;
    ASSERT_EQ(t.RowCount, 1);
    EXPECT_EQ(t.ColCount, 1);
    EXPECT_EQ(t.D.Cell(1, 1), messages::kFileEmpty);
    EXPECT_EQ(t.DX.size(), 2u);
    EXPECT_EQ(t.Dirty, 0);
  }
  close(sock);
}

// A file rewritten in place while it is read is read again; one that keeps changing fails
// instead of giving a table cut anywhere.
TEST(LoadFile, FileChangedWhileReadIsReadAgain) {
  testing::TempFolder folder;
  const std::string path = folder.File("t.csv");
  struct Case {
    const char* name;
    int changes;  // how many reads the file changes under
    bool ok;
  };
  for (const Case& c :
       {Case{"once", 1, true}, Case{"three times", 3, true}, Case{"always", 1000, false}}) {
    SCOPED_TRACE(c.name);
    testing::WriteBytes(path, "a,b\r\n1,2\r\n");
    int reads = 0;
    SetReadHookForTesting([&] {
      if (++reads > c.changes) return;
      // Same inode, new length: what an editor that writes in place does.
      std::FILE* f = std::fopen(path.c_str(), "ab");
      std::fputs("3,4\r\n", f);
      std::fclose(f);
    });
    Table t;
    t.FileName = path;
    const FileResult result = LoadFile(t);
    SetReadHookForTesting(nullptr);
    if (c.ok) {
      EXPECT_TRUE(result.ok) << result.error;
      EXPECT_EQ(reads, c.changes + 1);
      ASSERT_EQ(t.RowCount, c.changes + 1);
      EXPECT_EQ(t.D.Cell(2, t.RowCount), "4");
      EXPECT_EQ(t.FileStamp.size, static_cast<int64_t>(testing::ReadBytes(path).size()));
    } else {
      EXPECT_EQ(reads, 4);
      EXPECT_EQ(result.error, path + " changed while it was being read");
      EXPECT_EQ(t.D.Cell(1, 1), messages::kFileEmpty);
    }
  }
}

// Whatever happens to the file between its size being taken and its bytes being read, or
// between the read and the check after it, the table is the old file or the new one, whole.
TEST(LoadFile, AFileShrunkReplacedOrDeletedDuringTheLoadGivesTheOldOrTheNewTable) {
  const std::string old = "a,b\r\n1,2\r\n3,4\r\n5,6\r\n";
  enum Change { kShrunk, kEmptied, kReplaced, kDeleted };
  struct Case {
    const char* name;
    Change change;
    Rows rows;
  };
  const Case cases[] = {
      {"shrunk in place", kShrunk, {{"7", "8"}}},
      {"emptied in place", kEmptied, {{messages::kFileEmpty}}},
      {"replaced by a rename", kReplaced, {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
      {"deleted", kDeleted, {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
  };
  for (const bool beforeRead : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (beforeRead ? ", before the read" : ", after it"));
      testing::TempFolder folder;
      const std::string path = folder.File("t.csv");
      testing::WriteBytes(path, old);
      bool changed = false;
      const auto change = [&] {
        if (changed) return;
        changed = true;
        switch (c.change) {
          case kShrunk:
          case kEmptied: {
            std::FILE* f = std::fopen(path.c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(ftruncate(fileno(f), 0), 0);
            if (c.change == kShrunk) std::fputs("a,b\r\n7,8\r\n", f);
            std::fclose(f);
            break;
          }
          case kReplaced:
            testing::WriteBytes(folder.File("new.csv"), "x\r\n9\r\n");
            ASSERT_EQ(std::rename(folder.File("new.csv").c_str(), path.c_str()), 0);
            break;
          case kDeleted:
            ASSERT_EQ(unlink(path.c_str()), 0);
            break;
        }
      };
      if (beforeRead) {
        SetBeforeReadHookForTesting(change);
      } else {
        SetReadHookForTesting(change);
      }
      const testing::OnScopeExit restore([] {
        SetBeforeReadHookForTesting(nullptr);
        SetReadHookForTesting(nullptr);
      });
      Table t;
      t.FileName = path;
      const FileResult result = LoadFile(t);
      EXPECT_TRUE(result.ok) << result.error;
      EXPECT_TRUE(changed);
      EXPECT_EQ(CellsOf(t), c.rows);
    }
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

// A file whose shape asks for far more cells than it has fields: many titles over short
// lines, or one late line that widens every row.
struct Shape {
  const char* name;
  std::string bytes;
  int32_t rows;
  int32_t cols;
  const char* firstCell;  // column 1 of the first row
  const char* lastCell;   // column 1 of the last row
};

std::vector<Shape> HostileShapes() {
  std::string manyTitles = "a";
  for (int i = 0; i < 49999; ++i) manyTitles += ",b";
  std::string empties;
  for (int i = 0; i < 100000; ++i) empties += "\r\n";
  std::string lateWide = "a\r\n";
  for (int i = 0; i < 3000000; ++i) lateWide += "x\r\n";
  lateWide += std::string(2000, ',') + "\r\n";
  std::string shortLines;
  for (int i = 0; i < 1000; ++i) shortLines += (i ? ",t" : "t") + std::to_string(i);
  shortLines += "\r\n";
  for (int i = 0; i < 250000; ++i) shortLines += std::to_string(i % 10) + "\r\n";
  return {{"50,000 titles over empty lines", manyTitles + "\r\n" + empties + "x\r\n", 100001, 50000,
           "", "x"},
          {"a late line of 2,001 fields", lateWide, 3000001, 2001, "x", ""},
          {"1,000 titles over 250,000 short lines", shortLines, 250000, 1000, "0", "9"}};
}

// Rows with fewer fields than the table has columns must not cost every column's handle.
TEST(LoadFile, ShortRowsUnderManyColumnsLoadInLittleMemory) {
  for (const Shape& shape : HostileShapes()) {
    SCOPED_TRACE(shape.name);
    const Table t = LoadBytes(shape.bytes);
    ASSERT_EQ(t.RowCount, shape.rows);
    ASSERT_EQ(t.ColCount, shape.cols);
    // The handles, and where each row's record lies.
    EXPECT_LT(t.D.HandleBytes(),
              (size_t{64} << 20) + static_cast<size_t>(t.RowCount) * sizeof(uint64_t));
    EXPECT_EQ(t.D.Cell(1, 1), shape.firstCell);
    EXPECT_EQ(t.D.Cell(1, t.RowCount), shape.lastCell);
    EXPECT_EQ(t.D.Cell(t.ColCount, t.RowCount), "");
    EXPECT_EQ(t.D.Cell(2, 1), "");
  }
}

// Every allocation the reader makes can fail; each failure is a failed load that names the
// file and the memory it needs, and leaves the table as it was.
TEST(LoadFile, FailedAllocationLeavesTheTableAsItWas) {
  const std::vector<Shape> shapes = HostileShapes();
  const std::pair<const char*, std::string> files[] = {
      {"plain", "a,b\r\n1,2\r\n3,4\r\n"},
      {"more fields than titles", "a\r\n1,2,3\r\n\"q\"\"q\",x\r\n"},
      {"short rows", shapes[2].bytes},
      {"late wide line", shapes[1].bytes}};
  testing::TempFolder folder;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = folder.File("next.csv");
    testing::WriteBytes(path, bytes);
    int failures = 0;
    for (int64_t successes = 0;; ++successes) {
      Table t = testing::MakeTable({"old", "titles"}, {{"1", "2"}, {"3", "4"}});
      t.FileName = path;
      t.Dirty = 1;
      ByteBuffer::FailAllocationForTesting(successes);
      const FileResult result = LoadFile(t);
      const bool failed = !ByteBuffer::AllocationFailurePendingForTesting();
      ByteBuffer::FailAllocationForTesting(-1);
      if (!failed) {
        EXPECT_TRUE(result.ok) << result.error;
        break;
      }
      SCOPED_TRACE(successes);
      ++failures;
      ASSERT_FALSE(result.ok);
      EXPECT_EQ(
          result.error.rfind(
              std::string(messages::kNotEnoughMemoryToLoad) + " " + path + ": it needs about ", 0),
          0u)
          << result.error;
      EXPECT_EQ(result.error.substr(result.error.size() - 3), " MB") << result.error;
      ASSERT_EQ(t.RowCount, 2);
      EXPECT_EQ(TitlesOf(t), (std::vector<std::string>{"old", "titles"}));
      EXPECT_EQ(CellsOf(t), (Rows{{"1", "2"}, {"3", "4"}}));
      EXPECT_EQ(t.DX.size(), 3u);
      EXPECT_EQ(t.Dirty, 1);
    }
    EXPECT_GE(failures, 2);
  }
}

// Too big for this machine: refused before the cells are allocated, with what it needs.
TEST(LoadFile, TableLargerThanMemoryIsRefused) {
  std::string title = "a";
  for (int i = 0; i < 999; ++i) title += ",b";
  std::string bytes = title + "\r\n";
  for (int i = 0; i < 20000; ++i) bytes += title + "\r\n";
  Table t = testing::MakeTable({"old"}, {{"kept"}});
  testing::TempFolder folder;
  t.FileName = folder.File("big.csv");
  testing::WriteBytes(t.FileName, bytes);
  SetMemoryLimitForTesting(64 << 20);
  const FileResult result = LoadFile(t);
  SetMemoryLimitForTesting(0);
  EXPECT_FALSE(result.ok);
  // 1,000 x 20,000 handles of 8 bytes beside the file's own 40 MB.
  const std::string prefix =
      std::string(messages::kNotEnoughMemoryToLoad) + " " + t.FileName + ": it needs about ";
  ASSERT_EQ(result.error.rfind(prefix, 0), 0u) << result.error;
  const int megabytes = std::atoi(result.error.c_str() + prefix.size());
  EXPECT_GE(megabytes, 190);
  EXPECT_LE(megabytes, 200);
  EXPECT_EQ(CellsOf(t), (Rows{{"kept"}}));
}

// The need is weighed before a byte is read, and the message says what is free beside it.
TEST(LoadFile, ATableThatCannotFitIsRefusedBeforeItIsRead) {
  std::string bytes = "a,b,c,d\r\n";
  // 2 MB, 800,000 cells: with the handles, the row order and where each row's record lies, 11 MB.
  for (int i = 0; i < 200000; ++i) bytes += "1,2,3,4\r\n";
  testing::TempFolder folder;
  Table t = testing::MakeTable({"old"}, {{"kept"}});
  t.FileName = folder.File("cells.csv");
  testing::WriteBytes(t.FileName, bytes);
  int reads = 0;
  SetReadHookForTesting([&reads] { ++reads; });
  SetMemoryLimitForTesting(5 << 20);  // the bytes fit, their 6 MB of handles do not
  const testing::OnScopeExit restore([] {
    SetMemoryLimitForTesting(0);
    SetReadHookForTesting(nullptr);
  });
  const FileResult result = LoadFile(t);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(result.error, std::string(messages::kNotEnoughMemoryToLoad) + " " + t.FileName +
                              ": it needs about 11 MB, and about 5 MB is free");
  EXPECT_EQ(CellsOf(t), (Rows{{"kept"}}));
}

TEST(LoadFile, RowAndColumnLimitsAreNamed) {
  EXPECT_TRUE(CheckTableSize(2147483646, 2147483646).ok);
  const struct {
    int64_t rows, cols;
    const char* text;
  } cases[] = {
      {2147483647, 1, "it has 2,147,483,647 rows; a table holds at most 2,147,483,646"},
      {3000000000, 5, "it has 3,000,000,000 rows; a table holds at most 2,147,483,646"},
      {1, 2147483647, "it has 2,147,483,647 columns; a table holds at most 2,147,483,646"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ParseResult result = CheckTableSize(c.rows, c.cols);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(LoadErrorText(result, "/d/t.csv"),
              std::string(messages::kCannotRead) + " \"/d/t.csv\": " + c.text);
  }
}

// The estimate weighs what the load and a later save really take: besides the bytes and a
// handle a field, the largest cell is built once more while it is read and once more while
// it is written. A huge cell at the start of the file is measured to its end.
TEST(EstimatedLoadNeed, CountsTheLargestCellForTheLoadAndTheSave) {
  testing::TempFolder folder;
  const size_t cell = size_t{8} << 20;
  std::string smallFields = "a,b\r\n";
  while (smallFields.size() < cell) smallFields += "12345678,abcdefgh\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    double least;  // the estimate over the file's size, at least and at most
    double most;
  };
  const Case cases[] = {
      {"small fields", smallFields, 1.0, 2.5},
      {"one huge quoted cell with line breaks and quotes",
       "a\r\n\"" + std::string(cell / 2, 'q') + "\"\"\n" + std::string(cell / 2, 'q') + "\"\r\n",
       2.9, 3.3},
      {"one huge plain cell", "a,b\r\n" + std::string(cell, 'p') + ",1\r\n", 2.9, 3.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("t.csv");
    testing::WriteBytes(path, c.bytes);
    const double ratio = static_cast<double>(EstimatedLoadNeed(path, c.bytes.size(), ',')) /
                         static_cast<double>(c.bytes.size());
    EXPECT_GE(ratio, c.least);
    EXPECT_LE(ratio, c.most);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Under an address-space limit the reader's own strings and lists fail to grow; that, too,
// is a failed load, never an abort.
TEST(LoadFileDeathTest, AllocationFailureInsideTheParserIsAFailedLoad) {
  testing::TempFolder folder;
  const std::string path = folder.File("long.csv");
  const size_t field = size_t{64} << 20;
  testing::WriteBytes(path, "a\r\n\"" + std::string(field, 'q') + "\"\r\n");
  EXPECT_EXIT(
      {
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = testing::AddressSpaceBytes() + field + field / 2;
        setrlimit(RLIMIT_AS, &limit);
        Table t;
        t.FileName = path;
        const FileResult result = LoadFile(t);
        std::fprintf(stderr, "%s\n", result.error.c_str());
        std::_Exit(!result.ok && result.error.rfind(messages::kNotEnoughMemoryToLoad, 0) == 0 ? 0
                                                                                              : 1);
      },
      ::testing::ExitedWithCode(0), messages::kNotEnoughMemoryToLoad);
}

// Under an address-space limit (ulimit -v) that leaves room for the file's bytes but not for
// its cells, the load is refused up front with both figures, and the old table stays.
TEST(LoadFileDeathTest, AnAddressSpaceLimitIsWeighedBeforeTheLoad) {
  testing::TempFolder folder;
  const std::string path = folder.File("cells.csv");
  std::string bytes = "a,b,c,d,e,f,g,h\r\n";
  while (bytes.size() < (size_t{16} << 20)) bytes += "1,2,3,4,5,6,7,8\r\n";  // 64 MB of handles
  testing::WriteBytes(path, bytes);
  EXPECT_EXIT(
      {
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = testing::AddressSpaceBytes() + (size_t{48} << 20);
        setrlimit(RLIMIT_AS, &limit);
        Table t = testing::MakeTable({"old"}, {{"kept"}});
        t.FileName = path;
        const FileResult result = LoadFile(t);
        std::fprintf(stderr, "%s\n", result.error.c_str());
        const bool refused =
            !result.ok && result.error.find(messages::kIsFree) != std::string::npos;
        std::_Exit(refused && t.D.Cell(1, 1) == "kept" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "it needs about 8[0-9] MB, and about 4[0-9] MB is free");
}
#endif

// The rules, one byte at a time, with nothing shared with the reader: the reference the
// parallel reader is checked against. Rows keep the fields their records have; the cells
// after them are empty.
struct Reference {
  std::vector<std::string> titles;
  Rows rows;
};

Reference ReferenceParse(const std::string& bytes, char d) {
  Reference ref;
  const size_t firstEnd = bytes.find_first_of("\r\n");
  const std::string title = bytes.substr(0, firstEnd);
  for (size_t start = 0;;) {
    const size_t at = title.find(d, start);
    ref.titles.push_back(
        title.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  size_t pos = firstEnd + 1;
  if (bytes[firstEnd] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;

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
    } else if (!quoted && (b == '\r' || b == '\n')) {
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
  if (ref.rows.empty()) ref.rows.emplace_back();
  return ref;
}

// Random records under `titles` titles; lines end with `lineEnd`, or with any of CR LF, LF
// and CR when it is null.
std::string RandomTable(std::mt19937& random, size_t bytes, const char* lineEnd, char d,
                        int titles = 3) {
  const std::string pieces[] = {"plain",
                                "",
                                "12.5",
                                "\"x,y\"",
                                "\"two\r\nlines\"",
                                "\"lone\nlf\"",
                                "\"say \"\"hi\"\"\"",
                                "caf\xC3\xA9",
                                "a|b",
                                "\"\"",
                                "tab\there",
                                "\"lone\rcr\"",
                                std::string(1, d)};
  const char* lineEnds[] = {"\r\n", "\n", "\r"};
  const auto end = [&] { return lineEnd != nullptr ? lineEnd : lineEnds[random() % 3]; };
  std::string out = "title";
  for (int i = 1; i < titles; ++i) out += d + std::to_string(i);
  out += end();
  while (out.size() < bytes) {
    const int fields = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < fields; ++f) {
      if (f > 0) out += d;
      out += pieces[random() % std::size(pieces)];
    }
    // Now and then a stray quote, a line with a lone CR, or a stray LF.
    const unsigned roll = random() % 2000;
    if (roll == 0) out += '"';
    out += roll == 1 ? "\r" : roll == 2 ? "\n" : end();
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
    int titles;
  };
  const Variant variants[] = {{"crlf csv", "\r\n", "big.csv", ',', 3},
                              {"lf csv", "\n", "big.csv", ',', 3},
                              {"cr psv", "\r", "big.psv", '|', 3},
                              {"crlf tsv", "\r\n", "big.tsv", '\t', 3},
                              {"mixed line ends", nullptr, "big.csv", ',', 3},
                              // Far more titles than fields a record holds: short rows.
                              {"wide titles, short records", nullptr, "wide.csv", ',', 3000}};
  std::mt19937 random(2024);
  SetChunkBytesForTesting(16 << 10);
  const testing::OnScopeExit resetChunks([] { SetChunkBytesForTesting(0); });
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const std::string bytes = RandomTable(random, 1 << 20, v.lineEnd, v.d, v.titles);
    const Reference ref = ReferenceParse(bytes, v.d);
    const Table t = LoadBytes(bytes, v.fileName);
    ASSERT_EQ(t.RowCount, static_cast<int32_t>(ref.rows.size()));
    ASSERT_EQ(TitlesOf(t), ref.titles);
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const std::vector<std::string>& expected = ref.rows[static_cast<size_t>(r - 1)];
      const auto width = static_cast<int32_t>(expected.size());
      for (int32_t c = 1; c <= width; ++c)
        ASSERT_EQ(t.D.Cell(c, r), expected[static_cast<size_t>(c - 1)]);
      for (const int32_t c : {width + 1, t.ColCount}) {
        if (c > width && c <= t.ColCount) {
          ASSERT_EQ(t.D.Cell(c, r), "");
        }
      }
    }
    EXPECT_EQ(t.D.HasShortRows(), v.titles > 1000);
  }
}

// A load stopped at any of its reports, in the read, the scan or the parse, leaves the table
// exactly as it was; an unstopped watched load reads what an unwatched one does.
TEST(LoadFile, AStoppedLoadLeavesTheTableAsItWas) {
  testing::TempFolder folder;
  const std::string path = folder.File("t.csv");
  std::string bytes = "a,b\r\n";
  for (int i = 0; i < 2000; ++i) bytes += "\"x" + std::to_string(i) + "\",y\r\n";
  testing::WriteBytes(path, bytes);
  SetChunkBytesForTesting(4096);
  Table reference;
  reference.FileName = path;
  ASSERT_TRUE(LoadFile(reference).ok);

  bool completed = false;
  for (int stopAt = 1; stopAt < 1000 && !completed; ++stopAt) {
    SCOPED_TRACE(stopAt);
    Table t;
    t.FileName = path;
    ASSERT_TRUE(t.D.Reset(1, 1));
    ASSERT_TRUE(t.D.SetCell(1, 1, "old"));
    t.HeaderTitles = {"", "title"};
    t.RowCount = 1;
    t.ColCount = 1;
    ResetRowOrder(t);
    t.Dirty = 1;
    WorkWatch watch;
    std::atomic<int> reports{0};
    SetWorkStepHookForTesting([&](const WorkWatch&) {
      if (++reports == stopAt) watch.Stop();
    });
    const LoadResult loaded = LoadFile(t, &watch);
    SetWorkStepHookForTesting(nullptr);
    if (!watch.Stopped()) {
      completed = true;
      ASSERT_TRUE(loaded.ok) << loaded.error;
      // Only the title line is read once and not scanned or parsed.
      EXPECT_NEAR(watch.Fraction(), 1.0, 0.01);
      ASSERT_EQ(t.RowCount, reference.RowCount);
      EXPECT_EQ(CellsOf(t), CellsOf(reference));
      continue;
    }
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.stopped);
    EXPECT_TRUE(loaded.tableKept);
    ASSERT_EQ(t.RowCount, 1);
    EXPECT_EQ(t.ColCount, 1);
    EXPECT_EQ(t.D.Cell(1, 1), "old");
    EXPECT_EQ(t.HeaderTitles[1], "title");
    EXPECT_EQ(t.Dirty, 1);
  }
  SetChunkBytesForTesting(0);
  EXPECT_TRUE(completed);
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
