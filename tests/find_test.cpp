/*
 * Checks text search and replacement in table cells, where the text sought arrives as UTF-8 and
 * the cells hold the bytes of the table's own code page. Contains and SlowFind state the expected
 * result in the plainest way, and the randomized tests compare the real needle and the sliced
 * search with them; the other tests use small tables with answers worked out by hand. Cells are
 * numbered by display row times column count plus column, so one integer serves as position, range
 * bound and result. Most table searches go through Find and All, which build the needle in the
 * table's code page and a range over its cells.
 */
#include "grid/rules/find.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/case_fold.h"
#include "core/table.h"
#include "test_support.h"

namespace table {
namespace {

using testing::LoadBytes;
using testing::MakeTable;
using testing::Rows;

constexpr FindDirection kForward = FindDirection::Forward;
constexpr FindDirection kBackward = FindDirection::Backward;

// What a search means, written the slow way: the text in the table's bytes, both sides folded.
bool Contains(std::string_view cell, std::string_view utf8, AnsiCodePage page, bool caseSensitive) {
  const std::string bytes = FromUtf8(utf8, page);
  // Converting back detects loss. In Windows-1252 the letter \xD1\x8F turns into "?", which does
  // not convert back to the same bytes, so such a text matches nothing instead of matching
  // question marks. An empty text matches nothing either, although std::string's find would report
  // it in any cell.
  if (bytes.empty() || ToUtf8(bytes, page) != utf8) return false;
  if (caseSensitive) return cell.find(bytes) != std::string_view::npos;
  return FoldCase(cell, page).find(FoldCase(bytes, page)) != std::string::npos;
}

// The range is half open, from included and to excluded, in both directions; backward therefore
// starts at to - 1. An empty range runs neither loop and gives no result.
std::optional<int64_t> SlowFind(const Table& t, std::string_view utf8, bool caseSensitive,
                                FindRange range) {
  // Turns the cell number back into row and column: with three columns, cell 7 is display row 2,
  // column 1, both counted from zero.
  const auto test = [&](int64_t k) {
    return Contains(
        DisplayCell(t, static_cast<int32_t>(k / t.ColCount), static_cast<int32_t>(k % t.ColCount)),
        utf8, t.CodePage, caseSensitive);
  };
  if (range.direction == kForward) {
    for (int64_t k = range.from; k < range.to; ++k) {
      if (test(k)) return k;
    }
  } else {
    for (int64_t k = range.to - 1; k >= range.from; --k) {
      if (test(k)) return k;
    }
  }
  return std::nullopt;
}

// The needle depends on the code page, so it is built anew from the table searched; the same UTF-8
// text can thus be tried on tables of either page.
std::optional<int64_t> Find(const Table& t, std::string_view utf8, bool caseSensitive,
                            FindRange range) {
  return FindCell(t, FindNeedle(utf8, t.CodePage, caseSensitive), range);
}

FindRange All(const Table& t, FindDirection direction = kForward) {
  // One factor is widened first so that the product is computed in 64 bits; rows times columns can
  // exceed what an int32_t holds.
  return {0, int64_t{t.ColCount} * t.RowCount, direction};
}

TEST(FindNeedle, AgreesWithFoldingTheWholeCellInBothCodePages) {
  // Letters whose folded forms share or change their lead byte, and bytes that are not letters.
  const std::vector<std::string> pieces = {
      "a", "A", "z", "\xC3\xA9", "\xC3\x89", "\xD1\x8F", "\xD0\xAF", "\xC3\xBF", "\xC5\xB8",
      "\xCE\xB1", "\xCE\x91", ",", "\"", "\n", "\r", "?", "1",
      // Greek with accents and final sigma; Cherokee, whose pairs lie far apart in three bytes;
      // Deseret in four; the Kelvin sign, whose fold is shorter and so stays.
      "\xCE\xAD", "\xCE\x88", "\xCF\x82", "\xCF\x83", "\xCE\xA3", "\xE1\x8E\xA0", "\xEA\xAD\xB0",
      "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xE2\x84\xAA"};
  // The fixed seed makes each run draw the same cells and needles, so a failure can be repeated.
  std::mt19937 random(7);
  // Joins from 0 to most pieces, so empty cells and empty needles turn up among the rounds too.
  const auto text = [&](int most) {
    std::string s;
    const int n = static_cast<int>(random() % static_cast<unsigned>(most + 1));
    for (int i = 0; i < n; ++i) s += pieces[random() % pieces.size()];
    return s;
  };
  for (bool narrow : {false, true}) {
    // This is a static switch that applies to needles in general, not to one object, which is why
    // the test sets it back to false at its end.
    FindNeedle::ScanWithoutAvx2ForTesting(narrow);
    for (AnsiCodePage page : {AnsiCodePage::Utf8, AnsiCodePage::Windows1252}) {
      for (int round = 0; round < 3000; ++round) {
        // In Windows-1252 the conversion puts "?" for pieces the page lacks, and "?" is a piece of
        // its own. So a needle "?" has to match such a cell, while a needle made of the missing
        // letter must not.
        const std::string cell = FromUtf8(text(40), page);
        const std::string needle = text(3);
        for (bool caseSensitive : {false, true}) {
          SCOPED_TRACE(::testing::Message() << CodePageName(page) << " cell " << ToUtf8(cell, page)
                                            << " needle " << needle << " case " << caseSensitive);
          ASSERT_EQ(FindNeedle(needle, page, caseSensitive).Matches(cell),
                    Contains(cell, needle, page, caseSensitive))
              << (narrow ? "16-byte scan" : "usual scan");
        }
      }
    }
  }
  FindNeedle::ScanWithoutAvx2ForTesting(false);
}

TEST(FindNeedle, TextsThatFindNothing) {
  struct Case {
    const char* name;
    std::string needle;
    AnsiCodePage page;
  };
  const Case cases[] = {
      {"empty", "", AnsiCodePage::Utf8},
      {"a letter Windows-1252 lacks", "\xD1\x8F", AnsiCodePage::Windows1252},
      {"one such letter among others", "a\xD1\x8F", AnsiCodePage::Windows1252},
      {"broken UTF-8", "\xC3", AnsiCodePage::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FindNeedle needle(c.needle, c.page, false);
    EXPECT_FALSE(needle.CanMatch());
    // The "?" the conversion would put for the missing letter is not looked for.
    EXPECT_FALSE(needle.Matches("a?a\xD1\x8F"));
  }
}

// Cells loaded from a file lie in the file's bytes between delimiters, quotes and line ends;
// a search runs over many of them at once and must not match across them.
TEST(FindInTable, MatchesOnlyWithinOneCellOfTheFile) {
  // The same cells in both code pages: a Windows-1252 title makes the second file Windows-1252.
  for (const std::string title : {"a", "\xE9"}) {
    // Row 0 holds ab, cd and x,"y" followed by a line break and z; row 1 holds an empty cell, q"q
    // and end. They are cells 0 to 5. The title row is not searched: its "c" does not count, and
    // the first "c" is in cell 1.
    const Table t = LoadBytes(title +
                              ",b,c\r\n"
                              "ab,cd,\"x,\"\"y\"\"\r\nz\"\r\n"
                              "\"\",\"q\"\"q\",end\r\n");
    SCOPED_TRACE(CodePageName(t.CodePage));
    ASSERT_EQ(t.CodePage, title == "a" ? AnsiCodePage::Utf8 : AnsiCodePage::Windows1252);
    ASSERT_EQ(t.RowCount, 2);
    struct Case {
      const char* name;
      const char* needle;
      std::optional<int64_t> cell;
    };
    const Case cases[] = {
        {"across a delimiter", "b,c", std::nullopt},
        {"across a line end", "z\r\n\"", std::nullopt},
        {"delimiter inside quotes", "x,", 2},
        {"unescaped quote", "\"y\"", 2},
        {"line break inside quotes", "\r\nz", 2},
        {"escaped quote is one quote", "q\"q", 4},
        {"the file's doubled quote is not in the cell", "\"\"", std::nullopt},
        {"last cell", "end", 5},
        {"one character", "c", 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Find(t, c.needle, true, All(t)), c.cell);
      // Each needle that is found occurs in a single cell, so searching from the other end has to
      // give the same answer.
      EXPECT_EQ(Find(t, c.needle, true, All(t, kBackward)), c.cell);
    }
  }
}

TEST(FindInTable, ZellomRangesStartBesideTheCurrentCellAndDoNotWrap) {
  // With the text in all four cells, the result shows just where the range begins: from row 1,
  // column 0, which is cell 2, forward gives 3 and backward gives 1.
  Table t = LoadBytes("a,b\r\nx,x\r\nx,x\r\n");
  struct Case {
    const char* name;
    int32_t row, col;
    FindDirection direction;
    std::optional<int64_t> cell;
  };
  const Case cases[] = {
      {"forward from the last cell", 1, 1, kForward, std::nullopt},
      {"backward from the first cell", 0, 0, kBackward, std::nullopt},
      {"forward skips the current cell", 0, 0, kForward, 1},
      {"forward reaches the last cell", 1, 0, kForward, 3},
      {"backward reaches the first cell", 0, 1, kBackward, 0},
      {"backward from the next row", 1, 0, kBackward, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CellFindRange takes its starting point from the table's current cell, so both fields must be
    // set before it is called.
    t.CurrentRow = c.row;
    t.CurrentCol = c.col;
    EXPECT_EQ(Find(t, "x", true, CellFindRange(t, c.direction)), c.cell);
  }
}

TEST(FindInTable, PlankwrightRangesSkipTheSelectedRow) {
  // The text is in column 1 of rows 0 and 2, that is in cells 1 and 5.
  const Table t = LoadBytes("a,b\r\n1,x\r\n2,-\r\n3,x\r\n");
  struct Case {
    const char* name;
    int32_t selected;
    FindDirection direction;
    std::optional<int64_t> row;
  };
  const Case cases[] = {
      {"no selection: forward from the first row", -1, kForward, 0},
      {"no selection: nothing backward", -1, kBackward, std::nullopt},
      {"forward from the first row", 0, kForward, 2},
      {"forward from the last row", 2, kForward, std::nullopt},
      {"backward from the last row", 2, kBackward, 0},
      {"backward from the first row", 0, kBackward, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<int64_t> cell =
        Find(t, "x", true, RowFindRange(t, c.selected, c.direction));
    // Only the row matters here, so the cell number is divided by the column count: cell 5 of a
    // two-column table is row 2.
    EXPECT_EQ(cell ? std::optional<int64_t>(*cell / t.ColCount) : std::nullopt, c.row);
  }
}

TEST(FindInTable, CaseSensitiveOrFoldedAsTheSortFolds) {
  // The literal is split after \x9F because a hex escape takes in all hex digits that follow, and
  // the "e" of the word is one. The Windows-1252 literal below is split after \xDF for the same
  // reason.
  const Table utf8 = LoadBytes(
      "t\r\nABC\r\nStra\xC3\x9F"
      "e \xC3\x89t\xC3\xA9\r\n");
  const Table ansi = LoadBytes(
      "t\r\nABC\r\nStra\xDF"
      "e \xC9t\xE9\r\n");
  ASSERT_EQ(ansi.CodePage, AnsiCodePage::Windows1252);
  for (const Table* t : {&utf8, &ansi}) {
    SCOPED_TRACE(CodePageName(t->CodePage));
    EXPECT_EQ(Find(*t, "abc", false, All(*t)), 0);
    EXPECT_EQ(Find(*t, "abc", true, All(*t)), std::nullopt);
    EXPECT_EQ(Find(*t, "ABC", true, All(*t)), 0);
    EXPECT_EQ(Find(*t, "\xC3\xA9T\xC3\x89", false, All(*t)), 1);
    EXPECT_EQ(Find(*t, "\xC3\xA9T\xC3\x89", true, All(*t)), std::nullopt);
  }
}

// Unicode's case folding in UTF-8 tables: letters of every script, in two, three or four bytes.
TEST(FindInTable, UnicodeLettersOfEitherCaseFindEachOther) {
  const Table t = LoadBytes(
      "t\r\n"
      "\xCE\xB4\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1\r\n"  // δέλτα
      "\xD0\x96\xD0\x98\xD0\x97\xD0\x9D\xD0\xAC\r\n"  // ЖИЗНЬ
      "\xEA\xAD\xB0\xEA\xAD\xB1\r\n"                  // ꭰꭱ (Cherokee)
      "\xF0\x90\x90\xA8\r\n");                        // 𐐨 (Deseret)
  const struct {
    const char* needle;
    std::optional<int64_t> cell;
  } cases[] = {
      {"\xCE\x94\xCE\x88\xCE\x9B\xCE\xA4\xCE\x91", 0},  // ΔΈΛΤΑ
      {"\xCE\x88\xCE\x9B", 0},                          // ΈΛ
      {"\xCE\x95\xCE\x9B", std::nullopt},               // ΕΛ: the accent is a letter
      {"\xD0\xB6\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C", 1},  // жизнь
      {"\xE1\x8E\xA0\xE1\x8E\xA1", 2},                  // ᎠᎡ
      {"\xF0\x90\x90\x80", 3},                          // 𐐀
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    EXPECT_EQ(Find(t, c.needle, false, All(t)), c.cell);
    // The needles are written in the opposite case to the cells, so an exact search finds none of
    // them.
    EXPECT_EQ(Find(t, c.needle, true, All(t)), std::nullopt);
  }
}

TEST(FindInTable, SortedTableIsSearchedInDisplayOrder) {
  Table t = LoadBytes("n\r\nc x\r\na x\r\nb x\r\n");
  // Entries count from index 1 and name stored rows, also from 1: display row 0 is stored row 2,
  // "a x". The row "b x" is stored last but displayed in the middle, so it is the next match from
  // either end.
  t.DX = {0, 2, 3, 1};  // a, b, c
  t.CurrentRow = 0;
  EXPECT_EQ(Find(t, "x", true, CellFindRange(t, kForward)), 1);
  EXPECT_EQ(DisplayCell(t, 1, 0), "b x");
  t.CurrentRow = 2;
  EXPECT_EQ(Find(t, "x", true, CellFindRange(t, kBackward)), 1);
  EXPECT_EQ(Find(t, "c", true, All(t)), 2);
}

TEST(FindInTable, EditedCellsAreSearchedAndTheirOldBytesAreNot) {
  for (bool shortRows : {false, true}) {
    SCOPED_TRACE(shortRows ? "short rows" : "dense");
    Table t = LoadBytes("a,b,c\r\nold,keep,old\r\nold,,\r\n");
    if (shortRows) t = MakeTable({"a", "b", "c"}, {{"old", "keep", "old"}, {"old", "", ""}}, true);
    // SetCell takes the column first, then the row, both from 1. This call changes cell 0 and the
    // next one cell 5.
    ASSERT_TRUE(t.D.SetCell(1, 1, "new"));
    ASSERT_TRUE(t.D.SetCell(3, 2, "new old"));
    // "old" is now in cells 2, 3 and 5. A result of 0 would mean that the replaced text of the
    // first cell was still being searched.
    EXPECT_EQ(Find(t, "old", true, All(t)), 2);
    EXPECT_EQ(Find(t, "old", true, All(t, kBackward)), 5);
    EXPECT_EQ(Find(t, "new", true, All(t)), 0);
    EXPECT_EQ(Find(t, "keep", true, All(t, kBackward)), 1);
  }
}

TEST(FindInTable, LongTextsAndAHugeCell) {
  const std::string long259(259, 'q');
  std::string huge(10 << 20, 'q');
  // Replaces the last three bytes and keeps the size, so "qqend" occurs only at the very end of
  // the ten-megabyte cell and the search has to get through all of it.
  huge.replace(huge.size() - 3, 3, "end");
  const Table t = LoadBytes("a,b\r\n" + huge + "," + long259 + "\r\n");
  ASSERT_EQ(t.RowCount, 1);
  ASSERT_EQ(t.D.Cell(1, 1).size(), huge.size());
  EXPECT_EQ(Find(t, "QQEND", false, All(t)), 0);
  EXPECT_EQ(Find(t, long259, true, All(t, kBackward)), 1);
  // One character longer than cell 1, so the text fits only in the huge cell.
  EXPECT_EQ(Find(t, long259 + "q", true, All(t)), 0);
  EXPECT_EQ(Find(t, "x", true, All(t)), std::nullopt);
}

// A search that runs in slices finds what one that runs at once finds, wherever the slices end.
TEST(FindInTable, SlicesFindWhatOneSearchFinds) {
  std::mt19937 random(11);
  const char* const words[] = {"", "ab", "AB", "b", "xab", "\xC3\xA9", "a,b"};
  std::string file = "1,2,3\r\n";
  Rows rows;
  for (int r = 0; r < 40; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 3; ++c) row.push_back(words[random() % std::size(words)]);
    // Each cell is quoted because one of the words contains a comma. The loaded and the built
    // table therefore hold the same cells, one from file bytes and one put together from strings.
    for (int c = 0; c < 3; ++c) file += (c ? "," : "") + ("\"" + row[c] + "\"");
    file += "\r\n";
    rows.push_back(row);
  }
  Table loaded = LoadBytes(file);
  Table built = MakeTable({"1", "2", "3"}, rows, true);
  for (Table* t : {&loaded, &built}) {
    // Shuffles the display order by swaps among the entries from 1 on; entry 0 stays in place.
    for (size_t r = 1; r < t->DX.size(); ++r)
      std::swap(t->DX[r], t->DX[1 + random() % (t->DX.size() - 1)]);
    for (const char* needle : {"ab", "b", "\xC3\x89", "a,b", "zz"}) {
      for (FindDirection direction : {kForward, kBackward}) {
        for (int64_t from : {0, 7, 60}) {
          // Forty rows of three columns make 120 cells. A from of 7 gives cells 7 to 119 forward
          // and 0 to 112 backward, cutting the same number off the end where the search starts.
          const FindRange range = direction == kForward ? FindRange{from, 120, direction}
                                                        : FindRange{0, 120 - from, direction};
          const std::optional<int64_t> expected = SlowFind(*t, needle, false, range);
          for (int64_t budget : {1, 2, 5, 1000}) {
            SCOPED_TRACE(::testing::Message()
                         << needle << " from " << from << " budget " << budget
                         << (direction == kForward ? " forward" : " backward"));
            const FindNeedle n(needle, t->CodePage, false);
            // ContinueFind shortens this range to what is still unsearched, so each budget starts
            // with a fresh copy. The loop ends at a match or when nothing is left, as for "zz",
            // which no cell contains; a call that neither found anything nor shortened the range
            // would keep it running forever.
            FindRange left = range;
            std::optional<int64_t> found;
            while (!found && !left.Empty()) found = ContinueFind(*t, n, left, budget);
            EXPECT_EQ(found, expected);
          }
        }
      }
    }
  }
}

TEST(Replace, EveryOccurrenceExactlyAsWrittenLeftToRight) {
  struct Case {
    const char* name;
    const char* cell;
    const char* find;
    const char* with;
    const char* result;
  };
  const Case cases[] = {
      {"all occurrences", "abcabc", "b", "XY", "aXYcaXYc"},
      {"exact case only", "Abc abc ABC", "abc", "x", "Abc x ABC"},
      {"inserted text is not searched again", "aa", "a", "aa", "aaaa"},
      {"no overlap", "aaa", "aa", "b", "ba"},
      {"to nothing", "a,b,", ",", "", "ab"},
      {"no occurrence", "abc", "z", "y", "abc"},
      {"empty find changes nothing", "abc", "", "y", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The search resumes after the occurrence just replaced: in "aaa" the first two letters become
    // "b" and the single "a" left over no longer matches "aa", giving "ba".
    EXPECT_EQ(ReplaceAll(c.cell, c.find, c.with), c.result);
  }
}

TEST(Replace, CurrentCellThroughTheRowOrderInItsCodePage) {
  Table t = LoadBytes("n,m\r\nb\xE9t\xE9,z\r\nabc,\xC9t\xE9\r\n");
  ASSERT_EQ(t.CodePage, AnsiCodePage::Windows1252);
  // Display row 1 is stored row 1, the one with the accented letters. Taking the current row for a
  // stored row without this order would lead to "abc", where there is nothing to replace.
  t.DX = {0, 2, 1};
  t.CurrentRow = 1;
  t.CurrentCol = 0;
  EXPECT_EQ(ReplaceInCurrentCell(t, "\xC3\xA9", "\xC3\xA8\xD1\x8F"), ReplaceOutcome::Replaced);
  // A letter the page lacks is stored as "?" when it comes from the replacement text, but is not
  // looked for as "?" when it is in the find text: the case below finds nothing although the cell
  // now holds two question marks.
  EXPECT_EQ(t.D.Cell(1, 1), "b\xE8?t\xE8?");
  EXPECT_EQ(t.Dirty, 1);
  t.Dirty = 0;
  struct Case {
    const char* name;
    const char* find;
  };
  const Case cases[] = {{"no occurrence", "q"},
                        {"other case", "B"},
                        {"a letter the code page lacks", "\xD1\x8F"},
                        {"empty", ""},
                        {"the same text again", "t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replacing "t" by "t" finds an occurrence but leaves the cell's text as it was, and that
    // counts as Unchanged.
    EXPECT_EQ(ReplaceInCurrentCell(t, c.find, std::string(c.find) == "t" ? "t" : "x"),
              ReplaceOutcome::Unchanged);
    EXPECT_EQ(t.D.Cell(1, 1), "b\xE8?t\xE8?");
    // A Replace marks the table changed whether or not the cell held the text.
    EXPECT_EQ(t.Dirty, 1);
    // Cleared again so that the next case shows its own call setting the mark.
    t.Dirty = 0;
  }
}

}  // namespace
}  // namespace table
