// The column header and widths of the real Zellom window: dragging borders, clicking titles,
// fitting the widths to the cells and scrolling a column into view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "core/code_page.h"
#include "grid/rules/column_widths.h"
#include "grid/widgets/window_document_host.h"
#include "zellom/commands/commands.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

// The header as the user sees it, with presses, moves and releases at header x positions.
struct HeaderMouse {
  table::GridView* grid;
  QWidget* header;

  explicit HeaderMouse(table::GridView* g) : grid(g), header(g->HeaderWidget()) {}

  int Y() const { return header->height() / 2; }
  // The x of the border right of a column.
  int BorderRightOf(int col) const { return grid->CellRect(0, col).right() + 1; }
  void Send(QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const QPointF at(x, Y());
    QMouseEvent event(type, at, header->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(header, &event);
  }
  void Drag(int from, int to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
      Send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
};

// The width a column must have: every cell's whole text measured, + 15, and the title + 40.
int FullScanWidth(MainWindow& w, int32_t col) {
  const table::Table& t = w.State().table;
  const QFontMetrics metrics(w.Grid()->font());
  const auto text = [&](std::string_view bytes) {
    return QString::fromStdString(table::ToUtf8(bytes, t.CodePage));
  };
  int width = metrics.horizontalAdvance(text(t.HeaderTitles[static_cast<size_t>(col)])) + 40;
  for (int32_t r = 1; r <= t.RowCount; ++r)
    width = std::max(width, metrics.horizontalAdvance(text(t.D.Cell(col, r))) + 15);
  return width;
}

TEST_F(ZellomWindowTest, DraggingAHeaderBorderResizesAndAClickSorts) {
  MainWindow& w = Start("FileName=" + File("t.csv", "Name,Age,City\r\nb,2,x\r\na,1,y\r\n") + "\n");
  HeaderMouse mouse(w.Grid());
  ASSERT_NE(mouse.header, nullptr);
  const std::vector<int> before = w.Grid()->ColumnWidths();
  mouse.Drag(mouse.BorderRightOf(0), mouse.BorderRightOf(0) + 60);
  EXPECT_EQ(w.Grid()->ColumnWidth(0), before[0] + 60);
  EXPECT_EQ(w.Grid()->ColumnWidth(1), before[1]);
  EXPECT_TRUE(w.State().sort.Spec.empty());
  EXPECT_EQ(w.State().table.DX[1], 1);

  // A press that moves off its title and back is a drag, not a click.
  const int middle = w.Grid()->CellRect(0, 1).center().x();
  mouse.Send(QEvent::MouseButtonPress, middle, Qt::LeftButton);
  mouse.Send(QEvent::MouseMove, middle + 30, Qt::LeftButton);
  mouse.Send(QEvent::MouseMove, middle, Qt::LeftButton);
  mouse.Send(QEvent::MouseButtonRelease, middle, Qt::NoButton);
  EXPECT_TRUE(w.State().sort.Spec.empty());

  // Press and release on one title sorts by it.
  QTest::mouseClick(mouse.header, Qt::LeftButton, Qt::NoModifier, QPoint(middle, mouse.Y()));
  EXPECT_EQ(w.State().sort.Spec, (table::SortSpec{{2, table::SortDirection::Ascending}}));
  EXPECT_EQ(w.State().table.DX[1], 2);

  // The dragged width is what closing stores.
  ASSERT_TRUE(w.close());
  EXPECT_EQ(table::ColumnWidthField(SavedSettings().Get("All", "ColWidths").value_or(""), 0),
            before[0] + 60);
}

TEST_F(ZellomWindowTest, AHeaderPressCancelsARunningEditFirst) {
  MainWindow& w = Start("FileName=" + File("t.csv", "Name\r\nBob\r\nAl\r\n") + "\n");
  QTest::keyClick(w.Grid(), Qt::Key_F2);
  ASSERT_TRUE(w.InPlaceEditor()->hasFocus());
  QTest::keyClicks(w.InPlaceEditor(), "Zed");
  ASSERT_EQ(w.State().table.D.Cell(1, 1), "Zed");
  HeaderMouse mouse(w.Grid());
  QTest::mouseClick(mouse.header, Qt::LeftButton, Qt::NoModifier,
                    QPoint(w.Grid()->CellRect(0, 0).center().x(), mouse.Y()));
  // The edit was cancelled before the sort: Bob is back, and nothing types into him any more.
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "Bob");
  EXPECT_FALSE(w.InPlaceEditor()->hasFocus());
  EXPECT_LT(w.InPlaceEditor()->x(), 0);
  EXPECT_EQ(w.State().sort.Spec, (table::SortSpec{{1, table::SortDirection::Ascending}}));
  // A letter typed now starts an edit of the current cell, Al, shown first: Bob stays.
  QTest::keyClicks(QApplication::focusWidget(), "q");
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "Bob");
  EXPECT_EQ(w.State().table.D.Cell(1, 2), "q");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(w.State().table.D.Cell(1, 2), "Al");
}

// Each column holds more "mmmmmm" cells than any sample keeps, and one cell that is wider
// than it looks to a byte count.
TEST_F(ZellomWindowTest, FittedWidthsEqualTheFullScanInEveryScript) {
  struct Case {
    const char* name;
    std::string cell;
  };
  const Case cases[] = {
      {"cjk",
       "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5"
       "\xAD\x97"},
      {"combining marks", "W\xCC\x81W\xCC\x81W\xCC\x81W\xCC\x81W\xCC\x81W\xCC\x81"},
      {"emoji", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"tabs", "\"m\tm\t\tm\""},
      {"multi-line", "\"mm\r\nmmmmmmmmmmmm\""},
      {"wide letters", "WWWWWWW"},
  };
  std::string bytes;
  for (const Case& c : cases) bytes += std::string(bytes.empty() ? "" : ",") + c.name;
  bytes += "\r\n";
  for (int r = 0; r < 70; ++r) {
    for (size_t c = 0; c < std::size(cases); ++c)
      bytes += std::string(c == 0 ? "" : ",") + "mmmmmm";
    bytes += "\r\n";
  }
  for (size_t c = 0; c < std::size(cases); ++c)
    bytes += std::string(c == 0 ? "" : ",") + cases[c].cell;
  bytes += "\r\n";
  MainWindow& w = Start("FileName=" + File("mixed.csv", bytes) + "\n");
  ASSERT_GE(w.State().table.RowCount, 71);
  QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
  for (size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE(cases[c].name);
    EXPECT_EQ(w.Grid()->ColumnWidth(static_cast<int>(c)),
              FullScanWidth(w, static_cast<int32_t>(c) + 1));
  }
  window_.reset();

  // Windows-1252 bytes: the file is not UTF-8.
  std::string ansi = "Price\r\n";
  for (int r = 0; r < 70; ++r) ansi += "mmmmmm\r\n";
  ansi += "\xC6\xC6\xC6\xC6\xC6\xC6\x80\r\n";
  MainWindow& again = Start("FileName=" + File("ansi.csv", ansi) + "\n");
  ASSERT_EQ(again.State().table.CodePage, table::AnsiCodePage::Windows1252);
  EXPECT_EQ(again.Grid()->ColumnWidth(0), FullScanWidth(again, 1));
}

// Measured here, and on another thread while the window paints, as long tables are.
TEST_F(ZellomWindowTest, EveryBindingFitsTheColumns) {
  const std::string wide = File("wide.csv", "a,b\r\nA rather long cell text,1\r\n");
  const std::string narrow = File("narrow.csv", "a,b\r\n1,2\r\n");
  for (const bool onWorker : {false, true}) {
    SCOPED_TRACE(onWorker ? "on a worker" : "here");
    table::WindowDocumentHost::SetBackgroundRowsForTesting(
        onWorker ? 0 : table::WindowDocumentHost::kBackgroundRows);
    MainWindow& w = Start("FileName=" + wide + "\nColWidths= 300| 300|\n");
    EXPECT_EQ(w.Grid()->ColumnWidth(0), FullScanWidth(w, 1));
    EXPECT_EQ(w.Grid()->ColumnWidth(1), FullScanWidth(w, 2));
    // The next file gets its own widths, not the last file's.
    ui_.fileAnswers.push_back(QString::fromStdString(narrow));
    w.Dispatch(kCmdOpen);
    ASSERT_EQ(w.State().table.FileName, narrow);
    EXPECT_EQ(w.Grid()->ColumnWidth(0), FullScanWidth(w, 1));
    w.Grid()->SetColumnWidth(0, 200);
    w.Dispatch(kCmdReload);
    EXPECT_EQ(w.Grid()->ColumnWidth(0), FullScanWidth(w, 1));
    // The columns are typed at the first sort.
    emit w.Grid()->ColumnClicked(1, Qt::NoModifier);
    EXPECT_EQ(w.State().sort.Types[2].type, table::TypeInteger);
    ASSERT_TRUE(w.close());
    window_.reset();
  }
  table::WindowDocumentHost::SetBackgroundRowsForTesting(
      table::WindowDocumentHost::kBackgroundRows);
}

TEST_F(ZellomWindowTest, MovingIntoAColumnWiderThanTheGridShowsItsLeftEdge) {
  const std::string cell(400, 'm');
  MainWindow& w = Start("FileName=" + File("t.csv", "a,b,c\r\n1," + cell + ",3\r\n") + "\n");
  table::GridView* grid = w.Grid();
  ASSERT_GT(grid->ColumnWidth(1), grid->viewport()->width());
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Right);
  ASSERT_EQ(w.State().table.CurrentCol, 1);
  EXPECT_EQ(grid->CellRect(0, 1).left(), 0);
  // From the right, too.
  QTest::keyClick(grid, Qt::Key_Right);
  QTest::keyClick(grid, Qt::Key_Left);
  EXPECT_EQ(grid->CellRect(0, 1).left(), 0);
}

TEST_F(ZellomWindowTest, ClippedCellTextsEndWithAnEllipsis) {
  MainWindow& w =
      Start("FileName=" + File("t.csv", "Price,Short\r\n\"$4,734,307.5\",ab\r\n") + "\n");
  table::GridView* grid = w.Grid();
  EXPECT_EQ(grid->PaintedText(0, 0), "$4,734,307.5");
  grid->SetColumnWidth(
      0, QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("$4,734,307.5")));
  const QString shown = grid->PaintedText(0, 0);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_EQ(grid->PaintedText(0, 1), "ab");
}

}  // namespace
}  // namespace zellom
