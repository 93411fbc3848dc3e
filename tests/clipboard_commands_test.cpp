// Copy, Cut, Delete and Paste on a state built directly.

#include "zellom/commands/clipboard_commands.h"

#include <gtest/gtest.h>

#include "core/work_watch.h"
#include "test_support.h"
#include "zellom/rules/cell_content.h"

namespace zellom {
namespace {

using table::testing::Rows;

// The first row sets the column count, so rows must not be empty. Every column gets the same title
// "t", as these tests compare cells only.
ZellomState StateOf(const Rows& rows) {
  ZellomState s;
  s.table = table::testing::MakeTable(std::vector<std::string>(rows[0].size(), "t"), rows);
  return s;
}

void Select(ZellomState& s, std::initializer_list<BlockRect> blocks) {
  // Slot 0 holds a default block, so the given blocks start at index 1, the one ActiveBlock then
  // names.
  s.selection.Blocks = {{}};
  s.selection.Blocks.insert(s.selection.Blocks.end(), blocks);
  s.selection.ActiveBlock = 1;
}

const Rows k3x3 = {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}};

TEST(ClipboardCommands, CopyCutAndDelete) {
  ZellomState s = StateOf(k3x3);
  // Block corners are zero-based and give the column before the row, while the Rows literals are
  // indexed row first.
  Select(s, {{0, 0, 1, 1}, {2, 2, 2, 2}});
  const auto copy = CopyBlocks(s, CopyAction::Copy);
  ASSERT_TRUE(copy.has_value());
  // The later block comes out first: "i" and then a, b, d, e. A bar follows each cell, CR LF each
  // row, and an empty line closes each block.
  EXPECT_EQ(copy->text, "i|\r\n\r\na|b|\r\nd|e|\r\n\r\n");
  EXPECT_NE(copy->html.find("<td>i</td>"), std::string::npos);
  EXPECT_EQ(s.table.Dirty, 0);
  EXPECT_EQ(table::testing::CellsOf(s.table), k3x3);

  const auto cut = CopyBlocks(s, CopyAction::Cut);
  ASSERT_TRUE(cut.has_value());
  // Cut must read the cells before it clears them, or this text would differ from the plain
  // copy's.
  EXPECT_EQ(cut->text, copy->text);
  EXPECT_EQ(s.table.Dirty, 1);
  EXPECT_EQ(table::testing::CellsOf(s.table), (Rows{{"", "", "c"}, {"", "", "f"}, {"g", "h", ""}}));

  ZellomState d = StateOf(k3x3);
  // The corners run from bottom left (column 1, row 2) to top right (column 2, row 1). The command
  // has to order them itself to reach e, f, h and i.
  Select(d, {{1, 2, 2, 1}});
  const auto deleted = CopyBlocks(d, CopyAction::Delete);
  ASSERT_TRUE(deleted.has_value());
  // Delete still returns a value on success; only its text is empty.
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
  // The five extra bytes are the bar after the cell, the CR LF of the row and the CR LF that ends
  // the block.
  EXPECT_EQ(copy->text.size(), kMaxHtmlTextBytes + 5);
  EXPECT_TRUE(copy->html.empty());
  // The limit goes by the text copied, not by the table: the small cell beside the huge one still
  // gets HTML.
  Select(s, {{1, 0, 1, 0}});
  EXPECT_FALSE(CopyBlocks(s, CopyAction::Copy)->html.empty());
}

// Counts what the journal is told.
class ChangesTold : public table::TableChangeSink {
 public:
  void CellChanged(const table::Table&, int32_t, int32_t) override { ++told; }
  void BlockChanged(const table::Table&, int32_t, int32_t, int32_t, int32_t) override { ++told; }
  // Not counted, like SortChanged below, so told rises only for the other notifications.
  void RowOrderInEffect(const table::Table&) override {}
  void ShapeChanged(const table::ShapeChange&, std::string_view) override { ++told; }
  void TitleChanged(const table::Table&, int32_t) override { ++told; }
  void RowsReordered(std::span<const int32_t>) override { ++told; }
  void ReencodedToUtf8() override { ++told; }
  void SortChanged(std::string_view) override {}
  void CodePageChanged(const table::Table&) override { ++told; }
  int told = 0;
};

// ESC that comes once the work has written its last slice, before the runner has ended it: the
// command is over, so it keeps what it wrote and tells the journal, as a command not stopped.
TEST(ClipboardCommands, AStopAfterTheLastSliceLeavesAFinishedCommand) {
  // The work gets a watch that nobody stops, so it runs to its end. The false returned afterwards
  // is how a runner reports a stop.
  const table::WorkRunner stoppedAtTheEnd = [](const table::WatchedWork& work) {
    table::WorkWatch watch;
    work(watch);
    return false;
  };
  const Rows numbers = {{"1", "2"}, {"3", "4"}};
  enum class Kind { Paste, Fill, Format };
  for (const Kind kind : {Kind::Paste, Kind::Fill, Kind::Format}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ZellomState s = StateOf(numbers);
    ChangesTold journal;
    s.table.Changes = &journal;
    Select(s, {{0, 0, 1, 1}});
    s.table.CurrentRow = s.table.CurrentCol = 0;
    Rows expected;
    switch (kind) {
      case Kind::Paste:
        // The text has the form a copy writes, so the bar at a row's end must not add a third,
        // empty column.
        EXPECT_EQ(PasteBlockTextThrough(stoppedAtTheEnd, s,
                                        [] { return std::string("p|q|\r\nr|s|\r\n"); }),
                  BlockOutcome::Done);
        expected = {{"p", "q"}, {"r", "s"}};
        break;
      case Kind::Fill:
        EXPECT_EQ(FillCellsThrough(stoppedAtTheEnd, s.table, s.selection, FillKind::CornerAll),
                  FormatOutcome::Done);
        // CornerAll spreads the block's top left cell, "1", over all four cells.
        expected = {{"1", "1"}, {"1", "1"}};
        break;
      case Kind::Format:
        EXPECT_EQ(
            FormatCellsThrough(stoppedAtTheEnd, s.table, s.selection, FormatKind::Currency, {}),
            FormatOutcome::Done);
        expected = {{"$1.00", "$2.00"}, {"$3.00", "$4.00"}};
        break;
    }
    EXPECT_EQ(table::testing::CellsOf(s.table), expected);
    EXPECT_EQ(s.table.Dirty, 1);
    // A raised Dirty without a told journal would mean that the late stop skipped the command's
    // last step.
    EXPECT_GT(journal.told, 0);
  }
}

}  // namespace
}  // namespace zellom
