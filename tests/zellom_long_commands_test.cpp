// The long block commands in the real Zellom window: their reading half runs on a worker while
// the window goes on, the progress shows in the status line, what the user does meanwhile waits
// or is refused, and ESC stops a command with the table as it was.

#include <QLineEdit>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "core/work_watch.h"
#include "grid/rules/window_texts.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

using table::testing::Rows;

// Holds the next long command's work at its first step until the status line shows its
// progress, then runs `act` on the window's thread while the work waits, and lets the work go on
// once `goOn` (asked on the worker) holds.
class WhileItWorks {
 public:
  WhileItWorks(MainWindow& w, std::function<void()> act,
               std::function<bool(const table::WorkWatch&)> goOn = nullptr)
      : state_(std::make_shared<State>()) {
    std::shared_ptr<State> state = state_;
    table::SetWorkStepHookForTesting([state, &w, act, goOn](const table::WorkWatch& watch) {
      if (state->held.exchange(true)) return;
      const auto onWindow = [&w](const std::function<void()>& f) {
        QMetaObject::invokeMethod(&w, f, Qt::BlockingQueuedConnection);
      };
      for (int i = 0; i < 500 && state->progress.empty(); ++i) {
        onWindow([&] {
          const QString text = w.StatusText(3);
          if (text.contains(QStringLiteral(" ... "))) state->progress = text.toStdString();
        });
        QThread::msleep(10);
      }
      onWindow(act);
      for (int i = 0; i < 500 && goOn && !goOn(watch); ++i) QThread::msleep(10);
    });
  }
  ~WhileItWorks() { table::SetWorkStepHookForTesting(nullptr); }
  WhileItWorks(const WhileItWorks&) = delete;
  WhileItWorks& operator=(const WhileItWorks&) = delete;

  // The status line's text once the progress showed; empty when it never did.
  std::string Progress() const { return state_->progress; }

 private:
  struct State {
    std::atomic<bool> held{false};
    std::string progress;
  };
  std::shared_ptr<State> state_;
};

class ZellomLongCommandsTest : public ZellomWindowTest {
 protected:
  // The top-left 2 x 2 block.
  static void SelectCorner(MainWindow& w) {
    w.State().selection.Blocks = {{}, {0, 0, 1, 1}};
    w.State().selection.ActiveBlock = 1;
    w.State().table.CurrentRow = 0;
    w.State().table.CurrentCol = 0;
  }
  static void Key(QWidget* to, Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(to, key, m);
  }
  Rows Cells(MainWindow& w) { return table::testing::CellsOf(w.State().table); }

  const std::string kTable = "a,b,c\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n";
};

TEST_F(ZellomLongCommandsTest, ACopyShowsItsProgressAndWhatComesMeanwhileWaitsOrIsRefused) {
  MainWindow& w = StartOn(kTable);
  SelectCorner(w);
  table::GridView* grid = w.Grid();
  const int beeps = ui_.beeps;
  WhileItWorks meanwhile(w, [&] {
    // DELETE waits for the copy; a click in the grid would change the block the copy reads.
    Key(grid, Qt::Key_Delete);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->CellRect(2, 2).center());
    EXPECT_EQ(w.State().table.Dirty, 0);
  });
  Key(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(meanwhile.Progress(), std::string(window_texts::kCopying) +
                                      table::window_texts::kWorking + "0" +
                                      table::window_texts::kEscStops);
  EXPECT_EQ(ui_.beeps, beeps + 1);
  EXPECT_EQ(ui_.clipboard, "1|2|\r\n4|5|\r\n\r\n");
  // The waiting key comes once the copy has ended: it empties the block the copy read.
  QApplication::processEvents();
  EXPECT_EQ(Cells(w), (Rows{{"", "", "3"}, {"", "", "6"}, {"7", "8", "9"}}));
  EXPECT_EQ(w.State().table.CurrentRow, 0);
  EXPECT_EQ(w.StatusText(3).toStdString().find(" ... "), std::string::npos);
}

TEST_F(ZellomLongCommandsTest, EscStopsACutWithTheTableAndTheClipboardAsTheyWere) {
  MainWindow& w = StartOn(kTable);
  SelectCorner(w);
  ui_.clipboard = QStringLiteral("kept");
  table::GridView* grid = w.Grid();
  WhileItWorks meanwhile(
      w,
      [&] {
        // A key before the ESC is dropped with the work.
        Key(grid, Qt::Key_Delete);
        Key(grid, Qt::Key_Escape);
      },
      [](const table::WorkWatch& watch) { return watch.Stopped(); });
  Key(grid, Qt::Key_X, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(ui_.clipboard, "kept");
  EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandStopped);
}

TEST_F(ZellomLongCommandsTest, EscStopsAFormatWithTheCellsAndTheirRecordsAsTheyWere) {
  MainWindow& w = StartOn(kTable);
  SelectCorner(w);
  table::Table& t = w.State().table;
  ASSERT_NE(t.D.RowRecord(1), 0u);
  // The first slice is stored on the window's thread before the work hears the ESC.
  WhileItWorks meanwhile(
      w, [&] { Key(w.Grid(), Qt::Key_Escape); },
      [](const table::WorkWatch& watch) { return watch.Stopped(); });
  w.Dispatch(kCmdFormatCurrency);
  EXPECT_EQ(meanwhile.Progress().find(window_texts::kFormatting), 0u) << meanwhile.Progress();
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  EXPECT_NE(t.D.RowRecord(1), 0u);
  EXPECT_NE(t.D.RowRecord(2), 0u);
  EXPECT_EQ(t.Dirty, 0);
  EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandStopped);

  // Unstopped, the same command formats.
  table::SetWorkStepHookForTesting(nullptr);
  w.Dispatch(kCmdFormatCurrency);
  EXPECT_EQ(Cells(w), (Rows{{"$1.00", "$2.00", "3"}, {"$4.00", "$5.00", "6"}, {"7", "8", "9"}}));
  EXPECT_EQ(t.Dirty, 1);
}

// The fills write on the window's thread a slice at a time while their work waits between.
TEST_F(ZellomLongCommandsTest, EscStopsAFillWithTheCellsAsTheyWere) {
  for (const int command : {kCmdFillRowDown, kCmdFillColumnRight}) {
    SCOPED_TRACE(command);
    MainWindow& w = StartOn(kTable);
    SelectCorner(w);
    table::Table& t = w.State().table;
    {
      WhileItWorks meanwhile(
          w, [&] { Key(w.Grid(), Qt::Key_Escape); },
          [](const table::WorkWatch& watch) { return watch.Stopped(); });
      w.Dispatch(command);
      EXPECT_EQ(meanwhile.Progress().find(window_texts::kFilling), 0u) << meanwhile.Progress();
    }
    EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
    EXPECT_NE(t.D.RowRecord(2), 0u);  // the row's record was put back with its cells
    EXPECT_EQ(t.Dirty, 0);
    EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandStopped);
    w.Dispatch(kCmdUndo);  // nothing to undo
    EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  }
}

TEST_F(ZellomLongCommandsTest, AKeyDuringAFillWaitsForIt) {
  MainWindow& w = StartOn(kTable);
  SelectCorner(w);
  WhileItWorks meanwhile(w, [&] {
    // The one slice is written: the DELETE waits and does not empty it.
    Key(w.Grid(), Qt::Key_Delete);
    EXPECT_EQ(w.State().table.D.Cell(1, 2), "1");
  });
  w.Dispatch(kCmdFillRowDown);
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"1", "2", "6"}, {"7", "8", "9"}}));
  // The DELETE comes once the fill has ended, and each is a step of its own.
  QApplication::processEvents();
  EXPECT_EQ(Cells(w), (Rows{{"", "", "3"}, {"", "", "6"}, {"7", "8", "9"}}));
  w.Dispatch(kCmdUndo);
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"1", "2", "6"}, {"7", "8", "9"}}));
  w.Dispatch(kCmdUndo);
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  EXPECT_EQ(w.State().table.Dirty, 0);
}

TEST_F(ZellomLongCommandsTest, EscStopsSortOriginalDataWithTheSortedOrderAsItWas) {
  MainWindow& w = StartOn(kTable);
  emit w.Grid()->ColumnClicked(0, Qt::NoModifier);
  emit w.Grid()->ColumnClicked(0, Qt::NoModifier);  // descending
  const std::vector<int32_t> shown = w.State().table.DX;
  WhileItWorks meanwhile(
      w, [&] { Key(w.Grid(), Qt::Key_Escape); },
      [](const table::WorkWatch& watch) { return watch.Stopped(); });
  w.Dispatch(kCmdSortOriginalData);
  EXPECT_EQ(w.State().table.DX, shown);
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(w.State().sort.Spec.size(), 1u);
  EXPECT_EQ(Cells(w), (Rows{{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}}));
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "1");
  EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandStopped);
}

// A filter reads the table on a worker: ESC stops it with the rows shown as they were, and a
// filter asked for meanwhile waits and is dropped with it.
TEST_F(ZellomLongCommandsTest, EscStopsAFilterWithTheRowsShownAsTheyWere) {
  MainWindow& w = StartOn(kTable);
  w.Dispatch(kCmdFilter);
  QLineEdit* box = w.FilterBar()->Box();
  QTest::keyClicks(box, QStringLiteral("5"));
  Key(box, Qt::Key_Return);
  ASSERT_EQ(table::ShownRowCount(w.State().table), 1);
  box->clear();
  QTest::keyClicks(box, QStringLiteral("7"));
  {
    WhileItWorks meanwhile(
        w,
        [&] {
          Key(box, Qt::Key_Return);
          Key(w.Grid(), Qt::Key_Escape);
        },
        [](const table::WorkWatch& watch) { return watch.Stopped(); });
    Key(box, Qt::Key_Return);
    EXPECT_EQ(meanwhile.Progress().find(table::window_texts::kFilteringWork), 0u)
        << meanwhile.Progress();
  }
  QApplication::processEvents();
  EXPECT_EQ(table::ShownRowCount(w.State().table), 1);
  EXPECT_EQ(w.Grid()->DisplayText(0, 0), QStringLiteral("4"));
  EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandStopped);
  // Unstopped, the same filter shows its row.
  Key(box, Qt::Key_Return);
  EXPECT_EQ(w.Grid()->DisplayText(0, 0), QStringLiteral("7"));
}

}  // namespace
}  // namespace zellom
