// The row filter in the real Zellom window: the filter box shows only the rows that match, the
// status line counts them, the commands act on them alone, and a save, a sort, an undo and a
// load treat the rows the filter hides as they should.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

#include "core/table.h"
#include "grid/rules/window_texts.h"
#include "zellom/commands/commands.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

using table::testing::ReadBytes;
using table::testing::Rows;
using table::testing::WriteBytes;

class ZellomFilterTest : public ZellomWindowTest {
 protected:
  static constexpr const char* kFruit =
      "name,kind\r\napple,fruit\r\ncarrot,root\r\napricot,fruit\r\nbeet,root\r\npear,fruit\r\n";

  MainWindow& StartOnFruit() {
    MainWindow& w = StartOn(kFruit);
    w.resize(1000, 600);
    QApplication::processEvents();
    return w;
  }
  // Ctrl+Shift+F from the grid, then `text` typed into the box and ENTER.
  static void Filter(MainWindow& w, const char* text) {
    w.Grid()->setFocus();
    Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), w.FilterBar()->Box());
    QTest::keyClicks(w.FilterBar()->Box(), QString::fromUtf8(text));
    Key(Qt::Key_Return);
  }
  // The first column of the rows the grid shows.
  static std::vector<std::string> Shown(MainWindow& w) {
    std::vector<std::string> names;
    for (int32_t r = 0; r < table::ShownRowCount(w.State().table); ++r)
      names.push_back(w.Grid()->DisplayText(r, 0).toStdString());
    return names;
  }
  using Names = std::vector<std::string>;
  // Every cell in storage order, shown or not.
  static Rows Stored(MainWindow& w) {
    const table::Table& t = w.State().table;
    Rows rows;
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      rows.emplace_back();
      for (int32_t c = 1; c <= t.ColCount; ++c) rows.back().emplace_back(t.D.Cell(c, r));
    }
    return rows;
  }
};

TEST_F(ZellomFilterTest, TheBoxShowsTheRowsThatMatchAndClearingShowsEveryRow) {
  MainWindow& w = StartOnFruit();
  EXPECT_TRUE(w.FilterBar()->isHidden());
  EXPECT_EQ(w.Action(kCmdFilter)->toolTip().toStdString(),
            std::string(table::window_texts::kFilterRowsTip) + " (Ctrl+Shift+F)");
  EXPECT_EQ(w.Action(kCmdFont)->toolTip(), QStringLiteral("Select ListView Font (Ctrl+Shift+T)"));
  w.State().table.CurrentCol = 1;
  Filter(w, "ap");
  EXPECT_TRUE(w.FilterBar()->isVisible());
  EXPECT_EQ(Shown(w), (Names{"apple", "apricot"}));
  EXPECT_EQ(w.StatusText(3), QStringLiteral("  2 of 5 rows"));
  EXPECT_EQ(w.StatusText(2), QStringLiteral("  kind    1 : 2    2 of 5 rows"));
  // The selection is the current cell, on the first row shown.
  EXPECT_EQ(w.State().table.CurrentRow, 0);
  EXPECT_EQ(w.State().selection.Blocks, (std::vector<BlockRect>{{}, {1, 0, 1, 0}}));
  EXPECT_EQ(QApplication::focusWidget(), w.FilterBar()->Box());
  EXPECT_EQ(w.Grid()->DisplayText(2, 0), QString());

  // A pause in the typing asks for the filter on its own.
  w.FilterBar()->SetPause(std::chrono::milliseconds(1));
  QTest::keyClicks(w.FilterBar()->Box(), QStringLiteral("r"));
  QTest::qWait(50);
  EXPECT_EQ(Shown(w), (Names{"apricot"}));

  // ESC in the box shows every row and empties it; ESC again goes back to the grid.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Shown(w), (Names{"apple", "carrot", "apricot", "beet", "pear"}));
  EXPECT_EQ(w.StatusText(3).toStdString(), table::window_texts::kEveryRowShown);
  EXPECT_TRUE(w.FilterBar()->Box()->text().isEmpty());
  Key(Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), w.Grid());

  // The box's clear button shows every row at once.
  Filter(w, "beet");
  ASSERT_EQ(Shown(w), (Names{"beet"}));
  auto* clear = w.FilterBar()->Box()->findChild<QToolButton*>();
  ASSERT_NE(clear, nullptr);
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_EQ(table::ShownRowCount(w.State().table), 5);

  // No row matches: the rows shown stay as they were (here every row), with a beep.
  const int beeps = ui_.beeps;
  Filter(w, "zzz");
  EXPECT_EQ(ui_.beeps, beeps + 1);
  EXPECT_EQ(w.StatusText(3).toStdString(), table::window_texts::kNoRowMatches);
  EXPECT_EQ(table::ShownRowCount(w.State().table), 5);
  // After a filter that showed some, the rows it showed stay, and the status line says so.
  Filter(w, "beet");
  ASSERT_EQ(Shown(w), (Names{"beet"}));
  Filter(w, "zzz");
  EXPECT_EQ(ui_.beeps, beeps + 2);
  EXPECT_EQ(w.StatusText(3).toStdString(),
            "  No row matches the filter: the rows shown stay as they were");
  EXPECT_EQ(Shown(w), (Names{"beet"}));
}

TEST_F(ZellomFilterTest, AColumnAndTheSwitchesNarrowTheFilter) {
  MainWindow& w = StartOnFruit();
  Filter(w, "ro");
  EXPECT_EQ(Shown(w), (Names{"carrot", "beet"}));
  QComboBox* column = w.FilterBar()->ColumnChoice();
  ASSERT_EQ(column->count(), 3);
  EXPECT_EQ(column->itemText(0).toStdString(), table::window_texts::kFilterAnyColumn);
  EXPECT_EQ(column->itemText(1), QStringLiteral("name"));
  EXPECT_EQ(column->itemText(2), QStringLiteral("kind"));
  // The choice follows a new title and an inserted column.
  w.State().selection.HeaderColumn = 0;
  ui_.inputAnswers = {QStringLiteral("fruit name")};
  w.Dispatch(kCmdSetHeaderText);
  w.Dispatch(kCmdInsertHeaderColumn);
  ASSERT_EQ(column->count(), 4);
  EXPECT_EQ(column->itemText(1), QStringLiteral("New"));
  EXPECT_EQ(column->itemText(2), QStringLiteral("fruit name"));
  w.State().selection.HeaderColumn = 0;
  w.Dispatch(kCmdDeleteHeaderColumn);
  ASSERT_EQ(column->count(), 3);
  EXPECT_EQ(Shown(w), (Names{"carrot", "beet"}));
  // Choosing a column filters again at once.
  column->setCurrentIndex(1);
  emit column->activated(1);
  EXPECT_EQ(Shown(w), (Names{"carrot"}));
  EXPECT_EQ(w.StatusText(3), QStringLiteral("  1 of 5 rows"));

  // Whole words in the second column: "ro" is no word there.
  column->setCurrentIndex(2);
  emit column->activated(2);
  EXPECT_EQ(Shown(w), (Names{"carrot", "beet"}));
  const int beeps = ui_.beeps;
  w.FilterBar()->WholeWordsBox()->setChecked(true);
  EXPECT_EQ(ui_.beeps, beeps + 1);
  EXPECT_EQ(Shown(w), (Names{"carrot", "beet"}));

  // A pattern that does not compile names where, and the rows stay.
  w.FilterBar()->WholeWordsBox()->setChecked(false);
  w.FilterBar()->RegexBox()->setChecked(true);
  QLineEdit* box = w.FilterBar()->Box();
  box->setFocus();
  box->selectAll();  // typed over
  QTest::keyClicks(box, QStringLiteral("^(fr"));
  Key(Qt::Key_Return);
  EXPECT_EQ(w.StatusText(3).toStdString(),
            "  Error in the regular expression at character 5: missing closing "
            "parenthesis");
  EXPECT_EQ(Shown(w), (Names{"carrot", "beet"}));
  QTest::keyClicks(box, QStringLiteral("|ro)u"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Shown(w), (Names{"apple", "apricot", "pear"}));
}

// Ctrl+A and Delete under a filter empty the rows shown; a save writes every row, the hidden ones
// byte for byte, in storage order.
TEST_F(ZellomFilterTest, CommandsReachOnlyTheRowsShownAndASaveWritesEveryRow) {
  MainWindow& w = StartOnFruit();
  Filter(w, "fruit");
  ASSERT_EQ(Shown(w), (Names{"apple", "apricot", "pear"}));
  w.Grid()->setFocus();
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w.State().selection.Blocks.back(), (BlockRect{0, 0, 1, 2}));
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(w.State().table.CurrentRow, 2);
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_Delete);
  const std::string out = folder_.File("out.csv");
  ui_.fileAnswers = {QString::fromStdString(out)};
  w.Dispatch(kCmdSaveAs);
  EXPECT_EQ(ReadBytes(out), "name,kind\r\n,\r\ncarrot,root\r\n,\r\nbeet,root\r\n,\r\n");

  // A column paste stops at the last row shown, as at the table's end.
  Key(Qt::Key_Escape);
  Filter(w, "o");
  ASSERT_EQ(Shown(w), (Names{"carrot", "beet"}));
  w.Grid()->setFocus();
  ui_.clipboard = QStringLiteral("X\r\nY\r\nZ\r\n");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Shown(w), (Names{"X", "Y"}));
  EXPECT_EQ(Stored(w), (Rows{{"", ""}, {"X", "root"}, {"", ""}, {"Y", "root"}, {"", ""}}));
}

TEST_F(ZellomFilterTest, TheRowsShownAreSortedAndClearingKeepsTheSort) {
  MainWindow& w = StartOnFruit();
  emit w.Grid()->ColumnClicked(0, Qt::NoModifier);
  emit w.Grid()->ColumnClicked(0, Qt::NoModifier);  // descending
  Filter(w, "fruit");
  EXPECT_EQ(Shown(w), (Names{"pear", "apricot", "apple"}));
  Key(Qt::Key_Escape);
  EXPECT_EQ(Shown(w), (Names{"pear", "carrot", "beet", "apricot", "apple"}));
  // A sort under a filter sorts the rows shown.
  Filter(w, "root");
  emit w.Grid()->ColumnClicked(0, Qt::NoModifier);  // back to the storage order
  EXPECT_EQ(Shown(w), (Names{"carrot", "beet"}));
  emit w.Grid()->ColumnClicked(0, Qt::NoModifier);
  EXPECT_EQ(Shown(w), (Names{"beet", "carrot"}));
  EXPECT_EQ(table::ShownRowCount(w.State().table), 2);
}

// Deleting rows under a filter, and undoing it, keeps to the rows shown; a delete of every row
// shown shows the rest and empties the box.
TEST_F(ZellomFilterTest, DeletedRowsComeBackUnderTheFilterAndDeletingEveryRowShownEndsIt) {
  MainWindow& w = StartOnFruit();
  Filter(w, "fruit");
  w.Grid()->setFocus();
  Click(w, 1, 0);
  w.Dispatch(kCmdDeleteRows);
  EXPECT_EQ(Shown(w), (Names{"apple", "pear"}));
  EXPECT_EQ(w.State().table.RowCount, 4);
  EXPECT_EQ(w.StatusText(2), QStringLiteral("  name    2 : 2    2 of 4 rows"));
  w.Dispatch(kCmdUndo);
  EXPECT_EQ(Shown(w), (Names{"apple", "apricot", "pear"}));
  EXPECT_EQ(w.State().table.RowCount, 5);
  EXPECT_EQ(w.State().table.CurrentRow, 1);

  // A row inserted under the filter stays shown.
  w.Dispatch(kCmdInsertRows);
  EXPECT_EQ(Shown(w), (Names{"apple", "", "apricot", "pear"}));
  w.Dispatch(kCmdUndo);

  Key(Qt::Key_A, Qt::ControlModifier);
  w.Dispatch(kCmdDeleteRows);
  EXPECT_EQ(Shown(w), (Names{"carrot", "beet"}));
  EXPECT_EQ(w.StatusText(3).toStdString(), table::window_texts::kFilterEmptied);
  EXPECT_TRUE(w.FilterBar()->Box()->text().isEmpty());
  w.Dispatch(kCmdUndo);
  EXPECT_EQ(table::ShownRowCount(w.State().table), 5);
}

TEST_F(ZellomFilterTest, ALoadAndAReloadShowEveryRowWithTheBoxEmpty) {
  const std::string file = File("t.csv", kFruit);
  MainWindow& w = Start("FileName=" + file + "\nMonitorFile=1\n");
  // The reload of a file another program changed.
  Filter(w, "ap");
  ASSERT_EQ(table::ShownRowCount(w.State().table), 2);
  WriteBytes(file, std::string(kFruit) + "grape,fruit\r\n");
  ui_.messageAnswers.push_back(table::MessageAnswer::Yes);
  w.CheckFileChange();
  EXPECT_EQ(table::ShownRowCount(w.State().table), 6);
  EXPECT_TRUE(w.FilterBar()->Box()->text().isEmpty());

  Filter(w, "ap");
  ASSERT_EQ(table::ShownRowCount(w.State().table), 3);
  w.Dispatch(kCmdReload);
  EXPECT_EQ(table::ShownRowCount(w.State().table), 6);
  EXPECT_TRUE(w.FilterBar()->Box()->text().isEmpty());

  Filter(w, "ap");
  // A title in the table's code page shows as its characters.
  ui_.fileAnswers = {QString::fromStdString(File("other.csv", "caf\xe9\r\nap\r\nb\r\n"))};
  w.Dispatch(kCmdOpen);
  EXPECT_EQ(table::ShownRowCount(w.State().table), 2);
  EXPECT_EQ(w.State().table.HiddenRows, 0);
  EXPECT_TRUE(w.FilterBar()->Box()->text().isEmpty());
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Windows1252);
  EXPECT_EQ(w.FilterBar()->ColumnChoice()->itemText(1), QString::fromUtf8("caf\xc3\xa9"));
}

TEST_F(ZellomFilterTest, TheScrollBarsFollowTheRowsShown) {
  std::string bytes = "n\r\n";
  for (int i = 1; i <= 200; ++i) bytes += "r" + std::to_string(i) + "\r\n";
  MainWindow& w = StartOn(bytes);
  const QScrollBar* bar = w.Grid()->verticalScrollBar();
  Filter(w, "r1");  // r1, r10 ... r19, r100 ... r199
  const int visible = w.Grid()->VisibleRows();
  ASSERT_EQ(table::ShownRowCount(w.State().table), 111);
  EXPECT_EQ(bar->maximum(), 111 - visible);
  w.Grid()->setFocus();
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(w.State().table.CurrentRow, 110);
  EXPECT_EQ(w.Grid()->DisplayText(110, 0), QStringLiteral("r199"));
  EXPECT_EQ(bar->value(), bar->maximum());
  w.FilterBar()->Box()->setFocus();
  Key(Qt::Key_Escape);
  EXPECT_EQ(bar->maximum(), 200 - visible);
}

}  // namespace
}  // namespace zellom
