/*
 * Checks the in-place conversion of a table to UTF-8: for Windows-1252 input the titles, cells,
 * code page and dirty flag must all follow, while a table already in UTF-8 must keep its texts and
 * stay unmodified.
 */
#include "core/code_page_conversion.h"

#include <gtest/gtest.h>

#include "core/table.h"
#include "core/table_shape.h"
#include "test_support.h"

namespace table {
namespace {

using testing::CellsOf;
using testing::MakeTable;
using testing::Rows;
using testing::TitlesOf;

TEST(ConvertToUtf8, ReencodesEveryTitleAndCellOfAWindows1252Table) {
  for (bool shortRows : {false, true}) {
    SCOPED_TRACE(shortRows ? "short rows" : "dense");
    // The mark is a literal of its own because a hex escape takes in all hex digits that follow
    // it, and c, a and f are hex digits.
    Table t =
        MakeTable({"\xEF\xBB\xBF"
                   "caf\xE9",
                   "b", "c"},
                  {{"plain", "\x80 5", ""}, {"", "", ""}, {"\xE9t\xE9", "\x81", "x"}}, shortRows);
    t.CodePage = AnsiCodePage::Windows1252;
    const CellHandle plain = t.D.Handle(1, 1);
    ASSERT_TRUE(ConvertToUtf8(t));
    EXPECT_EQ(t.CodePage, AnsiCodePage::Utf8);
    EXPECT_EQ(t.Dirty, 1);
    // The mark stays a mark; the undefined byte 0x81 becomes the control of its number.
    EXPECT_EQ(TitlesOf(t), (std::vector<std::string>{"\xEF\xBB\xBF"
                                                     "caf\xC3\xA9",
                                                     "b", "c"}));
    ASSERT_EQ(t.RowCount, 3);
    EXPECT_EQ(CellsOf(t), (Rows{{"plain", "\xE2\x82\xAC 5", ""},
                                {"", "", ""},
                                {"\xC3\xA9t\xC3\xA9", "\xC2\x81", "x"}}));
    // Plain ASCII has the same bytes in both code pages, so this cell must keep the very handle
    // read before the conversion.
    EXPECT_EQ(t.D.Handle(1, 1), plain);
    std::string why;
    EXPECT_TRUE(TableIsConsistent(t, &why)) << why;
  }
}

TEST(ConvertToUtf8, LeavesAUtf8TableAlone) {
  Table t = MakeTable({"caf\xC3\xA9"}, {{"\xC3\xA9"}});
  const Rows before = CellsOf(t);
  ASSERT_TRUE(ConvertToUtf8(t));
  EXPECT_EQ(CellsOf(t), before);
  EXPECT_EQ(TitlesOf(t), std::vector<std::string>{"caf\xC3\xA9"});
  EXPECT_EQ(t.Dirty, 0);
}

}  // namespace
}  // namespace table
