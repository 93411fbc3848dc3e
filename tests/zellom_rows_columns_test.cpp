// The row and column commands and Ctrl+G in the real Zellom window: right-clicks on cells
// and titles, the items chosen from the menus with the mouse, and the file saved afterwards.

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>

#include "core/numbers.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/window_document_host.h"
#include "held_work.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/row_column_commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

using table::testing::CellsOf;
using table::testing::ReadBytes;
using table::testing::Rows;
using table::testing::TitlesOf;

// Names whose order differs from the order they are stored in.
const char* const kTable = "Name,N\r\nd,4\r\nb,2\r\nf,6\r\na,1\r\ne,5\r\nc,3\r\n";

class ZellomRowsColumnsTest : public ZellomWindowTest {
 protected:
  MainWindow& StartOn(const std::string& bytes, const std::string& name = "t.csv") {
    path_ = File(name, bytes);
    MainWindow& w = Start("FileName=" + path_ + "\n");
    w.resize(800, 600);
    QApplication::processEvents();
    w.Grid()->setFocus();
    return w;
  }
  QPoint CellCenter(MainWindow& w, int row, int col) {
    return w.Grid()->CellRect(row, col).center();
  }
  void Click(MainWindow& w, int row, int col, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, m, CellCenter(w, row, col));
  }
  QWidget* Header(MainWindow& w) {
    table::GridView* grid = w.Grid();
    return grid->childAt(grid->CellRect(0, 0).center().x() + grid->frameWidth(),
                         grid->HeaderHeight() / 2 + grid->frameWidth());
  }
  QPoint HeaderPoint(MainWindow& w, int x) { return {x, Header(w)->height() / 2}; }
  int TitleX(MainWindow& w, int col) { return w.Grid()->CellRect(0, col).center().x(); }
  void ClickTitle(MainWindow& w, int col, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::mouseClick(Header(w), Qt::LeftButton, m, HeaderPoint(w, TitleX(w, col)));
  }

  // Right-clicks at a point of `target` and chooses `command` from the menu that opens, with
  // the mouse, through its submenu where it has one.
  void Choose(MainWindow& w, QWidget* target, const QPoint& at, int command) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QMenu* menu = w.LastContextMenu();
    ASSERT_NE(menu, nullptr);
    QTRY_VERIFY(menu->isVisible());
    for (;;) {
      QAction* item = nullptr;
      for (QAction* a : menu->actions()) {
        if (a == MenuAction(menu, command) ||
            (a->menu() != nullptr && MenuAction(a->menu(), command) != nullptr))
          item = a;
      }
      ASSERT_NE(item, nullptr) << command;
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
      if (item->menu() == nullptr) break;
      menu = item->menu();
      QTRY_VERIFY(menu->isVisible());
    }
    QTRY_VERIFY(!w.LastContextMenu()->isVisible());
  }
  void ChooseOnCell(MainWindow& w, int row, int col, int command) {
    Choose(w, w.Grid()->viewport(), CellCenter(w, row, col), command);
  }
  void ChooseOnTitle(MainWindow& w, int col, int command) {
    Choose(w, Header(w), HeaderPoint(w, TitleX(w, col)), command);
  }
  void SaveAs(const std::string& path) {
    ui_.fileAnswers.push_back(QString::fromStdString(path));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  }
  std::vector<std::string> NamesShown(MainWindow& w) {
    std::vector<std::string> names;
    for (const auto& row : CellsOf(w.State().table)) names.push_back(row[0]);
    return names;
  }
  int InputBoxes() const {
    return static_cast<int>(std::count_if(ui_.shown.begin(), ui_.shown.end(), [](const auto& s) {
      return s.kind == table::ScriptedUiServices::Shown::Input;
    }));
  }

  std::string path_;
};

// Sorted by name, the block over the rows showing b and c: exactly those go, and the empty
// rows come in where the block was shown.
TEST_F(ZellomRowsColumnsTest, RowsMenuActsOnTheRowsShownInASortedTable) {
  MainWindow& w = StartOn(kTable);
  ClickTitle(w, 0);
  ASSERT_EQ(NamesShown(w), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  Click(w, 1, 1);
  Click(w, 2, 0, Qt::ShiftModifier);
  ChooseOnCell(w, 2, 0, kCmdDeleteRows);
  ASSERT_EQ(w.State().table.RowCount, 4);
  EXPECT_EQ(NamesShown(w), (std::vector<std::string>{"a", "d", "e", "f"}));
  EXPECT_EQ(w.StatusText(1), "  2 : 2");
  EXPECT_EQ(w.Grid()->HeaderSortImage(1), table::SortDirection::Ascending);

  Click(w, 3, 0);
  Click(w, 2, 1, Qt::ShiftModifier);
  ChooseOnCell(w, 3, 0, kCmdInsertRows);
  EXPECT_EQ(NamesShown(w), (std::vector<std::string>{"a", "d", "", "", "e", "f"}));
  EXPECT_EQ(w.State().table.CurrentRow, 3);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(ui_.beeps, 0);

  // Storage order: the empty rows went in before e, which they are shown in front of.
  const std::string saved = folder_.File("saved.csv");
  SaveAs(saved);
  EXPECT_EQ(ReadBytes(saved), "Name,N\r\nd,4\r\nf,6\r\na,1\r\n,\r\n,\r\ne,5\r\n");
}

// Rows are named through the order shown: row changes made under two sorts come back after
// a crash as the rows they were made on, not the rows stored at those places.
TEST_F(ZellomRowsColumnsTest, RowChangesInASortedTableAreRestoredAsTheyWereMade) {
  MainWindow& w = StartOn(kTable);
  ClickTitle(w, 0);
  Click(w, 1, 1);
  Click(w, 2, 0, Qt::ShiftModifier);
  ChooseOnCell(w, 2, 0, kCmdDeleteRows);  // b and c
  ClickTitle(w, 0);                       // now descending
  ASSERT_EQ(NamesShown(w), (std::vector<std::string>{"f", "e", "d", "a"}));
  Click(w, 1, 0);
  ChooseOnCell(w, 1, 0, kCmdInsertRows);  // an empty row above e
  ASSERT_EQ(NamesShown(w), (std::vector<std::string>{"f", "", "e", "d", "a"}));
  const auto storageCells = [](const table::Table& t) {
    Rows rows;
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      rows.emplace_back();
      for (int32_t c = 1; c <= t.ColCount; ++c) rows.back().emplace_back(t.D.Cell(c, r));
    }
    return rows;
  };
  const Rows stored = storageCells(w.State().table);
  ASSERT_TRUE(w.Journal()->FlushNow());

  window_.reset();
  ui_.messageAnswers.push_back(table::MessageAnswer::Yes);
  MainWindow& again = Start("FileName=" + path_ + "\n");
  EXPECT_EQ(storageCells(again.State().table), stored);
  // Sorted again as it was at the end, descending: the row inserted since joins the order.
  EXPECT_EQ(NamesShown(again), (std::vector<std::string>{"f", "e", "d", "a", ""}));
}

TEST_F(ZellomRowsColumnsTest, ADeletedBlockOnTheLastRowsLeavesEveryBlockInsideTheTable) {
  MainWindow& w = StartOn(kTable);
  Click(w, 5, 1);
  Click(w, 4, 1, Qt::ControlModifier);
  ChooseOnCell(w, 4, 1, kCmdDeleteRows);
  ASSERT_EQ(w.State().table.RowCount, 5);
  const Selection& s = w.State().selection;
  ASSERT_EQ(s.LastBlock(), 2);
  EXPECT_EQ(s.Blocks[1], (BlockRect{1, 4, 1, 4}));
  EXPECT_EQ(s.Blocks[2], (BlockRect{1, 4, 1, 4}));
  // The next command reads only cells the table has.
  ChooseOnCell(w, 4, 1, kCmdSelectRows);
  EXPECT_EQ(s.Blocks, (std::vector<BlockRect>{{}, {0, 4, 1, 4}}));
}

TEST_F(ZellomRowsColumnsTest, AnInsertedColumnIsSavedTitledNew) {
  MainWindow& w = StartOn("a,b\r\n1,2\r\n");
  ChooseOnTitle(w, 1, kCmdInsertHeaderColumn);
  EXPECT_EQ(TitlesOf(w.State().table), (std::vector<std::string>{"a", "New", "b"}));
  EXPECT_EQ(w.Grid()->ColumnWidth(1), kInsertedColumnWidth);
  EXPECT_EQ(w.State().table.CurrentCol, 1);
  EXPECT_EQ(w.State().table.Dirty, 1);
  const std::string saved = folder_.File("saved.csv");
  SaveAs(saved);
  EXPECT_EQ(ReadBytes(saved), "a,New,b\r\n1,,2\r\n");

  // A two-column block gets two in front of it; the header menu then acts on the first.
  Click(w, 0, 0);
  Click(w, 0, 1, Qt::ShiftModifier);
  ChooseOnCell(w, 0, 0, kCmdInsertColumns);
  EXPECT_EQ(TitlesOf(w.State().table), (std::vector<std::string>{"New", "New", "a", "New", "b"}));
  w.Dispatch(kCmdDeleteHeaderColumn);
  EXPECT_EQ(TitlesOf(w.State().table), (std::vector<std::string>{"New", "a", "New", "b"}));
  Click(w, 0, 2);
  ChooseOnCell(w, 0, 2, kCmdDeleteColumns);
  const std::string again = folder_.File("again.csv");
  SaveAs(again);
  EXPECT_EQ(ReadBytes(again), "New,a,b\r\n,1,2\r\n");
}

TEST_F(ZellomRowsColumnsTest, DeletingTheSecondSortKeySortsByTheFirstAgain) {
  MainWindow& w = StartOn("City,Name,N\r\nx,d,4\r\ny,b,2\r\nx,a,1\r\ny,c,3\r\n");
  ClickTitle(w, 0);
  ClickTitle(w, 1, Qt::ShiftModifier);
  ClickTitle(w, 1, Qt::ShiftModifier);  // Name descending
  ASSERT_EQ(NamesShown(w), (std::vector<std::string>{"x", "x", "y", "y"}));
  ASSERT_EQ(w.State().table.D.Cell(2, w.State().table.DX[1]), "d");
  ChooseOnTitle(w, 1, kCmdDeleteHeaderColumn);
  EXPECT_EQ(w.State().sort.Spec, (table::SortSpec{{1, table::SortDirection::Ascending}}));
  EXPECT_EQ(w.Grid()->HeaderSortImage(1), table::SortDirection::Ascending);
  EXPECT_EQ(w.Grid()->HeaderSortImage(2), table::SortDirection::None);
  // By City alone, storage order within a city.
  EXPECT_EQ(CellsOf(w.State().table), (Rows{{"x", "4"}, {"x", "1"}, {"y", "2"}, {"y", "3"}}));
  EXPECT_EQ(w.StatusText(3), " +City");

  // A non-key column left of the key: the key stays on the cities.
  ClickTitle(w, 0);  // City descending
  ClickTitle(w, 0);  // and none
  ClickTitle(w, 1);  // N ascending
  ChooseOnTitle(w, 0, kCmdDeleteHeaderColumn);
  EXPECT_EQ(w.State().sort.Spec, (table::SortSpec{{1, table::SortDirection::Ascending}}));
  EXPECT_EQ(w.Grid()->HeaderSortImage(1), table::SortDirection::Ascending);
  EXPECT_EQ(CellsOf(w.State().table), (Rows{{"1"}, {"2"}, {"3"}, {"4"}}));
}

// A long sort orders the rows on a thread of its own: the status line shows its progress while
// the window paints the old order, and the new order arrives once the work is done. Held at
// its first step until the bar shows, as a long sort would be.
TEST_F(ZellomRowsColumnsTest, LongSortsShowProgressWhileTheOldOrderPaints) {
  MainWindow& w = StartOn("City,Name,N\r\nx,d,4\r\ny,b,2\r\nx,a,1\r\ny,c,3\r\n");
  table::WindowDocumentHost::SetBackgroundRowsForTesting(0);
  const auto shown = [&w](int col) {
    w.Grid()->viewport()->repaint();
    std::vector<std::string> cells;
    for (int r = 0; r < 4; ++r) cells.push_back(w.Grid()->DisplayText(r, col).toStdString());
    return cells;
  };
  struct Seen {
    QString barText;
    bool inStatusLine = false;
    std::vector<std::string> cells;
  };
  const auto look = [&](Seen& seen, int col) {
    return [&seen, &w, shown, col](const QProgressBar& bar) {
      seen.barText = bar.text();
      seen.inStatusLine = w.StatusPart(3)->geometry().intersects(bar.geometry());
      seen.cells = shown(col);
    };
  };
  const auto noBar = [&w] {
    return w.findChild<QProgressBar*>(table::WindowDocumentHost::kProgressBarName) == nullptr;
  };

  Seen click;
  {
    table::testing::HoldUntilTheBarShows hold(w, look(click, 1));
    ClickTitle(w, 1);
  }
  EXPECT_TRUE(click.barText.startsWith(QStringLiteral("  Sorting ... ")))
      << click.barText.toStdString();
  EXPECT_TRUE(click.inStatusLine);
  EXPECT_EQ(click.cells, (std::vector<std::string>{"d", "b", "a", "c"}));
  EXPECT_EQ(shown(1), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(noBar());

  // Sorted by City, then Name descending; deleting Name sorts by City alone again.
  ClickTitle(w, 0);
  ClickTitle(w, 1, Qt::ShiftModifier);
  ClickTitle(w, 1, Qt::ShiftModifier);
  ASSERT_EQ(shown(1), (std::vector<std::string>{"d", "a", "c", "b"}));
  Seen resort;
  {
    table::testing::HoldUntilTheBarShows hold(w, look(resort, 1));
    ChooseOnTitle(w, 1, kCmdDeleteHeaderColumn);
  }
  table::WindowDocumentHost::SetBackgroundRowsForTesting(
      table::WindowDocumentHost::kBackgroundRows);
  EXPECT_TRUE(resort.barText.startsWith(QStringLiteral("  Sorting ... ")))
      << resort.barText.toStdString();
  // The Name column has gone already; N paints in the old order.
  EXPECT_EQ(resort.cells, (std::vector<std::string>{"4", "1", "3", "2"}));
  EXPECT_EQ(CellsOf(w.State().table), (Rows{{"x", "4"}, {"x", "1"}, {"y", "2"}, {"y", "3"}}));
  EXPECT_TRUE(noBar());
}

TEST_F(ZellomRowsColumnsTest, SetHeaderTextCutsTheAnswerAndQuotesTheSeparator) {
  MainWindow& w = StartOn("Name,N\r\nd,4\r\n");
  ui_.inputAnswers.push_back(QString(40, QChar('t')));
  ChooseOnTitle(w, 1, kCmdSetHeaderText);
  ASSERT_EQ(InputBoxes(), 1);
  const auto& box = ui_.shown.back();
  EXPECT_EQ(box.caption, QString::fromUtf8(window_texts::kHeaderTitleCaption));
  EXPECT_EQ(box.initial, "N");
  EXPECT_EQ(box.geometry, QRect(w.frameGeometry().topLeft() + QPoint(100, 100), QSize(200, 100)));
  EXPECT_EQ(TitlesOf(w.State().table), (std::vector<std::string>{"Name", std::string(29, 't')}));

  ui_.inputAnswers.push_back(QStringLiteral("a,b"));
  ChooseOnTitle(w, 0, kCmdSetHeaderText);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(TitlesOf(w.State().table), (std::vector<std::string>{"a,b", std::string(29, 't')}));
  const std::string saved = folder_.File("saved.csv");
  SaveAs(saved);
  EXPECT_EQ(ReadBytes(saved), "\"a,b\"," + std::string(29, 't') + "\r\nd,4\r\n");
}

// A right-click right of the last title hits no column: the header menu does nothing.
TEST_F(ZellomRowsColumnsTest, TheHeaderMenuRightOfTheLastColumnDoesNothing) {
  MainWindow& w = StartOn("Name,N\r\nd,4\r\nb,2\r\n");
  const int pastLast = w.Grid()->CellRect(0, 1).right() + 40;
  ASSERT_LT(pastLast, Header(w)->width());
  for (int command : {kCmdSelectHeaderColumn, kCmdInsertHeaderColumn, kCmdDeleteHeaderColumn,
                      kCmdSetHeaderText}) {
    SCOPED_TRACE(command);
    ui_.inputAnswers.push_back(QStringLiteral("Title"));
    Choose(w, Header(w), HeaderPoint(w, pastLast), command);
    EXPECT_EQ(w.State().selection.HeaderColumn, -1);
    EXPECT_EQ(TitlesOf(w.State().table), (std::vector<std::string>{"Name", "N"}));
    EXPECT_EQ(w.State().table.RowCount, 2);
    EXPECT_EQ(w.State().table.Dirty, 0);
    EXPECT_EQ(w.State().selection.Blocks, (std::vector<BlockRect>{{}, {0, 0, 0, 0}}));
  }
  EXPECT_EQ(InputBoxes(), 0);
  EXPECT_EQ(ui_.beeps, 0);
}

TEST_F(ZellomRowsColumnsTest, OneRowAndOneColumnTablesRefuseToLoseTheirLastOne) {
  MainWindow& w = StartOn("Name\r\nd\r\n");
  ChooseOnCell(w, 0, 0, kCmdDeleteRows);
  EXPECT_EQ(ui_.beeps, 1);
  ChooseOnCell(w, 0, 0, kCmdDeleteColumns);
  EXPECT_EQ(ui_.beeps, 2);
  ChooseOnTitle(w, 0, kCmdDeleteHeaderColumn);
  EXPECT_EQ(ui_.beeps, 3);
  EXPECT_EQ(CellsOf(w.State().table), (Rows{{"d"}}));
  EXPECT_EQ(TitlesOf(w.State().table), (std::vector<std::string>{"Name"}));
  // Growing works from one of each.
  ChooseOnCell(w, 0, 0, kCmdInsertRows);
  ChooseOnCell(w, 0, 0, kCmdInsertColumns);
  EXPECT_EQ(CellsOf(w.State().table), (Rows{{"", ""}, {"", "d"}}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ZellomRowsColumnsTest, CtrlGGoesToTheCellItIsToldOrTheNearestOne) {
  std::string bytes = "a,b,c,d\r\n";
  for (int r = 0; r < 30; ++r) bytes += "1,2,3,4\r\n";
  MainWindow& w = StartOn(bytes);
  struct Case {
    const char* answer;  // nothing: Cancel
    int32_t col, row;
  };
  const Case cases[] = {{"3,12", 2, 11},    {"999,999", 3, 29}, {"3", 2, 0},  {"nan,-4", 0, 0},
                        {"x,1e400", 0, 29}, {nullptr, 0, 29},   {"  ", 0, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer != nullptr ? c.answer : "cancel");
    const std::string before = table::NumberToText(w.State().table.CurrentCol + 1) + "," +
                               table::NumberToText(w.State().table.CurrentRow + 1);
    ui_.inputAnswers.push_back(c.answer != nullptr ? std::optional<QString>(c.answer)
                                                   : std::nullopt);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(ui_.shown.back().kind, table::ScriptedUiServices::Shown::Input);
    EXPECT_EQ(ui_.shown.back().caption, QString::fromUtf8(window_texts::kGoToCellCaption));
    EXPECT_EQ(ui_.shown.back().initial.toStdString(), before);
    EXPECT_EQ(w.State().table.CurrentCol, c.col);
    EXPECT_EQ(w.State().table.CurrentRow, c.row);
    EXPECT_EQ(w.State().selection.Blocks,
              (std::vector<BlockRect>{{}, {c.col, c.row, c.col, c.row}}));
  }
  EXPECT_EQ(w.StatusText(1), "  1 : 30");
  // The cell is in view.
  EXPECT_TRUE(w.Grid()->viewport()->rect().contains(CellCenter(w, 29, 0)));
}

// The edit ends, keeping what was typed, before the current cell moves: the cell that then
// becomes current must not get the first cell's text when the user presses ESC.
TEST_F(ZellomRowsColumnsTest, CtrlGDuringAnEditKeepsTheEditInItsOwnCell) {
  MainWindow& w = StartOn(kTable);
  QTest::keyClick(w.Grid(), Qt::Key_F2);
  ASSERT_TRUE(w.InPlaceEditor()->hasFocus());
  QTest::keyClicks(w.InPlaceEditor(), "Zed");
  ui_.inputAnswers.push_back(QStringLiteral("1,3"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(w.State().table.CurrentRow, 2);
  QTest::keyClicks(QApplication::focusWidget(), "q");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(NamesShown(w), (std::vector<std::string>{"Zed", "b", "f", "a", "e", "c"}));
}

}  // namespace
}  // namespace zellom
