#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "core/table.h"
#include "core/table_shape.h"
#include "test_support.h"

namespace table {
namespace {

using testing::CellsOf;
using testing::MakeTable;
using testing::ReadBytes;
using testing::Rows;
using testing::TempFolder;
using testing::WriteBytes;

// One table and the exact bytes it is written as. Each row must be as wide as titles, because
// MakeTable indexes it by column.
struct Case {
  const char* name;
  char delimiter;
  std::vector<std::string> titles;
  Rows rows;
  std::string bytes;
};

const Case kCases[] = {
    {"plain", ',', {"a", "b"}, {{"1", "2"}}, "a,b\r\n1,2\r\n"},
    {"quotes doubled, csv", ',', {"a"}, {{"say \"hi\""}}, "a\r\n\"say \"\"hi\"\"\"\r\n"},
    {"quotes doubled, psv", '|', {"a"}, {{"x\"y"}}, "a\r\n\"x\"\"y\"\r\n"},
    {"quotes doubled, tsv", '\t', {"a"}, {{"\""}}, "a\r\n\"\"\"\"\r\n"},
    {"crlf written as lf", ',', {"a", "b"}, {{"a\r\nb", "2"}}, "a,b\r\n\"a\nb\",2\r\n"},
    {"lone lf is quoted", ',', {"a"}, {{"a\nb"}}, "a\r\n\"a\nb\"\r\n"},
    {"lone cr is quoted as lf", ',', {"a"}, {{"a\rb"}}, "a\r\n\"a\nb\"\r\n"},
    {"comma quoted in csv", ',', {"a"}, {{"x,y"}}, "a\r\n\"x,y\"\r\n"},
    {"comma plain in psv", '|', {"a"}, {{"x,y"}}, "a\r\nx,y\r\n"},
    {"comma plain in tsv", '\t', {"a"}, {{"x,y"}}, "a\r\nx,y\r\n"},
    {"pipe quoted in psv", '|', {"a"}, {{"x|y"}}, "a\r\n\"x|y\"\r\n"},
    {"pipe plain in csv", ',', {"a"}, {{"x|y"}}, "a\r\nx|y\r\n"},
    {"tab quoted in tsv", '\t', {"a"}, {{"x\ty"}}, "a\r\n\"x\ty\"\r\n"},
    {"leading and trailing empty fields",
     ',',
     {"a", "b", "c", "d"},
     {{"", "x", "y", ""}},
     "a,b,c,d\r\n,x,y,\r\n"},
    {"one column, empty cells are empty lines",
     ',',
     {"a"},
     {{""}, {"x"}, {""}},
     "a\r\n\r\nx\r\n\r\n"},
    {"titles quoted like cells",
     ',',
     {"\"q\"", "x y", "Last, First"},
     {{"1", "2", "3"}},
     "\"\"\"q\"\"\",x y,\"Last, First\"\r\n1,2,3\r\n"},
    {"byte-order mark before a title's quote",
     ',',
     {"\xEF\xBB\xBF"
      "a,b"},
     {{"1"}},
     "\xEF\xBB\xBF\"a,b\"\r\n1\r\n"},
};

TEST(FormatTable, WritesTitlesAndQuotedCells) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatTable(MakeTable(c.titles, c.rows), c.delimiter), c.bytes);
  }
}

// The row shown under the titles of a file without records, and the "File Empty" row of an
// empty file, are no records until a cell of theirs is filled: an untouched save writes the
// titles alone, or nothing.
TEST(FormatTable, ThePlaceholderRowIsNoRecordUntilFilled) {
  struct Case {
    const char* name;
    std::string file;
    std::string filled;  // typed into storage cell (1, 1); "" for none
    std::string bytes;
  };
  const Case cases[] = {
      {"titles alone", "H1,H2\r\n", "", "H1,H2\r\n"},
      {"titles alone without a line end", "H1,H2", "", "H1,H2"},
      {"titles alone, lf", "H1,H2\n", "", "H1,H2\n"},
      {"titles and a filled row", "H1,H2\r\n", "x", "H1,H2\r\nx,\r\n"},
      {"empty file", "", "", ""},
      {"empty file filled", "", "x", "\r\nx\r\n"},
      {"titles and an empty record", "H1,H2\r\n\r\n", "", "H1,H2\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = testing::LoadBytes(c.file);
    if (!c.filled.empty()) {
      ASSERT_TRUE(t.D.SetCell(1, 1, c.filled));
    }
    EXPECT_EQ(FormatTable(t, ','), c.bytes);
  }
  // A placeholder row that is no longer alone is a row like the others.
  Table t = testing::LoadBytes("H1,H2\r\n");
  ASSERT_EQ(InsertRows(t, 1, 1), ShapeResult::Done);
  EXPECT_EQ(FormatTable(t, ','), "H1,H2\r\n,\r\n,\r\n");
}

// Every case reads back as the same cells, except that a line break inside a cell comes back
// as CR LF, and that is where saving again gives the same bytes.
TEST(SaveFile, WrittenFilesReadBackAsTheSameTable) {
  TempFolder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const char* ending = c.delimiter == ',' ? "csv" : c.delimiter == '|' ? "psv" : "tsv";
    Table t = MakeTable(c.titles, c.rows);
    t.Delimiter = c.delimiter;
    t.FileName = folder.File(std::string("first.") + ending);
    ASSERT_TRUE(SaveFile(t).ok);

    Table back;
    back.FileName = t.FileName;
    ASSERT_TRUE(LoadFile(back).ok);
    ASSERT_EQ(back.RowCount, t.RowCount);
    Rows expected = c.rows;
    for (auto& row : expected) {
      for (auto& cell : row) {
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
    }
    EXPECT_EQ(CellsOf(back), expected);

    back.FileName = folder.File(std::string("second.") + ending);
    ASSERT_TRUE(SaveFile(back).ok);
    Table again;
    again.FileName = back.FileName;
    ASSERT_TRUE(LoadFile(again).ok);
    again.FileName = folder.File(std::string("third.") + ending);
    ASSERT_TRUE(SaveFile(again).ok);
    EXPECT_EQ(ReadBytes(again.FileName), ReadBytes(back.FileName));
  }
}

TEST(SaveFile, WritesStorageOrderAndLeavesTheViewAlone) {
  TempFolder folder;
  Table t = MakeTable({"n"}, {{"1"}, {"2"}, {"3"}});
  // Slot 0 is unused; display rows 1, 2 and 3 show storage rows 3, 1 and 2. Saving in display
  // order would write 3, 1, 2.
  t.DX = {0, 3, 1, 2};
  t.Dirty = 1;
  t.CurrentRow = 2;
  t.FileName = folder.File("sorted.csv");
  ASSERT_TRUE(SaveFile(t).ok);
  EXPECT_EQ(ReadBytes(t.FileName), "n\r\n1\r\n2\r\n3\r\n");
  EXPECT_EQ(t.DX, (std::vector<int32_t>{0, 3, 1, 2}));
  EXPECT_EQ(t.CurrentRow, 2);
  EXPECT_EQ(t.Dirty, 0);
  // A successful save takes over the directory entry of the file just written, so the stamp
  // matches what is on disk now.
  EXPECT_EQ(t.FileStamp, ReadDirectoryEntry(t.FileName));
}

// Records no command changed keep their own line ends. A changed one ends as the file's first
// line did (LF for a file read with LF, CR LF for every other), line breaks in its cells
// written as LF.
TEST(SaveFile, KeepsTheLineEndsOfTheFileItRead) {
  struct Case {
    const char* name;
    std::string read;
    std::string untouched;     // written back with no change
    std::string firstChanged;  // written with cell (1, 1) set to "e"
    LineEnds ends;
  };
  const Case cases[] = {
      {"lf", "a,b\n1,2\n3,4\n", "a,b\n1,2\n3,4\n", "a,b\ne,2\n3,4\n", LineEnds::Lf},
      {"lf, a line break in a cell", "a,b\n\"x\ny\",1\n2,3\n", "a,b\n\"x\ny\",1\n2,3\n",
       "a,b\ne,1\n2,3\n", LineEnds::Lf},
      {"lf, last line without an end", "a\n1", "a\n1", "a\ne\n", LineEnds::Lf},
      {"lf, titles only", "a,b\n", "a,b\n", "a,b\ne,\n", LineEnds::Lf},
      {"lf first, crlf later", "a\n1\r\n2\n", "a\n1\r\n2\n", "a\ne\n2\n", LineEnds::Lf},
      {"crlf", "a,b\r\n\"x\r\ny\",1\r\n", "a,b\r\n\"x\r\ny\",1\r\n", "a,b\r\ne,1\r\n",
       LineEnds::CrLf},
      {"crlf with lf lines appended", "a\r\n1\r\n2\n", "a\r\n1\r\n2\n", "a\r\ne\r\n2\n",
       LineEnds::CrLf},
      {"lone cr", "a\r1\r", "a\r1\r", "a\re\r\n", LineEnds::CrLf},
      {"no line end", "a,b", "a,b", "a,b\r\ne,\r\n", LineEnds::CrLf},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = testing::LoadBytes(c.read);
    EXPECT_EQ(t.LineEnd, c.ends);
    t.FileName = folder.File("saved.csv");
    ASSERT_TRUE(SaveFile(t).ok);
    EXPECT_EQ(ReadBytes(t.FileName), c.untouched);
    ASSERT_TRUE(t.D.SetCell(1, 1, "e"));
    ASSERT_TRUE(SaveFile(t).ok);
    EXPECT_EQ(ReadBytes(t.FileName), c.firstChanged);
  }
  // A changed record's line break inside a cell is written as LF.
  Table changed = testing::LoadBytes("a,b\r\n\"x\r\ny\",1\r\n");
  ASSERT_TRUE(changed.D.SetCell(2, 1, "9"));
  EXPECT_EQ(FormatTable(changed, ','), "a,b\r\n\"x\ny\",9\r\n");
  // The sample table replacing a LF file is written with CR LF.
  Table t = testing::LoadBytes("a\n1\n");
  ASSERT_TRUE(FillSampleData(t, std::vector<std::string>{"w"}, 1));
  EXPECT_EQ(t.LineEnd, LineEnds::CrLf);
  const std::string sample = FormatTable(t, ',');
  EXPECT_EQ(std::count(sample.begin(), sample.end(), '\n'), 1001);
  EXPECT_EQ(std::count(sample.begin(), sample.end(), '\r'), 1001);
}

// A byte-order mark is read as part of the first title and written back with it; it stays
// at the start of the file when the first column is deleted or a column is put before it.
TEST(SaveFile, KeepsAByteOrderMarkAtTheStartOfTheFile) {
  // Kept apart from the text that follows it: a hex escape takes in every hex digit after it, so
  // writing the a straight after BF would change the escape.
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string read;
    // Returns whether the change was made, so that a refused change stops the test before anything
    // is saved.
    std::function<bool(Table&)> change;
    std::string written;
  };
  const Case cases[] = {
      {"a cell edited, crlf", bom + "a,b\r\n1,2\r\n",
       [](Table& t) { return t.D.SetCell(1, 1, "x"); }, bom + "a,b\r\nx,2\r\n"},
      {"a cell edited, lf", bom + "a,b\n1,2\n", [](Table& t) { return t.D.SetCell(2, 1, "y"); },
       bom + "a,b\n1,y\n"},
      {"a column before the first", bom + "a,b\r\n1,2\r\n",
       [](Table& t) { return InsertColumns(t, 1, 1, "New") == ShapeResult::Done; },
       bom + "New,a,b\r\n,1,2\r\n"},
      {"the first column deleted", bom + "a,b\r\n1,2\r\n",
       [](Table& t) { return DeleteColumns(t, 1, 1) == ShapeResult::Done; }, bom + "b\r\n2\r\n"},
      {"a column inserted elsewhere", bom + "a,b\r\n1,2\r\n",
       [](Table& t) { return InsertColumns(t, 2, 1, "New") == ShapeResult::Done; },
       bom + "a,New,b\r\n1,,2\r\n"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = testing::LoadBytes(c.read);
    ASSERT_EQ(t.HeaderTitles[1], bom + "a");
    ASSERT_TRUE(c.change(t));
    t.FileName = folder.File("saved.csv");
    ASSERT_TRUE(SaveFile(t).ok);
    EXPECT_EQ(ReadBytes(t.FileName), c.written);
  }
}

TEST(SaveFile, OtherEndingsUseTheTablesDelimiter) {
  TempFolder folder;
  Table t = testing::LoadBytes("a|b\r\n1|2,3\r\n", "data.txt");
  ASSERT_EQ(t.Delimiter, '|');
  // An ending other than csv, psv and tsv. The cell 2,3 staying unquoted shows that the pipe is
  // still the delimiter.
  t.FileName = folder.File("out.dat");
  ASSERT_TRUE(SaveFile(t).ok);
  EXPECT_EQ(ReadBytes(t.FileName), "a|b\r\n1|2,3\r\n");
}

TEST(SaveFile, KeepsPermissionsAndWritesThroughLinks) {
  TempFolder folder;
  const std::string real = folder.File("real.csv");
  WriteBytes(real, "old\r\n");
  // 0640 is neither the 0644 a new file gets under the common umask 022 nor the 0600 of mkstemp,
  // so a file created afresh would show.
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  const std::string link = folder.File("link.csv");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);

  Table t = MakeTable({"new"}, {{"1"}});
  t.FileName = link;
  ASSERT_TRUE(SaveFile(t).ok);
  struct stat st;
  // lstat looks at the link itself and stat at its target. A save that renamed a new file onto the
  // link's path would leave a regular file here and the old text in real.csv.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(real), "new\r\n1\r\n");
}

// A failed save leaves the old file, Dirty and FileStamp as they were and says why.
TEST(SaveFile, FailureKeepsTheOldFileAndTheEdits) {
  TempFolder folder;
  const std::string existing = folder.File("keep.csv");
  const std::string old = "a\r\nold\r\n";
  WriteBytes(existing, old);

  struct Failure {
    const char* name;
    std::string path;
    bool limitFileSize;
  };
  mkdir(folder.File("dir.csv").c_str(), 0755);
  const std::string locked = folder.File("locked.csv");
  WriteBytes(locked, old);
  chmod(locked.c_str(), 0444);
  const Failure failures[] = {
      {"missing folder", folder.File("gone/t.csv"), false},
      {"a folder", folder.File("dir.csv"), false},
      {"read-only", locked, false},
      {"disk full", existing, true},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Table t = MakeTable({"a"}, {{std::string(100000, 'n')}});
    t.FileName = f.path;
    t.Dirty = 1;
    t.FileStamp.size = 12345;
    const DirectoryEntry stamp = t.FileStamp;

    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    sighandler_t previous = SIG_DFL;
    if (f.limitFileSize) {
      previous = signal(SIGXFSZ, SIG_IGN);
      struct rlimit small = saved;
      small.rlim_cur = 4096;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    const FileResult result = SaveFile(t);
    if (f.limitFileSize) {
      setrlimit(RLIMIT_FSIZE, &saved);
      signal(SIGXFSZ, previous);
    }

    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(f.path), std::string::npos) << result.error;
    EXPECT_EQ(t.Dirty, 1);
    EXPECT_EQ(t.FileStamp, stamp);
  }
  EXPECT_EQ(ReadBytes(existing), old);
  EXPECT_EQ(ReadBytes(locked), old);
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3);  // keep.csv, dir.csv and locked.csv
}

#if !defined(__SANITIZE_ADDRESS__)
// A huge cell whose written form finds no memory: the save fails with that reason, and the
// old file and the edits stay. Under the limit the formatting threads fail as well as the
// window's own.
TEST(SaveFileDeathTest, OutOfMemoryIsAFailedSave) {
  TempFolder folder;
  const std::string path = folder.File("t.csv");
  WriteBytes(path, "a\r\nold\r\n");
  const size_t cell = size_t{64} << 20;
  EXPECT_EXIT(
      {
        // Enough rows for several formatting threads, the huge cell among the last.
        Rows rows(300'000, {"x"});
        rows[299'990][0] = std::string(cell, 'q');
        Table t = MakeTable({"a"}, rows);
        t.FileName = path;
        t.Dirty = 1;
        struct rlimit limit;
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = testing::AddressSpaceBytes() + cell / 2;
        setrlimit(RLIMIT_AS, &limit);
        const FileResult result = SaveFile(t);
        std::fprintf(stderr, "%s\n", result.error.c_str());
        const bool kept = t.Dirty == 1 && ReadBytes(path) == "a\r\nold\r\n";
        std::_Exit(!result.ok && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "not enough memory");
}
#endif

// A table read from a file keeps every byte through a save, as long as line breaks in cells
// are CR LF (which is how the reader stores them).
TEST(SaveFile, LoadSaveLoadKeepsEveryCell) {
  // The third file needs its length of 16 because the text would otherwise end at the NUL. The
  // last one has a row wider than its single title and a quote that is never closed.
  const std::string files[] = {
      "a,b,c\r\n1,\"x,y\",\"q\"\"q\"\r\n,,\r\n\"multi\r\nline\",2,3\r\n",
      "a,b\n1,2\n\"x\ny\",3\n",
      std::string("a\r\nnul\0byte\r\n\x1a\r\n", 16),
      "a\r\n1,2,3\r\n\"unterminated",
  };
  TempFolder folder;
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    Table first = testing::LoadBytes(bytes);
    first.FileName = folder.File("saved.csv");
    ASSERT_TRUE(SaveFile(first).ok);
    Table second;
    second.FileName = first.FileName;
    ASSERT_TRUE(LoadFile(second).ok);
    // The two loads are compared with each other and not with the bytes, since saving may write
    // the same cells differently, such as a CR LF inside a cell as LF.
    EXPECT_EQ(testing::TitlesOf(second), testing::TitlesOf(first));
    EXPECT_EQ(CellsOf(second), CellsOf(first));
  }
}

}  // namespace
}  // namespace table
