// Copy, Cut, Delete, Paste and Undo in the real Zellom window, with real keys and clicks; the
// clipboard is the scripted services' one.

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

#include "core/byte_buffer.h"
#include "grid/widgets/window_document_host.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

using table::testing::Rows;

class ZellomClipboardTest : public ZellomWindowTest {
 protected:
  // Clicks the top-left cell and stretches the block with Shift+arrows.
  void SelectBlock(MainWindow& w, int row, int col, int rows, int cols) {
    Click(w, row, col);
    for (int i = 1; i < cols; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);
    for (int i = 1; i < rows; ++i) Key(Qt::Key_Down, Qt::ShiftModifier);
  }
  Rows Cells(MainWindow& w) { return table::testing::CellsOf(w.State().table); }
  bool UndoEnabled(MainWindow& w) { return w.Action(kCmdUndo)->isEnabled(); }

  const std::string kTable = "a,b,c\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n";
};

TEST_F(ZellomClipboardTest, CopyAndDeleteWithTheKeysThenUndo) {
  MainWindow& w = StartOn(kTable);
  EXPECT_FALSE(UndoEnabled(w));
  SelectBlock(w, 0, 0, 2, 2);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(ui_.clipboard, "1|2|\r\n4|5|\r\n\r\n");
  EXPECT_TRUE(ui_.clipboardHtml.contains("<tr><td>1</td><td>2</td></tr>"))
      << ui_.clipboardHtml.toStdString();
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_FALSE(UndoEnabled(w));

  // Delete leaves the clipboard as it was.
  ui_.clipboard = QStringLiteral("kept");
  Key(Qt::Key_Delete);
  EXPECT_EQ(ui_.clipboard, "kept");
  EXPECT_EQ(Cells(w), (Rows{{"", "", "3"}, {"", "", "6"}, {"7", "8", "9"}}));
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_TRUE(UndoEnabled(w));
  EXPECT_EQ(w.FixedEditor()->text(), "");

  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  EXPECT_FALSE(UndoEnabled(w));
  EXPECT_EQ(w.FixedEditor()->text(), "1");
  EXPECT_EQ(ui_.beeps, 0);
  // Nothing more to undo: the second Undo beeps and changes nothing.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_EQ(Cells(w)[0][0], "1");
}

// Cut, select another cell, Undo: the cut cells come back where they were cut, not at the new
// cell, and nothing else changes.
TEST_F(ZellomClipboardTest, CutThenUndoAtAnotherCell) {
  MainWindow& w = StartOn(kTable);
  SelectBlock(w, 0, 0, 2, 2);
  w.Action(kCmdCut)->trigger();
  EXPECT_EQ(ui_.clipboard, "1|2|\r\n4|5|\r\n\r\n");
  EXPECT_EQ(w.FixedEditor()->text(), "");  // the current cell was cut
  EXPECT_TRUE(UndoEnabled(w));
  Click(w, 1, 1);
  w.Action(kCmdUndo)->trigger();
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  EXPECT_FALSE(UndoEnabled(w));
  EXPECT_TRUE(w.Action(kCmdRedo)->isEnabled());
  EXPECT_EQ(w.StatusText(3), "Undone: Cut (2 x 2 cells)");
}

// Ctrl+X and the cell menu's Cut record for undo as the toolbar button does.
TEST_F(ZellomClipboardTest, EveryCutAndDeleteCanBeUndone) {
  struct Case {
    const char* name;
    std::function<void(MainWindow&)> run;
  };
  const Case cases[] = {
      {"Ctrl+X", [this](MainWindow&) { Key(Qt::Key_X, Qt::ControlModifier); }},
      {"cell menu Cut", [](MainWindow& w) { MenuAction(w.CellMenu(), kCmdCellCut)->trigger(); }},
      {"cell menu Delete",
       [](MainWindow& w) { MenuAction(w.CellMenu(), kCmdCellDelete)->trigger(); }},
      {"toolbar Delete", [](MainWindow& w) { w.Action(kCmdDelete)->trigger(); }},
  };
  MainWindow& w = StartOn(kTable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectBlock(w, 1, 1, 2, 2);
    c.run(w);
    EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "", ""}, {"7", "", ""}}));
    EXPECT_TRUE(UndoEnabled(w));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  }
  EXPECT_EQ(ui_.beeps, 0);
}

// Cells holding line breaks or the separator go through the clipboard and the undo record
// whole: their neighbours are never written.
TEST_F(ZellomClipboardTest, MultiLineAndSeparatorCellsRoundTripByteForByte) {
  const std::string multi = "l1\r\nl2\nl3";
  const std::string pipes = "x|y|";
  MainWindow& w =
      StartOn("a,b,c\r\n\"" + multi + "\"," + pipes + ",\"\"\"q\"\r\n1,2,3\r\n4,5,6\r\n");
  const Rows before = Cells(w);
  ASSERT_EQ(before[0][1], pipes);
  ASSERT_NE(before[0][0].find('\n'), std::string::npos);
  SelectBlock(w, 0, 0, 1, 3);
  Key(Qt::Key_C, Qt::ControlModifier);
  Click(w, 1, 0);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Cells(w), (Rows{before[0], before[0], before[2]}));
  EXPECT_EQ(NormalizeBlock(w.State().selection.Blocks.back()), (BlockRect{0, 1, 2, 1}));

  // Cut and Undo in place.
  SelectBlock(w, 1, 0, 1, 3);
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Cells(w)[1], (std::vector<std::string>{"", "", ""}));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Cells(w), (Rows{before[0], before[0], before[2]}));
}

TEST_F(ZellomClipboardTest, SpreadsheetTextPastesAsCells) {
  MainWindow& w = StartOn(kTable);
  ui_.clipboard = QStringLiteral("p\t\"q\nr\"\ns\tt\nu\tv\n");
  Click(w, 1, 1);
  w.Action(kCmdPaste)->trigger();
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "p", "q\nr"}, {"7", "s", "t"}}));
  EXPECT_EQ(NormalizeBlock(w.State().selection.Blocks.back()), (BlockRect{1, 1, 2, 2}));
  EXPECT_EQ(w.State().table.CurrentRow, 1);  // the current cell stays
}

TEST_F(ZellomClipboardTest, AnEmptyClipboardBeepsAndMarksTheTable) {
  MainWindow& w = StartOn(kTable);
  Click(w, 1, 1);
  MenuAction(w.CellMenu(), kCmdCellPaste)->trigger();
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(Cells(w)[1][1], "5");
}

// A load frees the bytes the undo steps' cells pointed into, and their rows are the old table's:
// the steps go with the table, and Ctrl+Z right after the load changes nothing.
TEST_F(ZellomClipboardTest, UndoAfterLoadingAnotherFile) {
  MainWindow& w = StartOn(kTable);
  Click(w, 0, 1);
  Key(Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "typed text");
  Key(Qt::Key_Return);
  SelectBlock(w, 0, 0, 1, 2);
  Key(Qt::Key_Delete);
  ui_.messageAnswers.push_back(table::MessageAnswer::No);  // do not save the edits
  ui_.fileAnswers.push_back(QString::fromStdString(File("other.csv", "x,y\r\np,q\r\nr,s\r\n")));
  Key(Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(Cells(w), (Rows{{"p", "q"}, {"r", "s"}}));
  EXPECT_FALSE(UndoEnabled(w));
  Click(w, 1, 0);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Cells(w), (Rows{{"p", "q"}, {"r", "s"}}));
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(ui_.beeps, 1);
}

// A block command from the toolbar while a cell is being edited ends the edit first, keeping
// what was typed: a later ESC has no edit left to take back, so it cannot write the cell's old
// text over what the command did.
TEST_F(ZellomClipboardTest, ABlockCommandEndsARunningEditFirst) {
  MainWindow& w = StartOn(kTable);
  Key(Qt::Key_F2);
  QTest::keyClicks(w.InPlaceEditor(), "typed");
  w.Action(kCmdCut)->trigger();
  EXPECT_EQ(ui_.clipboard, "typed|\r\n\r\n");
  EXPECT_TRUE(w.Grid()->hasFocus());
  Key(Qt::Key_Escape);
  EXPECT_EQ(Cells(w)[0][0], "");
  // Undo gives back what the cut took: the typed text.
  w.Action(kCmdUndo)->trigger();
  EXPECT_EQ(Cells(w)[0][0], "typed");

  ui_.clipboard = QStringLiteral("pasted|");
  QTest::mouseClick(w.FixedEditor(), Qt::LeftButton);
  ASSERT_TRUE(w.FixedEditor()->hasFocus());
  QTest::keyClicks(w.FixedEditor(), "more");
  w.Action(kCmdPaste)->trigger();
  Key(Qt::Key_Escape);
  EXPECT_EQ(Cells(w)[0][0], "pasted");
}

// Without memory to keep the cells for undo a Delete would be lost for good: it is taken back,
// and the cells keep their texts.
TEST_F(ZellomClipboardTest, ADeleteThatCannotBeRecordedIsRefused) {
  MainWindow& w = StartOn(kTable);
  SelectBlock(w, 0, 0, 2, 2);
  table::ByteBuffer::FailAllocationForTesting(0);
  const table::testing::OnScopeExit reset([] { table::ByteBuffer::FailAllocationForTesting(-1); });
  Key(Qt::Key_Delete);
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(table::window_texts::kUndoNotKept));
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_FALSE(UndoEnabled(w));
}

// A paste that finds no room for its cells' texts says so; its cells are stored between the
// window's events while its work waits, and what it could not store keeps its text.
TEST_F(ZellomClipboardTest, APasteWithoutRoomForItsTextsSaysSo) {
  MainWindow& w = StartOn(kTable);
  ui_.clipboard = QStringLiteral("p|q|\r\nr|s|\r\n");
  Click(w, 0, 0);
  table::ByteBuffer::FailAllocationForTesting(0);
  const table::testing::OnScopeExit reset([] { table::ByteBuffer::FailAllocationForTesting(-1); });
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(window_texts::kPasteNotStored));
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
}

// A Windows-1252 table cannot hold every character: a paste of one it has no byte for is
// refused as the editors refuse it, instead of storing another character.
TEST_F(ZellomClipboardTest, APasteTheCodePageCannotHoldIsRefused) {
  MainWindow& w = StartOn("a,b\r\ncaf\xE9,x\r\n");
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Windows1252);
  ui_.clipboard = QString::fromUtf8("ok|\xE4\xB8\xAD|");
  Click(w, 0, 0);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ui_.beeps, 1);
  EXPECT_EQ(Cells(w), (Rows{{"caf\xE9", "x"}}));
  // Nothing was pasted: the table is not marked changed, and the status line says so.
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_TRUE(w.StatusText(3).startsWith(QString::fromUtf8(table::window_texts::kNotPasted)))
      << w.StatusText(3).toStdString();
  EXPECT_TRUE(w.StatusText(3).contains(QString::fromUtf8("\xE4\xB8\xAD")));
  ui_.clipboard = QString::fromUtf8("\xC3\xA9t\xC3\xA9|");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Cells(w), (Rows{{"\xE9t\xE9", "x"}}));
  // And the copy gives the characters back.
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(ui_.clipboard, QString::fromUtf8("\xC3\xA9t\xC3\xA9|\r\n\r\n"));
}

// The program's own services put both forms on the system clipboard.
TEST(QtClipboard, HoldsPlainTextAndHtml) {
  table::UiServices& qt = table::QtUiServices();
  qt.SetClipboardTexts(QStringLiteral("a|b|\r\n\r\n"),
                       QStringLiteral("<table><tr><td>a</td><td>b</td></tr></table>"));
  EXPECT_EQ(qt.ClipboardText(), "a|b|\r\n\r\n");
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasHtml());
  EXPECT_TRUE(data->html().contains("<td>b</td>"));
}

}  // namespace
}  // namespace zellom
