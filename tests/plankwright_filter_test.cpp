// Plankwright's row filter in the real window: the filter box, its column choice and its
// switches, the record keys and commands on the rows shown, saves that keep the hidden rows,
// and the loads that show every row again.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QThread>
#include <atomic>
#include <chrono>

#include "core/work_watch.h"
#include "grid/rules/window_texts.h"
#include "plankwright/rules/commands.h"
#include "plankwright_fixture.h"
#include "record_dialog_watch.h"

namespace plankwright {
namespace {

using table::testing::ReadBytes;
namespace texts = table::window_texts;

// The hidden rows hold what a save must write back as it was read: quotes, a line break in a
// field, trailing blanks.
constexpr const char* kHeader = "N,L\r\n";
constexpr const char* kRow1 = "1,keep\r\n";
constexpr const char* kRow2 = "2,\"a \"\"q\"\" b\"\r\n";
constexpr const char* kRow3 = "3,keep\r\n";
constexpr const char* kRow4 = "4,\"multi\nline\"\r\n";
constexpr const char* kRow5 = "5,keep  \r\n";

std::string Bytes(std::initializer_list<const char*> rows) {
  std::string bytes = kHeader;
  for (const char* row : rows) bytes += row;
  return bytes;
}

class PlankwrightFilterTest : public PlankwrightWindowTest {
 protected:
  MainWindow& StartOnRows(const std::string& more = "") {
    path_ = File("t.csv", Bytes({kRow1, kRow2, kRow3, kRow4, kRow5}));
    MainWindow& w = Start("RF0=" + path_ + "\n" + more);
    // The typing's pause never asks in a test: ENTER does.
    w.FilterBar()->SetPause(std::chrono::hours(1));
    return w;
  }

  // Ctrl+Shift+F, `text` typed into the box and ENTER.
  void Filter(MainWindow& w, const QString& text) {
    Key(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QLineEdit* box = w.FilterBar()->Box();
    ASSERT_TRUE(box->hasFocus());
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
  }

  // Column 1 of the rows shown.
  static std::vector<std::string> Shown(MainWindow& w) {
    std::vector<std::string> shown;
    for (int32_t r = 0; r < table::ShownRowCount(w.State().table); ++r)
      shown.push_back(w.Grid()->DisplayText(r, 0).toStdString());
    return shown;
  }

  std::string path_;
};

TEST_F(PlankwrightFilterTest, TheBoxFiltersByAnyOrOneColumnAndEscShowsEveryRow) {
  MainWindow& w = StartOnRows();
  Filter(w, QStringLiteral("keep"));
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_EQ(w.StatusText(3), QStringLiteral("  3 of 5 rows"));
  EXPECT_EQ(w.StatusText(1), QStringLiteral("  Row: 1 of 3    3 of 5 rows"));
  EXPECT_EQ(w.State().table.CurrentRow, 0);
  EXPECT_EQ(w.Grid()->verticalScrollBar()->maximum(), 0);
  // A view: nothing to save.
  EXPECT_EQ(w.State().table.Dirty, 0);

  // "2" is in row 2's N only, "q" in its L only.
  Filter(w, QStringLiteral("2"));
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"2"}));
  QComboBox* column = w.FilterBar()->ColumnChoice();
  ASSERT_EQ(column->count(), 3);
  EXPECT_EQ(column->itemText(2), QStringLiteral("L"));
  column->setCurrentIndex(2);
  emit column->activated(2);
  QApplication::processEvents();
  // No "2" in column L: refused, the rows shown stay.
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(texts::kNoRowMatches));
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"2"}));
  Filter(w, QStringLiteral("q"));
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"2"}));
  column->setCurrentIndex(1);
  emit column->activated(1);
  QApplication::processEvents();
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(texts::kNoRowMatches));

  // ESC empties the box and shows every row; a second ESC hands the keys back to the rows.
  QTest::keyClick(w.FilterBar()->Box(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(texts::kEveryRowShown));
  EXPECT_EQ(w.StatusText(1), QStringLiteral("  Row: 1 of 5"));
  QTest::keyClick(w.FilterBar()->Box(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(w.FilterBar()->isVisible());
  EXPECT_TRUE(w.Grid()->hasFocus());

  // The column choice follows a new title.
  w.State().ContextColumn = 2;
  ui_.inputAnswers = {QStringLiteral("Letter")};
  w.Dispatch(kCmdSetHeaderText);
  EXPECT_EQ(column->itemText(2), QStringLiteral("Letter"));
}

TEST_F(PlankwrightFilterTest, APatternThatDoesNotCompileSaysWhereAndHidesNothing) {
  MainWindow& w = StartOnRows();
  Key(w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  w.FilterBar()->RegexBox()->setChecked(true);
  const int beeps = ui_.beeps;
  Filter(w, QStringLiteral("ke(ep"));
  EXPECT_EQ(ui_.beeps, beeps + 1);
  EXPECT_TRUE(
      w.StatusText(3).startsWith(QStringLiteral("  Error in the regular expression at character ")))
      << w.StatusText(3).toStdString();
  EXPECT_EQ(w.State().table.HiddenRows, 0);
  // A pattern is matched against each cell, not the line.
  Filter(w, QStringLiteral("^[24],"));
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(texts::kNoRowMatches));
  EXPECT_EQ(w.State().table.HiddenRows, 0);
  Filter(w, QStringLiteral("^[24]$"));
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"2", "4"}));
}

// The keys, GoTo Row and the Edit Record dialog reach the rows shown only.
TEST_F(PlankwrightFilterTest, RecordKeysAndEditRecordWalkOnlyTheRowsShown) {
  MainWindow& w = StartOnRows();
  Filter(w, QStringLiteral("keep"));
  w.Grid()->setFocus();
  Key(w, Qt::Key_End, Qt::NoModifier);
  EXPECT_EQ(w.State().table.CurrentRow, 2);
  Key(w, Qt::Key_Down, Qt::NoModifier);
  EXPECT_EQ(w.State().table.CurrentRow, 2);
  Key(w, Qt::Key_Up, Qt::NoModifier);
  EXPECT_EQ(w.State().table.CurrentRow, 1);
  ui_.inputAnswers = {QStringLiteral("5")};
  Key(w, Qt::Key_G);
  EXPECT_EQ(w.State().table.CurrentRow, 2);
  // A click below the last row shown chooses none.
  QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    w.Grid()->CellRect(3, 0).center());
  EXPECT_EQ(w.State().table.CurrentRow, -1);

  Key(w, Qt::Key_Home, Qt::NoModifier);
  Key(w, Qt::Key_Down, Qt::NoModifier);
  std::string first;
  bool opened = false;
  const QPointer<QTimer> watch = table::testing::WhenRecordDialogOpens(
      [&](table::RecordDialog& d) {
        first = d.ValueBox()->toPlainText().toStdString();
        d.reject();
      },
      &opened);
  Key(w, Qt::Key_R);
  EXPECT_TRUE(opened);
  EXPECT_EQ(first, "3");
  EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.isNull(); }, 10000));
}

// Deleting rows shown leaves the hidden rows as they were read; deleting the last row shown
// shows the rest, empties the box and says so.
TEST_F(PlankwrightFilterTest, DeleteUnderAFilterKeepsTheHiddenRowsByteForByte) {
  MainWindow& w = StartOnRows();
  Filter(w, QStringLiteral("keep"));
  Key(w, Qt::Key_Down, Qt::NoModifier);
  Choose(w, kCmdDeleteRow);
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"1", "5"}));
  EXPECT_EQ(w.State().table.CurrentRow, 1);
  Key(w, Qt::Key_S);
  EXPECT_EQ(ReadBytes(path_), Bytes({kRow1, kRow2, kRow4, kRow5}));

  Choose(w, kCmdDeleteRow);
  EXPECT_EQ(w.State().table.CurrentRow, 0);
  Choose(w, kCmdDeleteRow);
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"2", "4"}));
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(texts::kFilterEmptied));
  EXPECT_TRUE(w.FilterBar()->Box()->text().isEmpty());
  Key(w, Qt::Key_S);
  EXPECT_EQ(ReadBytes(path_), Bytes({kRow2, kRow4}));

  // Undo brings the last row shown back, every row still shown.
  Key(w, Qt::Key_Z);
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"1", "2", "4"}));
}

// A row moves among the rows shown; the hidden rows keep their places in the file.
TEST_F(PlankwrightFilterTest, RowMovesUnderAFilterStepOverTheHiddenRows) {
  MainWindow& w = StartOnRows();
  Filter(w, QStringLiteral("keep"));
  w.Dispatch(kCmdMoveRowDown);
  w.Dispatch(kCmdMoveRowDown);
  EXPECT_EQ(w.State().table.CurrentRow, 2);
  const int beeps = ui_.beeps;
  w.Dispatch(kCmdMoveRowDown);
  EXPECT_EQ(ui_.beeps, beeps + 1);
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"3", "5", "1"}));
  Key(w, Qt::Key_S);
  EXPECT_EQ(ReadBytes(path_), Bytes({kRow3, kRow2, kRow5, kRow4, kRow1}));
}

// A table loaded anew shows every row with an empty box: Reload, a change made outside, a recent
// file and New.
TEST_F(PlankwrightFilterTest, ALoadShowsEveryRowAgain) {
  MainWindow& w = StartOnRows("RF1=" + File("o.csv", "O\r\nkeep\r\nx\r\n") + "\n");
  const auto outside = [this, &w] {
    File("t.csv", Bytes({kRow1, kRow2, kRow3, kRow4}));
    ui_.messageAnswers.push_back(table::MessageAnswer::Yes);
    w.CheckFileChange();
  };
  const std::pair<const char*, std::function<void()>> loads[] = {
      {"reload", [&w] { w.Dispatch(kCmdReload); }},
      {"outside change", outside},
      {"recent file", [&w] { w.Dispatch(kCmdRecentFirst + 1); }},
      {"new", [&w] { w.Dispatch(kCmdNew); }},
  };
  for (const auto& [name, load] : loads) {
    SCOPED_TRACE(name);
    Filter(w, QStringLiteral("keep"));
    ASSERT_GT(w.State().table.HiddenRows, 0);
    load();
    QApplication::processEvents();
    EXPECT_EQ(w.State().table.HiddenRows, 0);
    EXPECT_TRUE(w.FilterBar()->Box()->text().isEmpty());
    EXPECT_TRUE(w.State().filter.text.empty());
    EXPECT_EQ(w.StatusText(1).toStdString().find(" rows"), std::string::npos);
  }
}

// A recent file's own sort orders the rows a filter shows, with a row inserted meanwhile; a
// header click orders them anew.
TEST_F(PlankwrightFilterTest, TheRowsShownAreSorted) {
  MainWindow& w = StartOnRows("RS0= 1| 1\n");
  ASSERT_EQ(Shown(w), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  Filter(w, QStringLiteral("keep"));
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"5", "3", "1"}));
  Key(w, Qt::Key_Down, Qt::NoModifier);
  Choose(w, kCmdInsertRow);
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"5", "3", "1", ""}));
  QWidget* header = w.Grid()->HeaderWidget();
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                    QPoint(w.Grid()->CellRect(0, 0).center().x(), header->height() / 2));
  QApplication::processEvents();
  // From descending a click goes back to the order stored: the inserted row where it was put.
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"1", "", "3", "5"}));
  EXPECT_EQ(w.State().table.HiddenRows, 2);
}

// The filter runs as long work: its progress shows, and ESC stops it with the rows as they were.
TEST_F(PlankwrightFilterTest, EscStopsALongFilter) {
  MainWindow& w = StartOnRows();
  std::atomic<bool> held{false};
  std::string progress;
  table::SetWorkStepHookForTesting([&](const table::WorkWatch& watch) {
    if (held.exchange(true)) return;
    const auto onWindow = [&w](const std::function<void()>& f) {
      QMetaObject::invokeMethod(&w, f, Qt::BlockingQueuedConnection);
    };
    for (int i = 0; i < 500 && progress.empty(); ++i) {
      onWindow([&] {
        if (w.StatusText(3).contains(QStringLiteral(" ... ")))
          progress = w.StatusText(3).toStdString();
      });
      QThread::msleep(10);
    }
    onWindow([&w] { QTest::keyClick(w.FilterBar()->Box(), Qt::Key_Escape); });
    for (int i = 0; i < 500 && !watch.Stopped(); ++i) QThread::msleep(10);
  });
  Filter(w, QStringLiteral("keep"));
  table::SetWorkStepHookForTesting(nullptr);
  EXPECT_EQ(progress.find(texts::kFilteringWork), 0u) << progress;
  EXPECT_EQ(w.StatusText(3), QString::fromUtf8(texts::kCommandStopped));
  EXPECT_EQ(w.State().table.HiddenRows, 0);
  // The box still holds the text: ENTER asks again.
  QTest::keyClick(w.FilterBar()->Box(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"1", "3", "5"}));
}

}  // namespace
}  // namespace plankwright
