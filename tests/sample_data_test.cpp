/*
 * Checks the filling of a table with random words: cutting a list's bytes into entries, finding
 * the list on disk, and filling from a file or from words in memory with a seed. The first test
 * runs the real list through both the splitter and the filler, so a change in how either reads
 * lines shows up there. Cells are read column first, both counted from 1.
 */
#include "core/sample_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "core/program_folder.h"
#include "core/table.h"
#include "test_support.h"

namespace table {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(FillSampleData, NineTitledColumnsOfWordsFromTheList) {
  Table t;
  // Both fields are set before the fill, so the last checks can tell that filling leaves them
  // alone.
  t.FileName = "/no/such/file.csv";
  t.Dirty = 1;
  ASSERT_TRUE(FillSampleData(t, WORDLIST_PATH));
  ASSERT_EQ(t.RowCount, 1000);
  ASSERT_EQ(t.ColCount, 9);
  EXPECT_EQ(testing::TitlesOf(t),
            (std::vector<std::string>{"Random", "Words", "From", "The", "Constitution", "of", "the",
                                      "United", "States"}));
  const std::vector<std::string> words = SplitWordList(testing::ReadBytes(WORDLIST_PATH));
  ASSERT_GT(words.size(), 100u);
  const std::set<std::string> list(words.begin(), words.end());
  std::set<std::string> seen;
  for (int32_t c = 1; c <= 9; ++c) {
    for (int32_t r = 1; r <= 1000; ++r) {
      const std::string cell(t.D.Cell(c, r));
      EXPECT_TRUE(list.count(cell)) << cell;
      seen.insert(cell);
    }
  }
  // Membership alone would pass if one word filled the whole table; this also asks for variety
  // among the 9000 cells.
  EXPECT_GT(seen.size(), 100u);
  EXPECT_EQ(t.DX[1000], 1000);
  EXPECT_EQ(t.FileName, "/no/such/file.csv");
  EXPECT_EQ(t.Dirty, 1);
}

TEST(FillSampleData, DifferentSeedsGiveDifferentTables) {
  const std::vector<std::string> words = {"a", "b", "c", "d"};
  Table one, two;
  FillSampleData(one, words, 1);
  FillSampleData(two, words, 2);
  // With four words many cells agree by chance, so whole contents are compared.
  EXPECT_NE(testing::CellsOf(one), testing::CellsOf(two));
}

TEST(FillSampleData, OneLineFillsEveryCellAndNoListLeavesThemEmpty) {
  TempFolder folder;
  WriteBytes(folder.File("one.txt"), "only word\r\n");
  Table t;
  ASSERT_TRUE(FillSampleData(t, folder.File("one.txt")));
  EXPECT_EQ(t.D.Cell(1, 1), "only word");
  EXPECT_EQ(t.D.Cell(9, 1000), "only word");

  // A false result does not mean an untouched table: the 1000 rows are there, with empty cells.
  for (const std::string& path : {folder.File("missing.txt"), std::string()}) {
    Table empty;
    EXPECT_FALSE(FillSampleData(empty, path));
    ASSERT_EQ(empty.RowCount, 1000);
    EXPECT_EQ(empty.D.Cell(5, 500), "");
  }
}

TEST(SplitWordList, EveryLineIsAnEntry) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> words;
  };
  // A final line break adds no entry, but an empty line inside the list does.
  const Case cases[] = {
      {"crlf", "a\r\nb c\r\n\r\nd", {"a", "b c", "", "d"}},
      {"lf", "a\nb\n\nc\n", {"a", "b", "", "c"}},
      {"ctrl-z ends the list", "a\r\nb\r\n\x1azzz", {"a", "b"}},
      {"lone lf in a crlf list is part of the word", "a\r\nb\nc\r\n", {"a", "b\nc"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitWordList(c.bytes), c.words);
  }
}

TEST(FindWordList, LooksBesideTheProgramThenInTheDataFolderButNeverInTheCurrentFolder) {
  TempFolder cwd, program, data;
  EnsureFolder(program.File("files"));
  EnsureFolder(data.File("files"));
  EnsureFolder(cwd.File("files"));
  WriteBytes(cwd.File("files/wordlist.txt"), "c\n");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(cwd.path().c_str()), 0);
  EXPECT_EQ(FindWordList(program.path(), data.path()), "");
  WriteBytes(data.File("files/wordlist.txt"), "d\n");
  EXPECT_EQ(FindWordList(program.path(), data.path()), data.File("files/wordlist.txt"));
  WriteBytes(program.File("files/wordlist.txt"), "p\n");
  EXPECT_EQ(FindWordList(program.path(), data.path()), program.File("files/wordlist.txt"));
  // The working folder belongs to the whole process, so later tests would inherit the temporary
  // one.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(FindWordList("", ""), "");
}

}  // namespace
}  // namespace table
