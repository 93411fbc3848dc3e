// tabletool as users and scripts run it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "test_support.h"

namespace table {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct ToolRun {
  int status;
  std::string out;
};

// The command goes through a shell, so arguments with characters such as | or $ have to bring
// their own quotes. What the tool writes to stderr is dropped and out holds stdout alone.
ToolRun Tool(const std::string& args) {
  const std::string command = std::string(TABLETOOL_PATH) + " " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Tabletool, DumpWritesEveryByteAsOneCodePoint) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  // The byte E9 is é in Windows-1252 and is not valid UTF-8 before a comma. The last cell holds a
  // quote, a backslash and a line end, so the dump has to escape all of them and still count one
  // row.
  WriteBytes(file, std::string("a,\"\"\"b\"\"\"\r\ncaf\xE9,\"x\"\"\\\r\n\"\r\n", 26));
  const ToolRun run = Tool("dump " + file);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "{\"titles\": [\"a\", \"\\\"b\\\"\"], \"rows\": [[\"caf\\u00e9\", "
            "\"x\\\"\\\\\\u000d\\u000a\"]], "
            "\"rowCount\": 1, \"colCount\": 2, \"codePage\": \"Windows-1252\", "
            "\"lineEnds\": \"CR LF\", \"delimiter\": \",\"}\n");
}

// dump, sort and resave read the file with the delimiter they are given in place of the one
// detected, and dump tells which it was.
TEST(Tabletool, TheDelimiterOptionOverridesDetection) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  WriteBytes(file, "a;b,c\n2;y\n1;x,0\n");
  // Skips the 13 characters of the key, its colon and the space, then takes three: the delimiter
  // between its quotes.
  const auto delimiterOf = [](const ToolRun& run) {
    const size_t at = run.out.find("\"delimiter\": ");
    return at == std::string::npos ? std::string() : run.out.substr(at + 13, 3);
  };
  const ToolRun detected = Tool("dump " + file);
  ASSERT_EQ(detected.status, 0);
  EXPECT_EQ(delimiterOf(detected), "\";\"");
  EXPECT_NE(detected.out.find("[[\"2\", \"y\"], [\"1\", \"x,0\"]]"), std::string::npos)
      << detected.out;
  const ToolRun given = Tool("dump --delimiter , " + file);
  ASSERT_EQ(given.status, 0);
  EXPECT_EQ(delimiterOf(given), "\",\"");
  EXPECT_NE(given.out.find("[[\"2;y\", \"\"], [\"1;x\", \"0\"]]"), std::string::npos) << given.out;
  // A tab is written as a longer escape, which the three characters cut off after the u. The
  // option works after the file name too.
  EXPECT_EQ(delimiterOf(Tool("dump " + file + " --delimiter TAB")), "\"\\u");

  // Column 2 holds y, x,0 split at ";" and nothing, 0 split at ",".
  EXPECT_EQ(Tool("sort " + file + " '2|0'").out, "2\n1\n");
  // sort prints the numbers the rows had in the file, not their cells. Split at a semicolon, row 2
  // with x,0 comes before row 1 with y; split at a comma, the empty cell of row 1 comes before 0.
  EXPECT_EQ(Tool("sort " + file + " '2|0' --delimiter ,").out, "1\n2\n");

  EXPECT_EQ(Tool("resave --delimiter , " + file + " " + folder.File("out.csv")).status, 0);
  EXPECT_EQ(ReadBytes(folder.File("out.csv")), "a;b,c\n2;y\n1;x,0\n");
  // The target's extension sets the delimiter written, here a tab, and b,c then needs no quotes.
  EXPECT_EQ(Tool("resave " + file + " " + folder.File("out.tsv")).status, 0);
  EXPECT_EQ(ReadBytes(folder.File("out.tsv")), "a\tb,c\n2\ty\n1\tx,0\n");
  EXPECT_EQ(Tool("dump --delimiter").status, 2);
  EXPECT_EQ(Tool("dump --delimiter ab " + file).status, 2);
}

TEST(Tabletool, ResaveReportsFailureWithAnExitCode) {
  TempFolder folder;
  WriteBytes(folder.File("in.psv"), "a|b\n1|2,3\n");
  EXPECT_EQ(Tool("resave " + folder.File("in.psv") + " " + folder.File("out.csv")).status, 0);
  EXPECT_EQ(ReadBytes(folder.File("out.csv")), "a,b\n1,\"2,3\"\n");
  EXPECT_NE(Tool("resave " + folder.File("in.psv") + " " + folder.File("no/out.csv")).status, 0);
  EXPECT_NE(Tool("resave " + folder.File("missing.csv") + " " + folder.File("out.csv")).status, 0);
  EXPECT_NE(Tool("resave").status, 0);
}

// Under a limit on the size of files, the save that would pass it fails with its reason, and
// the file it was to replace stays as it was.
TEST(Tabletool, ResaveOverTheFileSizeLimitFailsAndKeepsTheOldFile) {
  TempFolder folder;
  // Rows of 22 bytes are added up to 200,000 bytes, about three times the 65,536 the limit allows
  // at most.
  std::string big = "a,b\n";
  while (big.size() < 200'000) big += "0123456789,0123456789\n";
  WriteBytes(folder.File("in.csv"), big);
  WriteBytes(folder.File("out.csv"), "old\n");
  // 64 blocks of at most 1024 bytes.
  const std::string command = "ulimit -f 64; " + std::string(TABLETOOL_PATH) + " resave " +
                              folder.File("in.csv") + " " + folder.File("out.csv") + " 2>&1";
  // Tool would drop stderr, and the reason for the failure is looked for in the output. The limit
  // is set in the shell popen starts, so the test itself is not held to it.
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  // Passing the limit raises SIGXFSZ, which by default ends the process. The tool has to live on
  // and get the write error instead, or it could not give its reason.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(out.find(folder.File("out.csv")), std::string::npos) << out;
  EXPECT_NE(out.find("File too large"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(folder.File("out.csv")), "old\n");
}

TEST(Tabletool, NumberCommandsPrintOneResultPerLine) {
  // Text is read as far as it is a number, so 1.5x gives 1.5 and abc gives 0.
  EXPECT_EQ(Tool("num 1.5x '&HFF' abc 0.1").out, "1.5\n255\n0\n0.10000000000000001\n");
  EXPECT_EQ(Tool("str 0.5 -3 1e16").out, " .5\n-3\n 1E+16\n");
  EXPECT_EQ(Tool("mask '$###,###,##0.00' 2.125 -1234.5").out, "$2.12\n$-1,234.50\n");
}

TEST(Tabletool, FindPrintsTheFirstCellInRowMajorOrder) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  WriteBytes(file, "a,b\r\nx,Key\r\nkey,y\r\n");
  struct Case {
    const char* name;
    std::string args;
    // 0 for a match, 1 for none and 2 for an error. With --count the count is the answer, so a
    // count of 0 still ends with 0.
    int status;
    const char* out;
  };
  const Case cases[] = {
      {"folded", "key", 0, "1 2\n"},
      {"case-sensitive", "key --case-sensitive", 0, "2 1\n"},
      {"the first cell counts", "x", 0, "1 1\n"},
      {"titles are not searched", "b --case-sensitive", 1, ""},
      {"nothing", "zz", 1, ""},
      {"timed", "y --time", 0, "1 2\n"},
      {"pattern", "'^k.y$' --regex", 0, "1 2\n"},
      {"whole words", "ke --whole-word", 1, ""},
      {"count of cells", "'[a-z]' --regex --count", 0, "4\n"},
      {"count of none", "zz --count", 0, "0\n"},
      {"sorted by the first column", "x --sort '1|0'", 0, "2 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool("find " + file + " " + c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
  }
  EXPECT_EQ(Tool("find " + folder.File("missing.csv") + " x").status, 2);
  EXPECT_EQ(Tool("find " + file).status, 2);
  const ToolRun broken = Tool("find " + file + " 'a(' --regex --count");
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.out, "");
  // A pattern that gives up on a cell is an error, not "no match" or a count that leaves it out.
  WriteBytes(file, "a\r\n" + std::string(40, 'a') + "!c\r\naac\r\n");
  // A run of 40 a's splits into a and aa in a vast number of ways, and each fails at the !, so the
  // matcher gives up. Row 2 does match, so a search that passed over the first cell would print a
  // result and look successful.
  for (const char* args : {" '(a|aa)+c' --regex --count", " '(a|aa)+c' --regex"}) {
    SCOPED_TRACE(args);
    const ToolRun gaveUp = Tool("find " + file + args);
    EXPECT_EQ(gaveUp.status, 2);
    EXPECT_EQ(gaveUp.out, "");
  }
}

TEST(Tabletool, FilterCountsTheRowsShown) {
  TempFolder folder;
  const std::string file = folder.File("t.csv");
  WriteBytes(file, "a,b\r\nx,Key\r\nkey,key\r\nz,y\r\n");
  struct Case {
    const char* name;
    std::string args;
    // Unlike find --count, a filter that shows no row prints 0 and ends with 1.
    int status;
    const char* out;
  };
  // The word key is in three cells but only two rows, so the count is 2. A plain y is found inside
  // Key and key as well, which makes 3.
  const Case cases[] = {
      {"a row counts once", "key", 0, "2\n"},
      {"case-sensitive", "key --case-sensitive", 0, "1\n"},
      {"in one column", "key --column 1", 0, "1\n"},
      {"pattern", "'^[xz]$' --regex", 0, "2\n"},
      {"timed", "y --time", 0, "3\n"},
      {"no row", "zz", 1, "0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool("filter " + file + " " + c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
  }
  for (const char* bad : {"x --column 3", "x --column", "x --column -1", "'a(' --regex", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Tool("filter " + file + " " + bad).status, 2);
  }
}

TEST(Tabletool, GenerateIsReproducibleAndLoadsAsTenColumns) {
  TempFolder folder;
  ASSERT_EQ(Tool("generate 3000 " + folder.File("a.csv")).status, 0);
  ASSERT_EQ(Tool("generate 3000 " + folder.File("b.csv")).status, 0);
  ASSERT_EQ(Tool("generate 3000 " + folder.File("c.tsv")).status, 0);
  const std::string a = ReadBytes(folder.File("a.csv"));
  EXPECT_EQ(a, ReadBytes(folder.File("b.csv")));
  EXPECT_NE(ReadBytes(folder.File("c.tsv")).find('\t'), std::string::npos);
  for (const char* name : {"a.csv", "c.tsv"}) {
    SCOPED_TRACE(name);
    Table t;
    t.FileName = folder.File(name);
    ASSERT_TRUE(LoadFile(t).ok);
    EXPECT_EQ(t.RowCount, 3000);
    EXPECT_EQ(t.ColCount, 10);
    // The first column numbers the rows, so 3000 in the last one shows that the title line was not
    // counted as a row.
    EXPECT_EQ(t.D.Cell(1, 3000), "3000");
    EXPECT_EQ(t.D.Cell(5, 1).substr(0, 1), "$");
  }
  EXPECT_NE(Tool("generate lots " + folder.File("x.csv")).status, 0);
}

}  // namespace
}  // namespace table
