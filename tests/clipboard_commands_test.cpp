// Copy, Cut, Delete, Paste and Undo on a state built directly.

#include "zellom/clipboard_commands.h"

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

// Cut, select elsewhere, Undo: the cells come back at the new corner, the cut ones stay empty;
// a second Undo has nothing left.
TEST(ClipboardCommands, UndoWritesAtTheLastBlocksCornerOnce) {
  ZellomState s = StateOf(k3x3);
  Select(s, {{0, 0, 1, 1}});
  ASSERT_TRUE(RecordUndo(s));
  EXPECT_FALSE(s.undo.Empty());
  ASSERT_TRUE(CopyBlocks(s, CopyAction::Cut).has_value());
  Select(s, {{1, 1, 1, 1}});
  s.table.Dirty = 0;
  EXPECT_EQ(UndoLast(s), BlockOutcome::Done);
  EXPECT_EQ(s.table.Dirty, 1);
  EXPECT_TRUE(s.undo.Empty());
  EXPECT_EQ(table::testing::CellsOf(s.table),
            (Rows{{"", "", "c"}, {"", "a", "b"}, {"g", "d", "e"}}));
  EXPECT_EQ(s.selection.Blocks.back(), (BlockRect{1, 1, 2, 2}));
  s.table.Dirty = 0;
  EXPECT_EQ(UndoLast(s), BlockOutcome::NothingToDo);
  EXPECT_EQ(s.table.Dirty, 0);
}

TEST(ClipboardCommands, UndoClipsToTheTableAndFollowsTheRowOrder) {
  ZellomState s = StateOf(k3x3);
  Select(s, {{0, 0, 2, 2}});
  ASSERT_TRUE(RecordUndo(s));
  (void)CopyBlocks(s, CopyAction::Delete);
  // Display row 0 now shows storage row 3.
  s.table.DX = {0, 3, 1, 2};
  Select(s, {{2, 2, 1, 1}});
  EXPECT_EQ(UndoLast(s), BlockOutcome::Done);
  EXPECT_EQ(s.selection.Blocks.back(), (BlockRect{1, 1, 2, 2}));
  // Display rows 1 and 2 are storage rows 1 and 2.
  EXPECT_EQ(table::testing::CellsOf(s.table), (Rows{{"", "", ""}, {"", "a", "b"}, {"", "d", "e"}}));
}

TEST(ClipboardCommands, PasteCoversTheWrittenCells) {
  struct Case {
    const char* name;
    std::string text;
    BlockRect before, after;
    BlockOutcome outcome;
  };
  const Case cases[] = {
      {"two by two", "x|y|\r\nz|w|\r\n\r\n", {2, 2, 0, 0}, {0, 0, 1, 1}, BlockOutcome::Done},
      {"clipped", "x|y|\r\nz|w|\r\n\r\n", {2, 2, 2, 2}, {2, 2, 2, 2}, BlockOutcome::Done},
      {"one column", "x\r\ny", {1, 1, 2, 2}, {1, 1, 1, 2}, BlockOutcome::Done},
      {"empty", "", {1, 1, 2, 2}, {1, 1, 2, 2}, BlockOutcome::NothingToDo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZellomState s = StateOf(k3x3);
    Select(s, {{0, 0, 0, 0}, c.before});
    EXPECT_EQ(PasteBlockText(s, c.text), c.outcome);
    EXPECT_EQ(s.table.Dirty, 1);  // also when nothing was pasted
    EXPECT_EQ(s.selection.Blocks.back(), c.after);
    EXPECT_EQ(s.selection.Blocks[1], (BlockRect{0, 0, 0, 0}));
  }
}

TEST(ClipboardCommands, AnEmptySeparatorSettingCopiesWithThePipe) {
  ZellomState s = StateOf(k3x3);
  s.settings.CopySep = "";
  Select(s, {{0, 0, 1, 0}});
  EXPECT_EQ(CopyBlocks(s, CopyAction::Copy)->text, "a|b|\r\n\r\n");
  Select(s, {{1, 1, 1, 1}});
  EXPECT_EQ(PasteBlockText(s, "x|y|"), BlockOutcome::Done);
  EXPECT_EQ(table::testing::CellsOf(s.table)[1], (std::vector<std::string>{"d", "x", "y"}));
}

// The record keeps handles; once the store they point into is about to go, it keeps texts of
// its own, so an undo after a load writes the old texts, never freed bytes.
TEST(ClipboardCommands, TheUndoRecordOutlivesItsStore) {
  ZellomState s = StateOf(k3x3);
  ASSERT_TRUE(s.table.D.SetCell(1, 1, "edited text"));
  ASSERT_TRUE(s.table.D.SetCell(2, 1, std::string(5000, 'L')));
  Select(s, {{0, 0, 1, 1}});
  ASSERT_TRUE(RecordUndo(s));
  EXPECT_EQ(s.undo.MemoryBytes(), 4 * sizeof(table::CellHandle));
  ASSERT_TRUE(s.undo.TakeTexts(s.table.D));
  EXPECT_TRUE(s.undo.OwnsTexts());
  s.table = table::testing::MakeTable({"n", "m"}, {{"1", "2"}, {"3", "4"}});
  Select(s, {{1, 0, 1, 0}});
  EXPECT_EQ(UndoLast(s), BlockOutcome::Done);
  EXPECT_EQ(table::testing::CellsOf(s.table), (Rows{{"1", "edited text"}, {"3", "d"}}));
  EXPECT_TRUE(s.undo.Empty());
}

// The record keeps the bytes of the table it was taken from; a table loaded since may be in
// another code page, so the texts are carried over as characters, never as bytes that would
// read as other characters there.
TEST(ClipboardCommands, UndoAfterALoadKeepsTheCharacters) {
  struct Case {
    const char* name;
    table::AnsiCodePage from, to;
    std::string cell, written;
    BlockOutcome outcome;
  };
  const table::AnsiCodePage utf8 = table::AnsiCodePage::Utf8;
  const table::AnsiCodePage w1252 = table::AnsiCodePage::Windows1252;
  const Case cases[] = {
      {"1252 to UTF-8", w1252, utf8, "caf\xE9", "caf\xC3\xA9", BlockOutcome::Done},
      {"UTF-8 to 1252", utf8, w1252, "caf\xC3\xA9", "caf\xE9", BlockOutcome::Done},
      {"same page", utf8, utf8, "caf\xC3\xA9", "caf\xC3\xA9", BlockOutcome::Done},
      {"a character 1252 has no byte for", utf8, w1252, "\xE4\xB8\xAD", "x", BlockOutcome::NotHeld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZellomState s = StateOf({{c.cell}});
    s.table.CodePage = c.from;
    Select(s, {{0, 0, 0, 0}});
    ASSERT_TRUE(RecordUndo(s));
    ASSERT_TRUE(s.undo.TakeTexts(s.table.D));
    s.table = table::testing::MakeTable({"t"}, {{"x"}});
    s.table.CodePage = c.to;
    char32_t notHeld = 0;
    EXPECT_EQ(UndoLast(s, &notHeld), c.outcome);
    EXPECT_EQ(table::testing::CellsOf(s.table)[0][0], c.written);
    EXPECT_EQ(s.undo.Empty(), c.outcome == BlockOutcome::Done);
    EXPECT_EQ(notHeld, c.outcome == BlockOutcome::NotHeld ? U'\u4E2D' : 0);
  }
}

// The short-row layout keeps only a row's cells up to its last non-empty one: an undo may have
// to widen a row again.
TEST(ClipboardCommands, UndoIntoShortRows) {
  Rows rows(3, std::vector<std::string>(6, ""));
  rows[0] = {"a", "b", "c", "d", "e", "f"};
  ZellomState s;
  s.table = table::testing::MakeTable(std::vector<std::string>(6, "t"), rows, true);
  Select(s, {{0, 0, 5, 0}});
  ASSERT_TRUE(RecordUndo(s));
  Select(s, {{0, 2, 0, 2}});
  EXPECT_EQ(UndoLast(s), BlockOutcome::Done);
  EXPECT_EQ(table::testing::CellsOf(s.table)[2], rows[0]);
  std::string why;
  EXPECT_TRUE(s.table.D.IsConsistent(&why)) << why;
}

TEST(ClipboardCommands, ARecordThatDoesNotFitIsRefused) {
  ZellomState s = StateOf(k3x3);
  Select(s, {{0, 0, 2, 2}});
  table::ByteBuffer::FailAllocationForTesting(0);
  const table::testing::OnScopeExit reset([] { table::ByteBuffer::FailAllocationForTesting(-1); });
  EXPECT_FALSE(RecordUndo(s));
  EXPECT_TRUE(s.undo.Empty());
}

}  // namespace
}  // namespace zellom
