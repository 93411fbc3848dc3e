// Copy, Cut, Delete and Paste on a state built directly.

#include "zellom/commands/clipboard_commands.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zellom {
namespace {

using table::testing::Rows;

ZellomState StateOf(const Rows& rows) {
  ZellomState s;
  s.table = table::testing::MakeTable(std::vector<std::string>(rows[0].size(), "t"), rows);
  return s;
}

void Select(ZellomState& s, std::initializer_list<BlockRect> blocks) {
  s.selection.Blocks = {{}};
  s.selection.Blocks.insert(s.selection.Blocks.end(), blocks);
  s.selection.ActiveBlock = 1;
}

const Rows k3x3 = {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}};

TEST(ClipboardCommands, CopyCutAndDelete) {
  ZellomState s = StateOf(k3x3);
  Select(s, {{0, 0, 1, 1}, {2, 2, 2, 2}});
  const auto copy = CopyBlocks(s, CopyAction::Copy);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->text, "i|\r\n\r\na|b|\r\nd|e|\r\n\r\n");
  EXPECT_NE(copy->html.find("<td>i</td>"), std::string::npos);
  EXPECT_EQ(s.table.Dirty, 0);
  EXPECT_EQ(table::testing::CellsOf(s.table), k3x3);

  const auto cut = CopyBlocks(s, CopyAction::Cut);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->text, copy->text);
  EXPECT_EQ(s.table.Dirty, 1);
  EXPECT_EQ(table::testing::CellsOf(s.table), (Rows{{"", "", "c"}, {"", "", "f"}, {"g", "h", ""}}));

  ZellomState d = StateOf(k3x3);
  Select(d, {{1, 2, 2, 1}});
  const auto deleted = CopyBlocks(d, CopyAction::Delete);
  ASSERT_TRUE(deleted.has_value());
  EXPECT_TRUE(deleted->text.empty());
  EXPECT_EQ(d.table.Dirty, 1);
  EXPECT_EQ(table::testing::CellsOf(d.table),
            (Rows{{"a", "b", "c"}, {"d", "", ""}, {"g", "", ""}}));
}

// A copy too big for a spreadsheet to want as a table goes on the clipboard as text only.
TEST(ClipboardCommands, AHugeCopyHasNoHtml) {
  ZellomState s = StateOf({{std::string(kMaxHtmlTextBytes, 'x'), "y"}});
  Select(s, {{0, 0, 0, 0}});
  const auto copy = CopyBlocks(s, CopyAction::Copy);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->text.size(), kMaxHtmlTextBytes + 5);
  EXPECT_TRUE(copy->html.empty());
  Select(s, {{1, 0, 1, 0}});
  EXPECT_FALSE(CopyBlocks(s, CopyAction::Copy)->html.empty());
}

}  // namespace
}  // namespace zellom
