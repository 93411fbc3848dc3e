/*
 * Pins down the clipboard formats for selected table blocks, both the writing and the reading.
 * Blocks go out through BlocksText as separated text or through BlocksHtml as HTML tables, and
 * PasteText turns text back into cells from a given top-left position, clipped to the table. The
 * quoting applied on the way out has to match what the paste undoes, which the round-trip test
 * checks by joining the two.
 */
#include "zellom/rules/block_text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zellom {
namespace {

using table::testing::Rows;

// Every cell starts with the same visible text, so a stray write, or an empty cell that should
// have been written, shows up against the fill.
table::Table Filled(int rows, int cols, const std::string& fill = ".") {
  return table::testing::MakeTable(
      std::vector<std::string>(static_cast<size_t>(cols), "t"),
      Rows(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols), fill)));
}

// The list begins with a default rectangle and the given blocks follow from index 1; the expected
// texts have no section for that first entry. A rectangle is column, row, column, row, with its
// corners in either order: {2, 1, 1, 0} spans columns 1 to 2 and rows 0 to 1.
Selection Blocks(std::initializer_list<BlockRect> blocks) {
  Selection s;
  s.Blocks = {{}};
  s.Blocks.insert(s.Blocks.end(), blocks);
  return s;
}

TEST(BlockText, OneAndTwoBlocks) {
  table::Table t = table::testing::MakeTable({"x", "y", "z"}, {{"a", "b", "e"}, {"c", "d", "f"}});
  // Each cell is followed by the separator, the last of a row included, each row by CRLF, and each
  // block by one more CRLF. PasteText counts columns by these trailing separators.
  EXPECT_EQ(BlocksText(t, Blocks({{1, 1, 0, 0}}), "|"), "a|b|\r\nc|d|\r\n\r\n");
  // The block created last comes first; a block dragged up and left reads top-left first.
  EXPECT_EQ(BlocksText(t, Blocks({{0, 0, 0, 1}, {2, 1, 1, 0}}), "|"),
            "b|e|\r\nd|f|\r\n\r\na|\r\nc|\r\n\r\n");
  // The displayed row order, not the stored one.
  t.DX = {0, 2, 1};
  // Display row 0 takes its stored row from DX[1], as entry 0 only leads the list. With DX[1] = 2
  // the second stored row, c, comes out before a.
  EXPECT_EQ(BlocksText(t, Blocks({{0, 0, 0, 1}}), ";"), "c;\r\na;\r\n\r\n");
}

// A cell gets quotes, with its inner quotes doubled, when it starts with a quote, holds CR or LF,
// or would let the separator be found too early. With ;; as separator, a bare a; would be written
// as a;;; and the first match, at index 1, would cut the cell to a. A cell that merely ends like
// the separator's second character causes no early match and stays bare.
TEST(BlockText, CellsThatWouldNotReadBackWholeAreQuoted) {
  struct Case {
    const char* name;
    std::string cell;
    std::string sep;
    // Holds the cell and its trailing separator only; the row and block line ends are added at the
    // comparison.
    std::string written;
  };
  const Case cases[] = {
      {"plain", "abc", "|", "abc|"},
      {"empty", "", "|", "|"},
      {"inner quote stays plain", "x\"y", "|", "x\"y|"},
      {"separator", "a|b", "|", "\"a|b\"|"},
      {"crlf", "l1\r\nl2", "|", "\"l1\r\nl2\"|"},
      {"lone lf", "l1\nl2", "|", "\"l1\nl2\"|"},
      {"lone cr", "l1\rl2", "|", "\"l1\rl2\"|"},
      {"leading quote", "\"q\"", "|", "\"\"\"q\"\"\"|"},
      {"long separator", "a<>b", "<>", "\"a<>b\"<>"},
      {"long separator begun by the cell's end", "a;", ";;", "\"a;\";;"},
      {"long separator's end at the cell's end", "a>", "<>", "a><>"},
      {"separator of another setting", "a|b", ";", "a|b;"},
      {"a quote in the separator turns quoting off", "a\"b\r\n", "\"", "a\"b\r\n\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::Table t = table::testing::MakeTable({"t"}, {{c.cell}});
    EXPECT_EQ(BlocksText(t, Blocks({{0, 0, 0, 0}}), c.sep), c.written + "\r\n\r\n");
  }
}

TEST(BlockText, AnEmptySeparatorSettingReadsAsThePipe) {
  EXPECT_EQ(CopySeparator("", table::AnsiCodePage::Utf8), "|");
  EXPECT_EQ(CopySeparator(";", table::AnsiCodePage::Utf8), ";");
  // The setting is UTF-8, but the separator must be in the table's own bytes to match its cells:
  // C2 A7 becomes the single Windows-1252 byte A7.
  EXPECT_EQ(CopySeparator("\xC2\xA7", table::AnsiCodePage::Windows1252), "\xA7");
}

TEST(BlockText, HtmlHoldsTheSameCellsEscaped) {
  table::Table t = table::testing::MakeTable({"x", "y"}, {{"<a&b>", "\"q\""}, {"l1\r\nl2", "d"}});
  t.CodePage = table::AnsiCodePage::Utf8;
  const std::string html = BlocksHtml(t, Blocks({{0, 0, 0, 0}, {0, 0, 1, 1}}));
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  // A CRLF inside a cell counts as one break, not two.
  const std::string wide =
      "<table>\n<tr><td>&lt;a&amp;b&gt;</td><td>&quot;q&quot;</td></tr>\n"
      "<tr><td>l1<br>l2</td><td>d</td></tr>\n</table>\n";
  const std::string single = "<table>\n<tr><td>&lt;a&amp;b&gt;</td></tr>\n</table>\n";
  // The newest block first, as in the text.
  EXPECT_NE(html.find(wide + single), std::string::npos) << html;
  // Windows-1252 bytes arrive as their characters.
  table::Table w = table::testing::MakeTable({"x"}, {{"caf\xE9"}});
  w.CodePage = table::AnsiCodePage::Windows1252;
  EXPECT_NE(BlocksHtml(w, Blocks({{0, 0, 0, 0}})).find("<td>caf\xC3\xA9</td>"), std::string::npos);
}

TEST(PasteText, Rules) {
  struct Case {
    const char* name;
    std::string text;
    int32_t top, left;
    Rows cells;  // a 3 x 3 table of "." before the paste
    // The extent written after clipping, not the size of the pasted text.
    int32_t rows, cols;
  };
  // Where separators are used, the first line's count fixes the columns: a|b gives one and drops
  // b, a|b| gives two. Later lines are cut or padded with empty cells to fit, and an empty line
  // ends the block. Text with no separator at all is one column, where an empty line is an empty
  // cell. Tab-separated rows also count the field after the last tab, and an empty line there is a
  // row. An unclosed quote swallows the rest, so its field never meets a trailing separator and is
  // dropped.
  const Case cases[] = {
      {"single word", "hello", 1, 1, {{".", ".", "."}, {".", "hello", "."}, {".", ".", "."}}, 1, 1},
      {"single word and its line end",
       "hello\r\n",
       0,
       0,
       {{"hello", ".", "."}, {".", ".", "."}, {".", ".", "."}},
       1,
       1},
      {"single value kept raw",
       "\"q",
       0,
       0,
       {{"\"q", ".", "."}, {".", ".", "."}, {".", ".", "."}},
       1,
       1},
      // A single column copied elsewhere: each line is one cell, down the column.
      {"lines without separators are one column",
       "x\r\n\"y\r\n",
       0,
       1,
       {{".", "x", "."}, {".", "\"y", "."}, {".", ".", "."}},
       2,
       1},
      {"a column is clipped at the last row",
       "a\nb\n\nd\n",
       1,
       2,
       {{".", ".", "."}, {".", ".", "a"}, {".", ".", "b"}},
       2,
       1},
      {"empty lines of a column are empty cells",
       "a\r\n\r\nc",
       0,
       0,
       {{"a", ".", "."}, {"", ".", "."}, {"c", ".", "."}},
       3,
       1},
      {"no separator on the first line gives no column",
       "x\r\ny|z|",
       0,
       0,
       {{".", ".", "."}, {".", ".", "."}, {".", ".", "."}},
       0,
       0},
      {"a line without a trailing separator",
       "a|b",
       0,
       0,
       {{"a", ".", "."}, {".", ".", "."}, {".", ".", "."}},
       1,
       1},
      {"later lines give the first line's columns",
       "a|b|\r\nc\r\nd|e|f|\r\n\r\n",
       0,
       0,
       {{"a", "b", "."}, {"c", "", "."}, {"d", "e", "."}},
       3,
       2},
      {"clipped at the last row",
       "a|b|\r\nc|d|\r\n\r\n",
       2,
       0,
       {{".", ".", "."}, {".", ".", "."}, {"a", "b", "."}},
       1,
       2},
      {"clipped at the last column",
       "a|b|c|\r\nd|e|f|\r\n\r\n",
       0,
       1,
       {{".", "a", "b"}, {".", "d", "e"}, {".", ".", "."}},
       2,
       2},
      {"only the first block",
       "a|\r\n\r\nb|\r\nc|\r\n\r\n",
       0,
       0,
       {{"a", ".", "."}, {".", ".", "."}, {".", ".", "."}},
       1,
       1},
      {"the last line end adds no row",
       "a|b|\r\n",
       0,
       0,
       {{"a", "b", "."}, {".", ".", "."}, {".", ".", "."}},
       1,
       2},
      {"lf line ends", "a|\nb|\n", 0, 0, {{"a", ".", "."}, {"b", ".", "."}, {".", ".", "."}}, 2, 1},
      {"quoted fields hold breaks and separators",
       "\"l1\r\nl2\"|\"x|y\"|\r\n\"\"\"q\"|z|\r\n",
       0,
       1,
       {{".", "l1\r\nl2", "x|y"}, {".", "\"q", "z"}, {".", ".", "."}},
       2,
       2},
      {"an unclosed quote runs to the end",
       "a|\"b|\r\nc|",
       0,
       0,
       {{"a", ".", "."}, {".", ".", "."}, {".", ".", "."}},
       1,
       1},
      {"spreadsheet rows",
       "a\tb\nc\td\n",
       1,
       1,
       {{".", ".", "."}, {".", "a", "b"}, {".", "c", "d"}},
       2,
       2},
      {"spreadsheet quoted fields and crlf",
       "\"x\ny\"\t\"t\tu\"\r\n\t\r\n",
       0,
       0,
       {{"x\ny", "t\tu", "."}, {"", "", "."}, {".", ".", "."}},
       2,
       2},
      {"spreadsheet empty line is a row",
       "a\t1\n\nb\t2\n",
       0,
       1,
       {{".", "a", "1"}, {".", "", ""}, {".", "b", "2"}},
       3,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::Table t = Filled(3, 3);
    const PasteExtent extent = PasteText(t, c.top, c.left, c.text, "|");
    // Stored is true even for the case that yields no columns: an empty extent is not a failure.
    EXPECT_TRUE(extent.stored);
    EXPECT_EQ(extent.rows, c.rows);
    EXPECT_EQ(extent.cols, c.cols);
    const Rows cells = table::testing::CellsOf(t);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells, c.cells);
  }
}

// What Copy writes, Paste reads back: every cell byte for byte, its neighbours untouched.
TEST(PasteText, BlockTextRoundTripsEveryCell) {
  const Rows cells = {{"|", "a|b", "l1\r\nl2", "\n"},
                      {"\r", "\"q", "x\"y", ""},
                      {"\"\"", "|\r\n|", " pad ", "\"a\r\nb\"|"}};
  for (const std::string sep : {"|", "<>", "\t"}) {
    SCOPED_TRACE(sep);
    const table::Table from = table::testing::MakeTable({"a", "b", "c", "d"}, cells);
    const std::string text = BlocksText(from, Blocks({{0, 0, 3, 2}}), sep);
    table::Table to = Filled(5, 6);
    const PasteExtent extent = PasteText(to, 1, 1, text, sep);
    EXPECT_EQ(extent.rows, 3);
    // With a tab as the separator each copied row still ends in one. By the spreadsheet rule four
    // tabs would mean five columns, so this text has to be read as a copied block.
    EXPECT_EQ(extent.cols, 4);
    const Rows back = table::testing::CellsOf(to);
    ASSERT_EQ(back.size(), 5u);
    for (size_t r = 0; r < 5; ++r) {
      for (size_t c = 0; c < 6; ++c) {
        // The 3 x 4 paste leaves a border of filler on all four sides of the 5 x 6 table, so a
        // write one cell off is caught in any direction.
        const bool inside = r >= 1 && r <= 3 && c >= 1 && c <= 4;
        EXPECT_EQ(back[r][c], inside ? cells[r - 1][c - 1] : ".") << r << "," << c;
      }
    }
  }
}

// A huge clipboard text fills what fits: a million fields on one line and many lines below
// the table's end.
TEST(PasteText, HugeTextsClipToTheTable) {
  std::string wide;
  for (int i = 0; i < 1'000'000; ++i) wide += std::to_string(i) + "|";
  wide += "\r\nx|y|\r\n";
  for (int i = 0; i < 100'000; ++i) wide += "more|lines|\r\n";
  table::Table t = Filled(2, 3);
  const PasteExtent extent = PasteText(t, 0, 1, wide, "|");
  // From column 1 of 3 only the fields 0 and 1 fit, and only the first two lines have a row to go
  // to.
  EXPECT_EQ(extent.rows, 2);
  EXPECT_EQ(extent.cols, 2);
  EXPECT_EQ(table::testing::CellsOf(t), (Rows{{".", "0", "1"}, {".", "x", "y"}}));
  // No more than the written cells went into the store.
  EXPECT_LE(t.D.ArenaSize(), 16u);
}

}  // namespace
}  // namespace zellom
