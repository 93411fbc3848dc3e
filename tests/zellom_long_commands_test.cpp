// The long block commands in the real Zellom window: their reading half runs on a worker while
// the window goes on, the progress shows in the status line, what the user does meanwhile waits
// or is refused, and ESC stops a command with the table as it was.

#include <QThread>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/journal_format.h"
#include "core/work_watch.h"
#include "grid/rules/window_texts.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

using table::testing::Rows;

// Holds the next long command's work at its first step (or the first at which `from` holds)
// until the status line shows its progress, then runs `act` on the window's thread while the
// work waits, and lets the work go on once `goOn` (asked on the worker) holds.
class WhileItWorks {
 public:
  WhileItWorks(MainWindow& w, std::function<void()> act,
               std::function<bool(const table::WorkWatch&)> goOn = nullptr,
               std::function<bool(const table::WorkWatch&)> from = nullptr)
      : state_(std::make_shared<State>()) {
    std::shared_ptr<State> state = state_;
    table::SetWorkStepHookForTesting([state, &w, act, goOn, from](const table::WorkWatch& watch) {
      if (from && !from(watch)) return;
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
  // Closes the window and removes its journal, for the next window on the same file.
  void ForgetWindow() {
    window_->State().table.Dirty = 0;
    window_.reset();
    for (const std::string& journal : JournalFiles()) std::filesystem::remove(journal);
  }
  static std::vector<uint64_t> Records(const table::Table& t) {
    std::vector<uint64_t> records;
    for (int32_t row = 1; row <= t.RowCount; ++row) records.push_back(t.D.RowRecord(row));
    return records;
  }

  // What a stopped command must leave as it was.
  struct Kept {
    std::string journal;
    Rows cells;
    std::vector<uint64_t> records;
    size_t undoSteps = 0;
  };
  // Makes a step to undo (the first cell emptied) and one to redo (the second), then keeps what
  // the window holds.
  Kept WithStepsToUndoAndRedo(MainWindow& w) {
    Selection& selection = w.State().selection;
    selection.Blocks = {{}, {0, 0, 0, 0}};
    w.Dispatch(kCmdDelete);
    selection.Blocks = {{}, {1, 0, 1, 0}};
    w.Dispatch(kCmdDelete);
    w.Dispatch(kCmdUndo);
    EXPECT_TRUE(w.Journal()->FlushNow());
    EXPECT_EQ(JournalFiles().size(), 1u);
    return {table::testing::ReadBytes(JournalFiles().at(0)), Cells(w), Records(w.State().table),
            w.State().undo.UndoCount()};
  }
  // The cells, their records, Dirty, the journal and the undo history are as kept: the step
  // undone is still there to redo, and the one before it to undo.
  void ExpectAsKept(MainWindow& w, const Kept& kept) {
    table::Table& t = w.State().table;
    EXPECT_EQ(Cells(w), kept.cells);
    EXPECT_EQ(Records(t), kept.records);
    EXPECT_EQ(t.Dirty, 1);
    EXPECT_TRUE(w.Journal()->FlushNow());
    EXPECT_EQ(table::testing::ReadBytes(JournalFiles().at(0)), kept.journal);
    EXPECT_EQ(w.State().undo.UndoCount(), kept.undoSteps);
    w.Dispatch(kCmdRedo);
    EXPECT_EQ(t.D.Cell(2, 1), "");
    w.Dispatch(kCmdUndo);
    w.Dispatch(kCmdUndo);
    EXPECT_EQ(t.D.Cell(1, 1), "r0");
    EXPECT_EQ(t.Dirty, 0);
  }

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
  for (const int command : {kCmdFillRowDown, kCmdFillColumnRight, kCmdFillCornerAll}) {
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

// A paste of this many rows takes several slices.
constexpr int kLongRows = 100'000;

// "a,b" over rows "r<i>,s<i>".
std::string NumberedTable(int rows) {
  std::string out = "a,b\r\n";
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    out.append("r").append(n).append(",s").append(n).append("\r\n");
  }
  return out;
}

// What a long paste writes in row i: "p<i>", then a text that every thousandth row holds a
// quote and a line break.
std::vector<std::string> PastedRow(int i) {
  const std::string n = std::to_string(i);
  return {"p" + n, i % 1000 == 0 ? "q\"" + n + "\nx" : "t" + n};
}

// The rows of PastedRow as block text ("|"), or as lines of a file (",").
std::string PastedLines(int rows, char sep) {
  std::string out;
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    const std::string second = i % 1000 == 0 ? "\"q\"\"" + n + "\nx\"" : "t" + n;
    out += "p" + n + sep + second + (sep == '|' ? "|\r\n" : "\r\n");
  }
  return out;
}

// ESC half way through a paste: every cell, every row's record, Dirty, the selection, the
// journal and the undo history are as they were before it.
TEST_F(ZellomLongCommandsTest, EscHalfWayThroughAPastePutsEverythingBack) {
  MainWindow& w = StartOn(NumberedTable(kLongRows));
  table::Table& t = w.State().table;
  Selection& selection = w.State().selection;
  const Kept kept = WithStepsToUndoAndRedo(w);

  ui_.clipboard = QString::fromStdString(PastedLines(kLongRows, '|'));
  selection.Blocks = {{}, {0, 1, 0, 1}};
  {
    WhileItWorks meanwhile(
        w,
        [&] {
          // Half way: the first rows are written, the last not yet.
          EXPECT_EQ(t.D.Cell(1, 2), "p0");
          EXPECT_EQ(t.D.Cell(2, kLongRows), "s" + std::to_string(kLongRows - 1));
          Key(w.Grid(), Qt::Key_Escape);
        },
        [](const table::WorkWatch& watch) { return watch.Stopped(); },
        [](const table::WorkWatch& watch) { return watch.Fraction() > 0.4; });
    w.Dispatch(kCmdPaste);
    EXPECT_EQ(meanwhile.Progress().find(window_texts::kPasting), 0u) << meanwhile.Progress();
  }
  EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandStopped);
  EXPECT_EQ(NormalizeBlock(selection.Blocks.back()), (BlockRect{0, 1, 0, 1}));
  ExpectAsKept(w, kept);
}

// A paste long enough for several slices ends as a paste always has: the cells, the block it
// leaves selected, the file saved from it, and one undo step named for it.
TEST_F(ZellomLongCommandsTest, ALongPasteEndsWithTheCellsAndTheFileOfAPaste) {
  MainWindow& w = StartOn(NumberedTable(kLongRows));
  const Rows before = Cells(w);
  // One row more than fits below the first.
  ui_.clipboard = QString::fromStdString(PastedLines(kLongRows, '|'));
  w.State().selection.Blocks = {{}, {0, 1, 0, 1}};
  {
    WhileItWorks meanwhile(w, [] {});
    w.Dispatch(kCmdPaste);
    EXPECT_EQ(meanwhile.Progress().find(window_texts::kPasting), 0u) << meanwhile.Progress();
  }
  Rows expected{{"r0", "s0"}};
  for (int i = 0; i + 1 < kLongRows; ++i) expected.push_back(PastedRow(i));
  EXPECT_EQ(Cells(w), expected);
  EXPECT_EQ(NormalizeBlock(w.State().selection.Blocks.back()), (BlockRect{0, 1, 1, kLongRows - 1}));
  EXPECT_EQ(w.State().table.Dirty, 1);

  const std::string copy = folder_.File("copy.csv");
  ui_.fileAnswers.push_back(QString::fromStdString(copy));
  w.Dispatch(kCmdSaveAs);
  EXPECT_EQ(table::testing::ReadBytes(copy), "a,b\r\nr0,s0\r\n" + PastedLines(kLongRows - 1, ','));

  w.Dispatch(kCmdUndo);
  EXPECT_EQ(w.StatusText(3).toStdString(),
            "Undone: Paste (" + std::to_string(kLongRows - 1) + " x 2 cells)");
  EXPECT_EQ(Cells(w), before);
}

// A command that comes while a paste works waits for it, then runs on what the paste wrote, as
// a step of its own.
TEST_F(ZellomLongCommandsTest, ACommandDuringAPasteWaitsAndRunsAfterIt) {
  MainWindow& w = StartOn(kTable);
  SelectCorner(w);
  ui_.clipboard = QStringLiteral("p|q|\r\nr|s|\r\n");
  WhileItWorks meanwhile(w, [&] {
    w.Action(kCmdDelete)->trigger();
    EXPECT_EQ(w.State().table.D.Cell(2, 1), "2");
  });
  w.Dispatch(kCmdPaste);
  EXPECT_EQ(meanwhile.Progress().find(window_texts::kPasting), 0u) << meanwhile.Progress();
  EXPECT_EQ(Cells(w), (Rows{{"", "", "3"}, {"", "", "6"}, {"7", "8", "9"}}));
  w.Dispatch(kCmdUndo);
  EXPECT_EQ(Cells(w), (Rows{{"p", "q", "3"}, {"r", "s", "6"}, {"7", "8", "9"}}));
  w.Dispatch(kCmdUndo);
  EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  EXPECT_EQ(w.State().table.Dirty, 0);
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
  box->selectAll();  // typed over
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

// Cut and Delete empty the cells a slice of rows at a time. ESC half way through: every cell,
// every row's record, Dirty, the journal, the undo history and the clipboard are as they were.
TEST_F(ZellomLongCommandsTest, EscHalfWayThroughACutOrADeletePutsEverythingBack) {
  // A Cut's progress is two thirds its texts, one third the emptying.
  for (const auto& [command, emptying] : {std::pair{kCmdCut, 0.8}, std::pair{kCmdDelete, 0.4}}) {
    SCOPED_TRACE(command);
    MainWindow& w = StartOn(NumberedTable(kLongRows));
    table::Table& t = w.State().table;
    const Kept kept = WithStepsToUndoAndRedo(w);
    ui_.clipboard = QStringLiteral("kept");

    Key(w.Grid(), Qt::Key_A, Qt::ControlModifier);
    {
      WhileItWorks meanwhile(
          w,
          [&] {
            // Half way: the first rows are emptied, the last not yet.
            EXPECT_EQ(t.D.Cell(2, 2), "");
            EXPECT_EQ(t.D.Cell(2, kLongRows), "s" + std::to_string(kLongRows - 1));
            Key(w.Grid(), Qt::Key_Escape);
          },
          [](const table::WorkWatch& watch) { return watch.Stopped(); },
          [emptying](const table::WorkWatch& watch) { return watch.Fraction() > emptying; });
      w.Dispatch(command);
      EXPECT_FALSE(meanwhile.Progress().empty());
    }
    EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandStopped);
    EXPECT_EQ(ui_.clipboard, "kept");
    ExpectAsKept(w, kept);
    ForgetWindow();
  }
}

// A Cut or a Delete of many slices ends as it always has: every cell empty, the file saved from
// it, one block of empty cells in the journal, and one undo step named for it.
TEST_F(ZellomLongCommandsTest, ALongCutOrDeleteEndsWithTheCellsJournalAndFileOfOne) {
  for (const auto& [command, name] : {std::pair{kCmdCut, "Cut"}, std::pair{kCmdDelete, "Delete"}}) {
    SCOPED_TRACE(name);
    MainWindow& w = StartOn(NumberedTable(kLongRows));
    const Rows before = Cells(w);
    Key(w.Grid(), Qt::Key_A, Qt::ControlModifier);
    {
      WhileItWorks meanwhile(w, [] {});
      w.Dispatch(command);
      EXPECT_FALSE(meanwhile.Progress().empty());
    }
    EXPECT_EQ(Cells(w), Rows(kLongRows, {"", ""}));
    EXPECT_EQ(w.State().table.Dirty, 1);
    if (command == kCmdCut) {
      EXPECT_TRUE(ui_.clipboard.startsWith(QStringLiteral("r0|s0|\r\nr1|s1|\r\n")));
      EXPECT_TRUE(ui_.clipboard.contains(QString::fromStdString(
          "|\r\nr" + std::to_string(kLongRows - 1) + "|s" + std::to_string(kLongRows - 1) + "|")));
    }

    ASSERT_TRUE(w.Journal()->FlushNow());
    ASSERT_EQ(JournalFiles().size(), 1u);
    const table::JournalContents journal = table::ReadJournal(JournalFiles()[0]);
    ASSERT_EQ(journal.state, table::JournalState::Valid);
    int32_t blockRows = 0;
    for (const table::JournalRecord& record : journal.records) {
      if (record.type == table::JournalRecordType::Delimiter) continue;
      ASSERT_EQ(record.type, table::JournalRecordType::Block);
      EXPECT_EQ(record.col, 1);
      EXPECT_EQ(record.cols, 2);
      ASSERT_EQ(record.texts.size(), 1u);
      EXPECT_EQ(record.texts[0].bytes, "");
      for (const table::JournalRowRun& run : record.rows) blockRows += run.count;
      if (!record.continued) break;
    }
    EXPECT_EQ(blockRows, kLongRows);

    const std::string copy = folder_.File("copy.csv");
    ui_.fileAnswers.push_back(QString::fromStdString(copy));
    w.Dispatch(kCmdSaveAs);
    std::string empty = "a,b\r\n";
    for (int i = 0; i < kLongRows; ++i) empty += ",\r\n";
    EXPECT_EQ(table::testing::ReadBytes(copy), empty);

    w.Dispatch(kCmdUndo);
    EXPECT_EQ(w.StatusText(3).toStdString(),
              std::string("Undone: ") + name + " (" + std::to_string(kLongRows) + " x 2 cells)");
    EXPECT_EQ(Cells(w), before);
    ForgetWindow();
  }
}

// A command that comes while a Cut or a Delete works waits for it, then runs as a step of its
// own: a Paste then pastes what the Cut left on the clipboard over the cells it emptied.
TEST_F(ZellomLongCommandsTest, ACommandDuringACutOrADeleteWaitsAndRunsAfterIt) {
  const Rows emptied{{"", "", "3"}, {"", "", "6"}, {"7", "8", "9"}};
  for (const auto& [command, pasted] :
       {std::pair{kCmdCut, Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}},
        std::pair{kCmdDelete, Rows{{"kept", "", "3"}, {"", "", "6"}, {"7", "8", "9"}}}}) {
    SCOPED_TRACE(command);
    MainWindow& w = StartOn(kTable);
    SelectCorner(w);
    ui_.clipboard = QStringLiteral("kept");
    {
      WhileItWorks meanwhile(w, [&] {
        // The paste waits: neither the clipboard nor the corner cell has its text yet.
        w.Action(kCmdPaste)->trigger();
        EXPECT_EQ(ui_.clipboard, "kept");
        EXPECT_NE(w.State().table.D.Cell(1, 1), "kept");
      });
      w.Dispatch(command);
      EXPECT_FALSE(meanwhile.Progress().empty());
    }
    QApplication::processEvents();
    EXPECT_EQ(Cells(w), pasted);
    w.Dispatch(kCmdUndo);
    EXPECT_EQ(Cells(w), emptied);
    w.Dispatch(kCmdUndo);
    EXPECT_EQ(Cells(w), (Rows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
    EXPECT_EQ(w.State().table.Dirty, 0);
    ForgetWindow();
  }
}

}  // namespace
}  // namespace zellom
