// Plankwright's window, headless: start-up, the save questions with their answers, New,
// Open, Reload, Exit, the recent files, the row and column commands through the menus and
// keys, GoTo Row and the settings file after a close.

#include <sys/stat.h>

#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QUrl>
#include <functional>
#include <sstream>

#include "core/byte_buffer.h"
#include "file_drops.h"
#include "grid/rules/column_shape.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/window_document_host.h"
#include "held_work.h"
#include "plankwright/rules/commands.h"
#include "plankwright/window/window_texts.h"
#include "plankwright_fixture.h"
#include "record_dialog_watch.h"
#include "stopped_load.h"

namespace plankwright {
namespace {

using table::MessageAnswer;
using table::testing::CellsOf;
using table::testing::ReadBytes;

// The letters run against the numbers, so sorting by L shows the rows as 3, 2, 1. Tests tell a
// sorted table from an unsorted one by this.
constexpr const char* kTable = "N,L\r\n1,c\r\n2,b\r\n3,a\r\n";

// Marks the table changed the way a user can: a blank row from the Record menu.
void MakeChange(MainWindow& w) {
  // The blank row makes kTable four rows long, a count that later checks use. A failed ASSERT in a
  // helper leaves just the helper, and the test goes on.
  Choose(w, kCmdInsertRow);
  ASSERT_EQ(w.State().table.Dirty, 1);
}

// Right-clicks the header over column `col` (from 0).
void RightClickHeader(MainWindow& w, int col) {
  table::GridView* grid = w.Grid();
  QWidget* header = grid->HeaderWidget();
  // The x comes from the grid's cell and the y from the header, because the header is a widget of
  // its own with its own height.
  const QPoint at(grid->CellRect(0, col).center().x(), header->height() / 2);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->mapToGlobal(at));
  // sendEvent delivers the event before it returns, so the menu can be checked on the next line.
  // It is closed again so that it does not hold on to the window's activation.
  QApplication::sendEvent(header, &event);
  ASSERT_EQ(w.LastContextMenu(), w.HeaderMenu());
  w.LastContextMenu()->close();
}

// Chooses `command` from a context menu.
void FromMenu(QMenu* menu, int command) {
  // Triggers the action without opening the menu. Unlike Choose, it does not check that the
  // command was found: a command missing from this menu passes silently and shows up in the
  // caller's checks.
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator() && a->data().toInt() == command) a->trigger();
  }
  QApplication::processEvents();
}

// Right-clicks display row `row` and chooses `command` from the row menu.
void FromRowMenu(MainWindow& w, int row, int command) {
  table::GridView* grid = w.Grid();
  // The point is in viewport coordinates, so the event goes to the viewport and not to the grid
  // itself. Rows count from 0 in display order.
  const QPoint at = grid->CellRect(row, 0).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &event);
  ASSERT_EQ(w.LastContextMenu(), w.RowMenu());
  w.LastContextMenu()->close();
  FromMenu(w.RowMenu(), command);
}

// Gives each recent entry as its command and text, such as "1003 /t/b.csv", so that a test sees
// the slot as well as the order. Menu entries whose command lies outside the recent range are left
// out.
std::vector<std::string> RecentItems(MainWindow& w) {
  std::vector<std::string> items;
  for (QAction* a : w.RecentMenu()->actions()) {
    const int command = a->data().toInt();
    if (command >= kCmdRecentFirst && command <= kCmdRecentLast)
      items.push_back(std::to_string(command) + " " + a->text().toStdString());
  }
  return items;
}

// A long header-click sort and a long ReSort show their progress while the window paints the
// old order; the new order arrives when the work is done.
TEST_F(PlankwrightWindowTest, LongSortsShowProgressWhileTheOldOrderPaints) {
  MainWindow& w = StartOn("t.csv", "Name,Age\r\nb,2\r\na,1\r\nc,3\r\n");
  // With the limit at 0 even this three-row table is sorted as a long one. The setting is static
  // and outlives the window, so it is put back below for the tests that follow.
  table::WindowDocumentHost::SetBackgroundRowsForTesting(0);
  // Paints at once instead of waiting for the event loop, then reads the first column as the grid
  // shows it.
  const auto names = [&w] {
    w.Grid()->viewport()->repaint();
    std::vector<std::string> cells;
    for (int r = 0; r < 3; ++r) cells.push_back(w.Grid()->DisplayText(r, 0).toStdString());
    return cells;
  };
  QString barText;
  std::vector<std::string> meanwhile;
  // Called while the bar is up, so it records both the bar's text and the rows painted at that
  // moment.
  const auto look = [&](const QProgressBar& bar) {
    barText = bar.text();
    meanwhile = names();
  };
  {
    // The inner block ends the hold before the results are checked, and lets the second sort have
    // a hold of its own.
    table::testing::HoldUntilTheBarShows hold(w, look);
    QWidget* header = w.Grid()->HeaderWidget();
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                      QPoint(w.Grid()->CellRect(0, 0).center().x(), header->height() / 2));
  }
  EXPECT_TRUE(barText.startsWith(QStringLiteral("  Sorting ... "))) << barText.toStdString();
  EXPECT_EQ(meanwhile, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));

  // Cleared so that the second check cannot pass on the text left by the first sort.
  barText.clear();
  // ReSort takes its order from SavedSortSpec. Column 2 is Age, and descending it gives 3, 2, 1,
  // which are the names c, b, a.
  w.State().sort.SavedSortSpec = {{2, table::SortDirection::Descending}};
  {
    table::testing::HoldUntilTheBarShows hold(w, look);
    Choose(w, kCmdReSort);
  }
  table::WindowDocumentHost::SetBackgroundRowsForTesting(
      table::WindowDocumentHost::kBackgroundRows);
  EXPECT_TRUE(barText.startsWith(QStringLiteral("  Sorting ... "))) << barText.toStdString();
  EXPECT_EQ(meanwhile, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "b", "a"}));
  // The bar must be gone from the window when the work is done, not merely hidden.
  EXPECT_EQ(w.findChild<QProgressBar*>(table::WindowDocumentHost::kProgressBarName), nullptr);
}

TEST_F(PlankwrightWindowTest, StatusLineNamesADelimiterThatIsNotTheEndingsOwn) {
  MainWindow& w = StartOn("t.csv", "a\tb\r\n1\t2\r\n");
  EXPECT_EQ(w.State().table.ColCount, 2);
  EXPECT_EQ(w.StatusText(1), QStringLiteral("  Row: 1 of 1    TAB separated"));
}

TEST_F(PlankwrightWindowTest, StartUpOpensTheMostRecentFileWithItsRowClamped) {
  MainWindow& w = StartOn("t.csv", kTable, "CurrentRow=99\n");
  EXPECT_EQ(w.State().table.RowCount, 3);
  // Row 99 of a three-row table is brought back to the last one, index 2. The status text counts
  // from 1 and so says 3.
  EXPECT_EQ(w.State().table.CurrentRow, 2);
  EXPECT_EQ(w.windowTitle().toStdString(),
            std::string(window_texts::kCaption) + "     " + folder_.File("t.csv"));
  EXPECT_EQ(w.StatusText(1), QStringLiteral("  Row: 3 of 3"));
  EXPECT_TRUE(w.FileCheckRunning());
  EXPECT_TRUE(table::IsExistingFile(folder_.File("data")) ||
              table::ReadDirectoryEntry(folder_.File("data")).isDirectory);
  window_.reset();

  // No recent file: the sample.
  std::remove(paths_.settingsFile.c_str());
  MainWindow& sample = Start();
  EXPECT_EQ(sample.State().table.ColCount, 9);
  EXPECT_EQ(sample.windowTitle(), QString::fromUtf8(window_texts::kStartCaption));
}

TEST_F(PlankwrightWindowTest, AnUnreadableSettingsFileIsNamedAndKeptAsBackup) {
  const char bytes[] = "[All]\nRF0=x.csv\n\0\x01";
  // The bytes hold a null, so the length is given explicitly; a string built from the pointer
  // alone would stop there. Minus one drops the terminator that the literal adds.
  const std::string binary(bytes, sizeof bytes - 1);
  table::testing::WriteBytes(paths_.settingsFile, binary);
  MainWindow& w = Start();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.indexOf(QString::fromStdString(paths_.settingsFile)), -1);
  // Though the text has an RF0 entry, nothing is taken from it: the table is the sample with its
  // nine columns.
  EXPECT_EQ(w.State().table.ColCount, 9);
  EXPECT_TRUE(w.close());
  // Closing must not cost the user the old settings. The backup has to match byte for byte,
  // including the null.
  EXPECT_TRUE(ReadBytes(paths_.settingsFile + ".bak") == binary);
}

// What each answer of the save question does before each command.
TEST_F(PlankwrightWindowTest, SaveQuestionAnswers) {
  struct Case {
    const char* name;
    int command;
    std::vector<MessageAnswer> answers;
    const char* caption;
    bool stays;  // the command did not go on (the window stays open, the table too)
    bool saved;  // the edit reached t.csv
  };
  const Case cases[] = {
      {"close, Yes, Save As cancelled: stays open",
       kCmdExit,
       {MessageAnswer::Yes},
       "Save File",
       true,
       false},
      {"close, No: closes", kCmdExit, {MessageAnswer::No}, "Save File", false, false},
      {"close, Cancel: stays open", kCmdExit, {MessageAnswer::Cancel}, "Save File", true, false},
      {"New, Yes: saves, goes on", kCmdNew, {MessageAnswer::Yes}, "Open File", false, true},
      {"New, No: goes on", kCmdNew, {MessageAnswer::No}, "Open File", false, false},
      {"New, Cancel: stops", kCmdNew, {MessageAnswer::Cancel}, "Open File", true, false},
      {"Open, Cancel: stops before the dialog",
       kCmdOpen,
       {MessageAnswer::Cancel},
       "Open File",
       true,
       false},
      {"Reload, Yes: saves, reloads", kCmdReload, {MessageAnswer::Yes}, "Save File", false, true},
      {"Reload, No: reloads", kCmdReload, {MessageAnswer::No}, "Save File", false, false},
      {"Reload, Cancel: stops", kCmdReload, {MessageAnswer::Cancel}, "Save File", true, false},
      {"recent entry, Cancel: stops",
       kCmdRecentFirst + 1,
       {MessageAnswer::Cancel},
       "Save File",
       true,
       false},
      {"recent entry, No: opens it",
       kCmdRecentFirst + 1,
       {MessageAnswer::No},
       "Save File",
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Slot 1 of the recent list, which the recent entry cases open.
    File("other.csv", "O\r\nx\r\n");
    // File writes t.csv afresh, so a row saved by an earlier case is not carried into this one.
    MainWindow& w =
        Start("RF0=" + File("t.csv", kTable) + "\nRF1=" + folder_.File("other.csv") + "\n");
    MakeChange(w);
    // Drops what was shown during start-up, so that the first box found below belongs to the
    // command.
    ui_.shown.clear();
    // Only the question is answered here. When Yes at close leads on to Save As, no file name is
    // scripted; this counts as a cancelled dialog, and the window stays.
    ui_.messageAnswers.assign(c.answers.begin(), c.answers.end());
    w.Dispatch(c.command);
    QApplication::processEvents();
    const std::vector<table::MessageBoxRequest> boxes = ui_.Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, QStringLiteral("File has changed. Save changes?"));
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(boxes[0].style, 0x2023u);
    // Exit is the one command that may take the window away, and then just when the answer lets it
    // go on.
    EXPECT_EQ(w.isVisible(), c.command != kCmdExit || c.stays);
    if (c.stays) {
      EXPECT_EQ(w.State().table.Dirty, 1);
      // Three rows from the file and the blank one added by MakeChange: the edit is still there.
      EXPECT_EQ(w.State().table.RowCount, 4);
      EXPECT_EQ(w.State().table.FileName, folder_.File("t.csv"));
    } else if (c.command != kCmdExit) {
      // Going on means a table without unsaved changes, whether it was saved, reloaded or
      // replaced. After Exit this is not checked.
      EXPECT_EQ(w.State().table.Dirty, 0);
    }
    // The file differs from its starting bytes exactly when the edit was saved, so No and Cancel
    // must leave it untouched.
    EXPECT_EQ(ReadBytes(folder_.File("t.csv")) != kTable, c.saved);
    // The window goes first and then its settings file, so the next case starts from its own
    // settings alone.
    window_.reset();
    std::remove(paths_.settingsFile.c_str());
  }
}

TEST_F(PlankwrightWindowTest, CleanTableAsksNothing) {
  MainWindow& w = StartOn("t.csv", kTable, "RF1=" + File("o.csv", "O\r\n1\r\n") + "\n");
  // The commands run one after another on the same window: t.csv is read again, o.csv replaces it,
  // and New replaces that. The table stays unchanged throughout, so neither these steps nor the
  // close may ask.
  for (int command : {kCmdReload, kCmdRecentFirst + 1, kCmdNew}) w.Dispatch(command);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(PlankwrightWindowTest, NewMakesAFreeDefaultFile) {
  struct Case {
    const char* name;
    const char* openFile;  // "" for none that exists
    const char* existing;  // a files/ entry made first, with data
    const char* expected;  // the new FileName below the program folder
  };
  const Case cases[] = {
      {"a .tsv table gives default.tsv", "t.tsv", nullptr, "files/default.tsv"},
      {"no file gives default.csv", "", nullptr, "files/default.csv"},
      {"a default that holds data is kept", "t.csv", "files/default.csv", "files/default-2.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::testing::TempFolder program;
    paths_.programFolder = program.path() + "/";
    if (c.existing != nullptr) {
      mkdir(program.File("files").c_str(), 0755);
      table::testing::WriteBytes(program.File(c.existing), "keep\r\n");
    }
    MainWindow& w = std::string(c.openFile).empty()
                        ? Start("RF0=" + folder_.File("missing.csv") + "\n")
                        : StartOn(c.openFile, "a\tb\r\n1\t2\r\n");
    Key(w, Qt::Key_N);
    EXPECT_EQ(w.State().table.FileName, program.File(c.expected));
    EXPECT_TRUE(table::IsExistingFile(program.File(c.expected)));
    EXPECT_EQ(w.State().table.D.Cell(1, 1), "File Empty");
    EXPECT_EQ(w.State().settings.RF[0], program.File(c.expected));
    // "File Empty" is shown, never written: the new file saved untouched stays empty.
    w.State().table.Dirty = 1;
    Key(w, Qt::Key_S);
    EXPECT_EQ(w.State().table.Dirty, 0);
    EXPECT_EQ(ReadBytes(program.File(c.expected)), "");
    if (c.existing != nullptr) {
      EXPECT_EQ(ReadBytes(program.File(c.existing)), "keep\r\n");
    }
    // Only the missing start-up file is named.
    EXPECT_EQ(ui_.Messages().size(), std::string(c.openFile).empty() ? 1u : 0u);
    ui_.shown.clear();
    window_.reset();
    std::remove(paths_.settingsFile.c_str());
  }
}

TEST_F(PlankwrightWindowTest, NewThatCannotMakeItsFileSaysWhyAndKeepsTheTable) {
  // This plain file takes the place of the folder that New needs, so its default file cannot be
  // made.
  table::testing::WriteBytes(folder_.File("files"), "not a folder");
  MainWindow& w = StartOn("t.csv", kTable);
  Key(w, Qt::Key_N);
  const std::vector<table::MessageBoxRequest> boxes = ui_.Messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(folder_.File("files"))))
      << boxes[0].text.toStdString();
  // New has to fail before it gives up the open table: name and rows are those of t.csv.
  EXPECT_EQ(w.State().table.FileName, folder_.File("t.csv"));
  EXPECT_EQ(w.State().table.RowCount, 3);
}

TEST_F(PlankwrightWindowTest, CancelledOpenChangesNothing) {
  MainWindow& w = StartOn("t.csv", kTable);
  MakeChange(w);
  const std::array<std::string, 10> recent = w.State().settings.RF;
  // No at the save question does not discard the edit by itself. The dialog is then cancelled by
  // an answer without a file name, so the changed table with its four rows must still be there.
  ui_.messageAnswers = {MessageAnswer::No};
  ui_.fileAnswers = {std::nullopt};
  Key(w, Qt::Key_O);
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.State().table.FileName, folder_.File("t.csv"));
  EXPECT_EQ(w.State().settings.RF, recent);
  EXPECT_EQ(w.State().table.RowCount, 4);
}

TEST_F(PlankwrightWindowTest, OpenPutsTheFileFirstAndFitsItsColumns) {
  MainWindow& w = StartOn("t.csv", kTable);
  // The first title is made long so that fitting the column gives more than the default width,
  // which is checked below.
  ui_.fileAnswers = {QString::fromStdString(File("b.csv", "Long title here,x\r\n1,2\r\n"))};
  Key(w, Qt::Key_O);
  EXPECT_EQ(w.State().table.FileName, folder_.File("b.csv"));
  EXPECT_EQ(RecentItems(w), (std::vector<std::string>{"1000 " + folder_.File("b.csv"),
                                                      "1001 " + folder_.File("t.csv")}));
  EXPECT_FALSE(w.State().ColWidths.empty());
  EXPECT_GT(w.Grid()->ColumnWidth(0), table::kDefaultColumnWidth);
}

// ESC during the load of a recent file, of a chosen one or of Reload keeps the table that was
// open with its sort, its name, its edits and the recent list as they were.
TEST_F(PlankwrightWindowTest, AStoppedLoadKeepsTheTableAndTheRecentList) {
  MainWindow& w = StartOn("t.csv", "N,L\r\n1,c\r\n2,b\r\n3,a\r\n");
  // Opening b.csv and then t.csv again puts t.csv in slot 0 and b.csv in slot 1. The recent
  // command in the loop can then load a file other than the open one.
  ui_.fileAnswers = {QString::fromStdString(File("b.csv", "B\r\n1\r\n"))};
  Key(w, Qt::Key_O);
  ui_.fileAnswers = {QString::fromStdString(folder_.File("t.csv"))};
  Key(w, Qt::Key_O);
  ASSERT_EQ(w.State().table.FileName, folder_.File("t.csv"));
  QWidget* header = w.Grid()->HeaderWidget();
  const QPoint overL(w.Grid()->CellRect(0, 1).center().x(), header->height() / 2);
  // Sorts by L before the row is added, so the kept state includes a sort and a display order that
  // differs from the file's.
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, overL);
  ASSERT_EQ(w.State().sort.Spec.size(), 1u);
  MakeChange(w);
  // From here on everything a load could replace is noted down: the recent entries, the cells, the
  // display order in DX and the column widths.
  const std::vector<std::string> recent = RecentItems(w);
  const auto cells = CellsOf(w.State().table);
  const std::vector<int32_t> order = w.State().table.DX;
  const std::string widths = w.State().ColWidths;
  for (const int command : {kCmdRecentFirst + 1, kCmdOpen, kCmdReload}) {
    SCOPED_TRACE(command);
    // Open asks before its dialog and again before the load.
    ui_.messageAnswers = {MessageAnswer::No, MessageAnswer::No};
    // Both answer lists are set anew in each round, because not each command uses all of them, and
    // leftovers would reach the next one.
    ui_.fileAnswers = {QString::fromStdString(folder_.File("b.csv"))};
    {
      const table::testing::EscStopsNextLoad esc(w);
      Choose(w, command);
      // Without this check a command that never began to load would leave everything as it was and
      // pass too.
      EXPECT_TRUE(esc.Stopped());
    }
    EXPECT_EQ(w.State().table.FileName, folder_.File("t.csv"));
    EXPECT_EQ(w.State().table.Dirty, 1);
    EXPECT_EQ(RecentItems(w), recent);
    EXPECT_EQ(w.State().ColWidths, widths);
    EXPECT_EQ(CellsOf(w.State().table), cells);
    EXPECT_EQ(w.State().table.DX, order);
    // HeaderSortImage counts columns from 1, so 2 is L, the column clicked as 1 through CellRect,
    // which counts from 0.
    EXPECT_EQ(w.Grid()->HeaderSortImage(2), table::SortDirection::Ascending);
  }
}

TEST_F(PlankwrightWindowTest, ReloadCarriesTheSortOverAndDropsMissingColumns) {
  MainWindow& w = StartOn("t.csv", "N,L,M\r\n1,c,z\r\n2,b,y\r\n3,a,x\r\n");
  // Sorted by L with a click on its header.
  QWidget* header = w.Grid()->HeaderWidget();
  const QPoint overL(w.Grid()->CellRect(0, 1).center().x(), header->height() / 2);
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, overL);
  ASSERT_EQ(w.State().sort.Spec.size(), 1u);
  // Rewrites the file under the open window; the table has three rows until Reload reads the
  // fourth.
  File("t.csv", "N,L,M\r\n1,c,z\r\n2,b,y\r\n3,a,x\r\n4,d,w\r\n");
  Choose(w, kCmdReload);
  ASSERT_EQ(w.State().table.RowCount, 4);
  // The first row shown is still the one with "a", though the file begins with "c", so the sort
  // was applied again after the reload.
  EXPECT_EQ(CellsOf(w.State().table)[0][1], "a");
  EXPECT_EQ(w.Grid()->HeaderSortImage(2), table::SortDirection::Ascending);

  // Sorted by M, which the file then loses, on its last row, which goes too.
  w.State().sort.Spec = {{3, table::SortDirection::Descending}};
  w.State().table.CurrentRow = 3;
  File("t.csv", "N,L\r\n1,c\r\n2,b\r\n");
  Choose(w, kCmdReload);
  ASSERT_EQ(w.State().table.ColCount, 2);
  // Row 3 is beyond the two rows left, so the current row moves to the last one, index 1.
  EXPECT_EQ(w.State().table.CurrentRow, 1);
  EXPECT_TRUE(w.State().sort.Spec.empty());
  // File order is back once the sort on M is dropped. A sort by L left over from before would put
  // "b" first and show "2" here.
  EXPECT_EQ(CellsOf(w.State().table)[0][0], "1");
}

TEST_F(PlankwrightWindowTest, RecentMenuClearGapsAndSaveAs) {
  const std::string a = File("a.csv", "A\r\n1\r\n"), b = File("b.csv", "B\r\n1\r\n");
  MainWindow& w = Start("RF0=" + a + "\nRW0= 90|\nRF3=" + b + "\nRW3= 60|\n");
  // An empty entry between used ones is not shown; entry 3 keeps its command.
  EXPECT_EQ(RecentItems(w), (std::vector<std::string>{"1000 " + a, "1003 " + b}));
  EXPECT_EQ(w.Grid()->ColumnWidth(0), 90);

  // Entry 3 moves to the front and opens with its own widths; the widths the user set on the
  // file left stay with that file's entry.
  w.Grid()->SetColumnWidths({150});
  Choose(w, kCmdRecentFirst + 3);
  EXPECT_EQ(w.State().table.FileName, b);
  EXPECT_EQ(RecentItems(w), (std::vector<std::string>{"1000 " + b, "1001 " + a}));
  EXPECT_EQ(w.Grid()->ColumnWidth(0), 60);
  EXPECT_EQ(w.State().settings.RW[1], " 150|");
  Choose(w, kCmdRecentFirst + 1);
  EXPECT_EQ(w.Grid()->ColumnWidth(0), 150);
  EXPECT_EQ(w.State().settings.RW[1], " 60|");
  Choose(w, kCmdRecentFirst + 1);

  // Save As names the file first before it is written, even when the write fails.
  ui_.fileAnswers = {QString::fromStdString(folder_.File("no-such-folder/c.csv"))};
  Choose(w, kCmdSaveAs);
  EXPECT_EQ(w.State().settings.RF[0], folder_.File("no-such-folder/c.csv"));
  // The dialog offers every format the program writes, and any other name.
  const auto save = std::find_if(ui_.shown.rbegin(), ui_.shown.rend(), [](const auto& s) {
    return s.kind == table::ScriptedUiServices::Shown::Save;
  });
  ASSERT_NE(save, ui_.shown.rend());
  EXPECT_EQ(save->file.filter.toStdString(),
            "Data Files (csv/psv/tsv) (*.csv *.psv *.tsv);;All files (*)");

  Choose(w, kCmdClearRecent);
  EXPECT_EQ(RecentItems(w).size(), 1u);
  EXPECT_EQ(w.State().settings.RF[1], "");
}

// Save As offers a Windows-1252 table the choice of UTF-8, as Zellom does; the file is then
// written in UTF-8 and the table is a UTF-8 table.
TEST_F(PlankwrightWindowTest, SaveAsOffersUtf8ForAWindows1252Table) {
  // The byte E9 is an accented e in Windows-1252 but not valid UTF-8 before a line break, so the
  // table is read as Windows-1252.
  const std::string a = File("a.csv", "A\r\ncaf\xE9\r\n");
  MainWindow& w = Start("RF0=" + a + "\nRW0= 90|\n");
  ASSERT_EQ(w.State().table.CodePage, table::AnsiCodePage::Windows1252);
  const std::string copy = folder_.File("copy.csv");
  ui_.fileAnswers = {QString::fromStdString(copy)};
  // Picks the second item offered, counting from 0. The checks below show that this is UTF-8: the
  // single byte E9 is written as the two bytes C3 A9.
  ui_.itemAnswers.push_back(1);
  Choose(w, kCmdSaveAs);
  EXPECT_EQ(ui_.offeredItems.size(), 1u);
  EXPECT_EQ(table::testing::ReadBytes(copy), "A\r\ncaf\xC3\xA9\r\n");
  EXPECT_EQ(w.State().table.CodePage, table::AnsiCodePage::Utf8);
}

// A stored name longer than the 259 units a recent entry once held, in a script of several
// bytes a character, names its file whole; a width that is no number is fitted.
TEST_F(PlankwrightWindowTest, LongRecentNamesAndMalformedWidthsAreReadAsStored) {
  std::string folder = folder_.path();
  for (int i = 0; i < 5; ++i) {
    folder += "/" + std::string(50, 'x') + "\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  }
  const std::string name = folder + "/table.csv";
  ASSERT_GT(QString::fromStdString(name).size(), 259);
  table::testing::WriteBytes(name, "A,B\r\n1,2\r\n");
  MainWindow& w = Start("RF0=" + name + "\nRW0=abc| 120|\xC3\xA9|\n");
  EXPECT_EQ(w.State().table.FileName, name);
  EXPECT_EQ(w.State().table.RowCount, 1);
  ASSERT_EQ(w.Grid()->ColumnWidths().size(), 2u);
  EXPECT_GT(w.Grid()->ColumnWidth(0), 0);
  EXPECT_EQ(w.Grid()->ColumnWidth(1), 120);
  EXPECT_EQ(RecentItems(w), (std::vector<std::string>{"1000 " + name}));
}

TEST_F(PlankwrightWindowTest, RecentEntriesThatAreGoneOrNoFile) {
  const std::string gone = File("gone.csv", "G\r\n1\r\n");
  mkdir(folder_.File("folder.csv").c_str(), 0755);
  MainWindow& w = Start("RF0=" + File("t.csv", kTable) + "\nRF1=" + folder_.File("folder.csv") +
                        "\nRF2=" + gone + "\n");
  // A folder: a box names it, the table stays.
  Choose(w, kCmdRecentFirst + 1);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(ui_.Messages()[0].text.contains(QStringLiteral("folder.csv")));
  EXPECT_EQ(w.State().table.FileName, folder_.File("t.csv"));
  EXPECT_EQ(w.State().table.RowCount, 3);
  // A deleted file: a box names it, and the sample shows under no name with widths of its
  // own, so that Save cannot write it over the missing file. The entry stays first.
  std::remove(gone.c_str());
  w.Grid()->SetColumnWidths({0, 0});
  Choose(w, kCmdRecentFirst + 2);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_TRUE(ui_.Messages()[1].text.contains(QStringLiteral("gone.csv")));
  EXPECT_EQ(w.State().table.ColCount, 9);
  EXPECT_EQ(w.State().table.FileName, "");
  EXPECT_EQ(w.windowTitle().toStdString(), window_texts::kCaption);
  for (int width : w.Grid()->ColumnWidths()) EXPECT_GT(width, 0);
  EXPECT_EQ(w.State().settings.RF[0], gone);
  ui_.fileAnswers.push_back(std::nullopt);
  Key(w, Qt::Key_S);
  EXPECT_FALSE(table::IsExistingFile(gone));
}

// A start-up file that is gone is named too, and the sample shows under no name.
TEST_F(PlankwrightWindowTest, AStartUpFileThatIsGoneIsNamed) {
  const std::string gone = folder_.File("gone.csv");
  MainWindow& w = Start("RF0=" + gone + "\nRW0= 5|\nSortOrder= 1| 1\n");
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(ui_.Messages()[0].text.contains(QStringLiteral("gone.csv")));
  EXPECT_EQ(w.State().table.FileName, "");
  EXPECT_EQ(w.State().table.ColCount, 9);
  EXPECT_TRUE(w.State().sort.Spec.empty());
  for (int width : w.Grid()->ColumnWidths()) EXPECT_GT(width, 5);
  // The entry keeps what it had, for when the file is back.
  EXPECT_TRUE(w.close());
  EXPECT_EQ(SavedSettings().Get("All", "RF0"), gone);
  EXPECT_EQ(SavedSettings().Get("All", "RW0"), "5|");
  EXPECT_EQ(SavedSettings().Get("All", "SortOrder"), "1| 1");
}

// Columns a reload brings that the widths text has no width for are fitted, and the widths
// then stored hold them.
TEST_F(PlankwrightWindowTest, ColumnsAReloadAddsAreFitted) {
  MainWindow& w = StartOn("t.csv", kTable, "RW0= 90| 80|\n");
  ASSERT_EQ(w.Grid()->ColumnWidth(0), 90);
  File("t.csv", "N,L,Third column\r\n1,c,x\r\n");
  Choose(w, kCmdReload);
  ASSERT_EQ(w.State().table.ColCount, 3);
  EXPECT_EQ(w.Grid()->ColumnWidth(0), 90);
  EXPECT_GT(w.Grid()->ColumnWidth(2), 40);
  // The same after a change made outside.
  File("t.csv", "N,L,Third column,Fourth column\r\n1,c,x,y\r\n2,d,e,f\r\n");
  ui_.messageAnswers.push_back(table::MessageAnswer::Yes);
  w.CheckFileChange();
  ASSERT_EQ(w.State().table.ColCount, 4);
  EXPECT_GT(w.Grid()->ColumnWidth(3), 40);
  EXPECT_TRUE(w.close());
  const std::string widths = SavedSettings().Get("All", "RW0").value_or("");
  EXPECT_EQ(widths.find(" 0|"), std::string::npos) << widths;
  EXPECT_EQ(std::count(widths.begin(), widths.end(), '|'), 4) << widths;
}

// A sort stays with the file it was made on: another file opens unsorted, and the file
// sorted before opens sorted again.
TEST_F(PlankwrightWindowTest, EachFileKeepsItsOwnSort) {
  const std::string other = File("other.csv", "City,N\r\nZurich,1\r\nBern,2\r\n");
  MainWindow& w = StartOn("t.csv", kTable, "SortOrder= 2| 0\nRF1=" + other + "\n");
  ASSERT_EQ(w.State().sort.Spec.size(), 1u);
  EXPECT_EQ(CellsOf(w.State().table)[0][1], "a");
  Choose(w, kCmdRecentFirst + 1);
  EXPECT_EQ(w.State().table.FileName, other);
  EXPECT_TRUE(w.State().sort.Spec.empty());
  EXPECT_EQ(CellsOf(w.State().table)[0][0], "Zurich");
  Choose(w, kCmdRecentFirst + 1);
  ASSERT_EQ(w.State().sort.Spec.size(), 1u);
  EXPECT_EQ(CellsOf(w.State().table)[0][1], "a");
  // SortOrder names the sort of the file open at the end, and each entry keeps its own.
  Choose(w, kCmdRecentFirst + 1);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(SavedSettings().Get("All", "SortOrder"), "");
  EXPECT_EQ(SavedSettings().Get("All", "RS1"), " 2| 0");
}

// A file named at start-up is not sorted by the sort of the file open last.
TEST_F(PlankwrightWindowTest, AFileNamedAtStartUpKeepsItsOwnSort) {
  const std::string last = File("last.csv", kTable);
  const std::string named = File("named.csv", "N,L\r\n1,y\r\n2,z\r\n");
  table::testing::WriteBytes(paths_.settingsFile, "[All]\nRF0=" + last + "\nSortOrder= 2| 0\n");
  window_ = std::make_unique<MainWindow>(ui_, paths_, named);
  EXPECT_EQ(window_->State().table.FileName, named);
  EXPECT_TRUE(window_->State().sort.Spec.empty());
  EXPECT_EQ(CellsOf(window_->State().table)[0][1], "y");
}

// The status line's first part shows the row position whole, however many rows.
TEST_F(PlankwrightWindowTest, TheRowPositionIsShownWhole) {
  std::string bytes = "N\r\n";
  bytes.reserve(3 * 1000000 + 3);
  for (int i = 0; i < 1000000; ++i) bytes += "1\r\n";
  MainWindow& w = StartOn("t.csv", bytes);
  Key(w, Qt::Key_End, Qt::NoModifier);
  ASSERT_EQ(w.StatusText(1), QStringLiteral("  Row: 1,000,000 of 1,000,000"));
  const auto* first = qobject_cast<const QLabel*>(w.StatusPart(1));
  EXPECT_GE(first->width(), first->sizeHint().width());
  EXPECT_EQ(w.StatusPart(2)->x(), first->geometry().right() + 1);
  // A short text keeps the least width.
  Key(w, Qt::Key_Home, Qt::NoModifier);
  StartOn("s.csv", kTable);
  EXPECT_EQ(window_->StatusPart(1)->width(), 150);
}

// With no file yet (the sample on a first start), Save asks for a name.
TEST_F(PlankwrightWindowTest, TheFirstSaveWithNoFileAsksForAName) {
  MainWindow& w = Start();
  ASSERT_EQ(w.State().table.FileName, "");
  const std::string saved = folder_.File("first.csv");
  ui_.fileAnswers.push_back(QString::fromStdString(saved));
  Key(w, Qt::Key_S);
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(w.State().table.FileName, saved);
  EXPECT_TRUE(table::IsExistingFile(saved));
  EXPECT_EQ(w.State().settings.RF[0], saved);
}

TEST_F(PlankwrightWindowTest, RowAndColumnCommandsFromTheMenus) {
  MainWindow& w = StartOn("t.csv", "A,B,C,D\r\n1,a,x,p\r\n2,b,y,q\r\n3,c,z,r\r\n");
  FromRowMenu(w, 1, kCmdInsertRow);
  ASSERT_EQ(w.State().table.RowCount, 4);
  EXPECT_EQ(CellsOf(w.State().table)[1][0], "");
  EXPECT_EQ(w.StatusText(1), QStringLiteral("  Row: 2 of 4"));
  FromRowMenu(w, 1, kCmdDeleteRow);
  ASSERT_EQ(w.State().table.RowCount, 3);
  FromRowMenu(w, 0, kCmdMoveRowDown);
  EXPECT_EQ(CellsOf(w.State().table)[1][0], "1");
  EXPECT_EQ(w.State().table.CurrentRow, 1);

  RightClickHeader(w, 1);
  EXPECT_EQ(w.State().ContextColumn, 2);
  FromMenu(w.HeaderMenu(), kCmdInsertColumn);
  ASSERT_EQ(w.State().table.ColCount, 5);
  EXPECT_EQ(w.State().table.HeaderTitles[2], "New");
  ASSERT_EQ(w.Grid()->ColumnWidths().size(), 5u);
  EXPECT_EQ(w.Grid()->ColumnWidth(1), 100);

  ui_.inputAnswers = {QStringLiteral("Renamed")};
  FromMenu(w.HeaderMenu(), kCmdSetHeaderText);
  EXPECT_EQ(ui_.shown.back().caption, QStringLiteral("Enter Header Title:"));
  EXPECT_EQ(w.State().table.HeaderTitles[2], "Renamed");
  // A title holding the separator is taken: it is written quoted.
  const size_t messages = ui_.Messages().size();
  ui_.inputAnswers = {QStringLiteral("a,b")};
  FromMenu(w.HeaderMenu(), kCmdSetHeaderText);
  EXPECT_EQ(w.State().table.HeaderTitles[2], "a,b");
  EXPECT_EQ(ui_.Messages().size(), messages);
  FromMenu(w.HeaderMenu(), kCmdDeleteColumn);
  ASSERT_EQ(w.State().table.ColCount, 4);
  EXPECT_EQ(w.Grid()->ColumnWidths().size(), 4u);

  // After Ctrl+U no row is selected: the row commands beep and change nothing.
  Key(w, Qt::Key_U);
  EXPECT_EQ(w.State().table.CurrentRow, -1);
  const int beeps = ui_.beeps;
  Choose(w, kCmdInsertRow);
  Choose(w, kCmdDeleteRow);
  EXPECT_EQ(ui_.beeps, beeps + 2);
  EXPECT_EQ(w.State().table.RowCount, 3);

  // A right-click beside every header item leaves no column for the header menu.
  w.State().ContextColumn = 0;
  FromMenu(w.HeaderMenu(), kCmdDeleteColumn);
  EXPECT_EQ(w.State().table.ColCount, 4);
}

// The column last right-clicked belongs to the table it was clicked on: after a load the
// header menu's commands have no column until the next right-click.
TEST_F(PlankwrightWindowTest, ALoadForgetsTheColumnLastRightClicked) {
  MainWindow& w = StartOn("t.csv", "A,B,C\r\n1,2,3\r\n");
  RightClickHeader(w, 1);
  ASSERT_EQ(w.State().ContextColumn, 2);
  Choose(w, kCmdReload);
  EXPECT_EQ(w.State().ContextColumn, 0);
  FromMenu(w.HeaderMenu(), kCmdDeleteColumn);
  EXPECT_EQ(w.State().table.ColCount, 3);
}

TEST_F(PlankwrightWindowTest, MoveRowMarksTheTableChangedSoCloseAsks) {
  MainWindow& w = StartOn("t.csv", kTable);
  // No cell has changed, just the order of the rows, and that is enough for the close to ask.
  // Cancel then keeps the window open.
  FromRowMenu(w, 0, kCmdMoveRowDown);
  ui_.messageAnswers = {MessageAnswer::Cancel};
  EXPECT_FALSE(w.close());
  EXPECT_EQ(ui_.Messages().size(), 1u);
}

// Memory that runs out in a menu command or a header click stops it with a beep and a word in
// the status line; the program goes on, with its edits.
TEST_F(PlankwrightWindowTest, CommandsWithoutMemoryKeepTheEdits) {
  MainWindow& w = StartOn("t.csv", kTable);
  MakeChange(w);
  const table::testing::OnScopeExit restore(
      [] { table::ByteBuffer::FailAllocationForTesting(-1); });
  int beeps = ui_.beeps;
  table::ByteBuffer::FailAllocationForTesting(0);
  Choose(w, kCmdSetColumnWidths);
  EXPECT_FALSE(table::ByteBuffer::AllocationFailurePendingForTesting());
  EXPECT_EQ(ui_.beeps, beeps + 1);
  EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandOutOfMemory);

  table::GridView* grid = w.Grid();
  QWidget* header = grid->HeaderWidget();
  const auto click = [&] {
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                      QPoint(grid->CellRect(0, 0).center().x(), header->height() / 2));
  };
  click();
  click();  // descending; the next click unsorts, which needs no memory of its own
  beeps = ui_.beeps;
  table::ByteBuffer::FailAllocationForTesting(0);
  click();
  EXPECT_FALSE(table::ByteBuffer::AllocationFailurePendingForTesting());
  EXPECT_EQ(ui_.beeps, beeps + 1);
  EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandOutOfMemory);
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.State().table.RowCount, 4);
}

TEST_F(PlankwrightWindowTest, GoToRowAnswers) {
  struct Case {
    const char* answer;
    int32_t row;  // from 0
  };
  // Answers count from 1 and rows from 0, so "2" leads to row 1. Numbers outside the table stop at
  // its ends: "-4" gives 0, and "99" gives 2, the last of three rows. An empty answer leaves the
  // row at 1.
  const Case cases[] = {{"2", 1}, {"0", 0}, {"-4", 0}, {"text", 0}, {"99", 2}, {"3", 2}, {"", 1}};
  MainWindow& w = StartOn("t.csv", kTable, "CurrentRow=1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case starts from the same row; otherwise the empty answer would be judged by where the
    // case before it ended.
    w.State().table.CurrentRow = 1;
    ui_.inputAnswers = {QString::fromUtf8(c.answer)};
    Key(w, Qt::Key_G);
    EXPECT_EQ(ui_.shown.back().caption, QStringLiteral("GoTo Row:"));
    EXPECT_EQ(w.State().table.CurrentRow, c.row);
  }
}

TEST_F(PlankwrightWindowTest, RecordDialogOpensOnTheCurrentRowFromKeysAndMenu) {
  MainWindow& w = StartOn("t.csv", kTable);
  // Makes row 1 current for all four ways. Its first cell is "2", the value the dialog must show
  // first.
  QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    w.Grid()->CellRect(1, 0).center());
  ASSERT_EQ(w.State().table.CurrentRow, 1);
  struct Way {
    const char* name;
    std::function<void()> open;
  };
  const Way ways[] = {
      {"Ctrl+R", [&] { Key(w, Qt::Key_R); }},
      {"ENTER on the grid", [&] { Key(w, Qt::Key_Return, Qt::NoModifier); }},
      {"Record menu Edit", [&] { Choose(w, kCmdEditRecord); }},
      {"double-click",
       [&] {
         QTest::mouseDClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                            w.Grid()->CellRect(1, 0).center());
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    bool opened = false;
    std::string firstValue;
    // The watch is set before the dialog is opened, and closes it again with reject once the value
    // is read. It writes to variables of this round, so it has to be gone before they are.
    const QPointer<QTimer> watch = table::testing::WhenRecordDialogOpens(
        [&](table::RecordDialog& d) {
          firstValue = d.ValueBox()->toPlainText().toStdString();
          d.reject();
        },
        &opened);
    way.open();
    EXPECT_TRUE(opened);
    EXPECT_EQ(firstValue, "2");
    // The watch is gone before the next way.
    EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.isNull(); }, 10000));
  }
  // With no row selected it beeps and opens nothing.
  Key(w, Qt::Key_U);
  const int beeps = ui_.beeps;
  // Starts as true so that the last check can pass only if the watch itself has set it to false.
  bool opened = true;
  const QPointer<QTimer> watch =
      table::testing::WhenRecordDialogOpens([](table::RecordDialog& d) { d.reject(); }, &opened);
  Key(w, Qt::Key_R);
  EXPECT_EQ(ui_.beeps, beeps + 1);
  // Waits until the watch has ended; a dialog that opens late would otherwise be missed by the
  // check after it.
  EXPECT_TRUE(QTest::qWaitFor([&watch] { return watch.isNull(); }, 10000));
  EXPECT_FALSE(opened);
}

TEST_F(PlankwrightWindowTest, CtrlXDoesNothing) {
  MainWindow& w = StartOn("t.csv", kTable);
  const int beeps = ui_.beeps;
  const table::testing::Rows cells = table::testing::CellsOf(w.State().table);
  ui_.clipboard = QStringLiteral("p|q|\r\n\r\n");
  Key(w, Qt::Key_X);
  // Letters typed in the grid change nothing either: records are edited in their dialog.
  for (int key : {Qt::Key_V, Qt::Key_E, Qt::Key_X}) Key(w, key, Qt::NoModifier);
  EXPECT_EQ(table::testing::CellsOf(w.State().table), cells);
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(ui_.clipboard, "p|q|\r\n\r\n");
  EXPECT_EQ(ui_.beeps, beeps);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Action(kCmdCaseSensitive)->isCheckable());
  Choose(w, kCmdCaseSensitive);
  EXPECT_TRUE(w.Action(kCmdCaseSensitive)->isChecked());
}

TEST_F(PlankwrightWindowTest, AFileNamedAtStartGoesFirstAndKeepsTheMostRecentOne) {
  const std::string last = File("last.csv", kTable);
  const std::string named = File("named.csv", "X\r\n1\r\n");
  // Written by hand, and the window is built directly, because the file named at start goes in as
  // the constructor's third argument.
  table::testing::WriteBytes(paths_.settingsFile, "[All]\nRF0=" + last + "\nRW0= 90|\n");
  window_ = std::make_unique<MainWindow>(ui_, paths_, named);
  EXPECT_EQ(window_->State().table.FileName, named);
  EXPECT_EQ(RecentItems(*window_), (std::vector<std::string>{"1000 " + named, "1001 " + last}));
  EXPECT_TRUE(window_->close());
  // The entry that was most recent moves to slot 1 together with its widths, so naming a file at
  // start does not lose it.
  EXPECT_EQ(SavedSettings().Get("All", "RF1"), last);
  EXPECT_EQ(SavedSettings().Get("All", "RW1"), "90|");
}

TEST_F(PlankwrightWindowTest, ADroppedFileOpensAfterTheSaveQuestion) {
  MainWindow& w = StartOn("t.csv", kTable);
  const std::string dropped = File("dropped.csv", "D\r\n1\r\n2\r\n");
  MakeChange(w);
  ui_.messageAnswers = {MessageAnswer::Cancel};
  // The drop counts as accepted even though Cancel then keeps the old table. It is tried on the
  // grid here and on the window below, as both take files.
  EXPECT_TRUE(table::testing::DropFiles(w.Grid()->viewport(), {dropped}));
  EXPECT_EQ(w.State().table.FileName, folder_.File("t.csv"));
  EXPECT_EQ(w.State().table.Dirty, 1);

  ui_.messageAnswers = {MessageAnswer::No};
  EXPECT_TRUE(table::testing::DropFiles(&w, {dropped}));
  EXPECT_EQ(w.State().table.FileName, dropped);
  EXPECT_EQ(w.State().table.RowCount, 2);
  EXPECT_EQ(w.State().settings.RF[0], dropped);
  EXPECT_EQ(w.State().table.Dirty, 0);

  mkdir(folder_.File("folder.csv").c_str(), 0755);
  // A folder is accepted as a drop too, but a box names it, and the table opened before stays.
  EXPECT_TRUE(table::testing::DropFiles(&w, {folder_.File("folder.csv")}));
  EXPECT_EQ(w.State().table.FileName, dropped);
  EXPECT_TRUE(ui_.Messages().back().text.contains(QStringLiteral("folder.csv")));
}

// A name that is not valid UTF-8 (Latin-1, from an old archive) keeps its bytes from a drop
// into the recent list, opens from there and saves; it shows with replacement marks.
TEST_F(PlankwrightWindowTest, ANameThatIsNotUtf8OpensFromADropAndFromRecent) {
  MainWindow& w = StartOn("t.csv", kTable);
  const std::string latin = File("caf\xE9.csv", "N\r\n1\r\n2\r\n3\r\n");
  const std::string other = File("other.csv", "O\r\n1\r\n");
  ASSERT_TRUE(table::testing::DropFiles(&w, {latin}));
  EXPECT_EQ(w.State().table.FileName, latin);
  EXPECT_EQ(w.State().table.RowCount, 3);
  EXPECT_TRUE(w.windowTitle().contains(QChar(0xFFFD)));
  ASSERT_TRUE(table::testing::DropFiles(&w, {other}));
  ASSERT_EQ(w.State().settings.RF[1], latin);
  QAction* entry = w.Action(kCmdRecentFirst + 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->text().contains(QChar(0xFFFD)));
  entry->trigger();
  EXPECT_EQ(w.State().table.FileName, latin);
  EXPECT_EQ(w.State().table.RowCount, 3);
  w.Dispatch(kCmdSave);
  EXPECT_EQ(table::testing::ReadBytes(latin), "N\r\n1\r\n2\r\n3\r\n");
  EXPECT_EQ(w.State().table.Dirty, 0);
}

// F1 opens Plankwright's own help pages, not Zellom's.
TEST_F(PlankwrightWindowTest, F1OpensPlankwrightsHelpPages) {
  MainWindow& w = Start();
  Key(w, Qt::Key_F1, Qt::NoModifier);
  ASSERT_EQ(ui_.openedUrls.size(), 1u);
  EXPECT_TRUE(ui_.openedUrls[0].endsWith("/help/plankwright/index.html"))
      << ui_.openedUrls[0].toStdString();
  const std::string page =
      table::testing::ReadBytes(QUrl(ui_.openedUrls[0]).toLocalFile().toStdString());
  EXPECT_NE(page.find("<title>Plankwright help</title>"), std::string::npos);
  EXPECT_EQ(w.HelpWindow(), nullptr);
}

TEST_F(PlankwrightWindowTest, AboutShowsTheKeysInAWindowSizedByTheFont) {
  for (const auto& [fontSize, width] : {std::pair{9, 387}, {10, 430}}) {
    SCOPED_TRACE(fontSize);
    MainWindow& w = Start("FontSize=" + std::to_string(fontSize) + "\n");
    w.Dispatch(kCmdAbout);
    ASSERT_NE(w.HelpWindow(), nullptr);
    EXPECT_EQ(w.HelpWindow()->size(), QSize(width, 380));
    auto* text = w.HelpWindow()->findChild<QPlainTextEdit*>(QStringLiteral("help502"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("  Plankwright  v1.4")));
    for (const char* line :
         {"  Ctrl-G ...  GoTo Row", "  Ctrl-S ...  Save", "  Ctrl-Shift-F ...  Filter Rows",
          "  Ctrl-Shift-S ...  Save As", "  Ctrl-Shift-T ...  Font",
          "  Ctrl-Y, Ctrl-Shift-Z ...  Redo", "  Ctrl-Z ...  Undo"})
      EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8(line))) << line;
    window_.reset();
  }
}

TEST_F(PlankwrightWindowTest, SettingsAfterCloseHoldEveryKeyInOrder) {
  // A first start, then a file opened, sorted by its second column, and row 2 chosen.
  MainWindow& w = Start();
  ui_.fileAnswers = {QString::fromStdString(File("t.csv", kTable))};
  Key(w, Qt::Key_O);
  QWidget* header = w.Grid()->HeaderWidget();
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                    QPoint(w.Grid()->CellRect(0, 1).center().x(), header->height() / 2));
  QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    w.Grid()->CellRect(1, 0).center());
  ASSERT_EQ(w.State().sort.Spec.size(), 1u);
  EXPECT_TRUE(w.close());
  std::vector<std::string> keys;
  std::istringstream lines(ReadBytes(paths_.settingsFile));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) keys.push_back(line.substr(0, equals));
  }
  std::vector<std::string> expected = {"Left",     "Top",      "Width",    "Height",
                                       "FontName", "FindThis", "SortOrder"};
  for (int i = 0; i < 10; ++i) {
    expected.push_back("RF" + std::to_string(i));
    expected.push_back("RW" + std::to_string(i));
  }
  for (const char* key : {"FontSize", "FontAttr", "CurrentRow", "TrueImageSize", "CaseSensitive",
                          "ELeft", "ETop", "EWidth", "EHeight", "ETopTB"}) {
    expected.push_back(key);
  }
  for (int i = 0; i < 16; ++i)
    expected.push_back(
        QStringLiteral("CustomColorC%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
  for (int i = 0; i < 10; ++i) expected.push_back("RS" + std::to_string(i));
  for (int i = 0; i < 10; ++i) expected.push_back("RD" + std::to_string(i));
  for (const char* key : {"FindRegex", "FindWholeWords", "FindInSelection", "ReplaceWithThis"})
    expected.push_back(key);
  EXPECT_EQ(keys, expected);
  const table::IniFile ini = SavedSettings();
  EXPECT_EQ(ini.Get("All", "RF0"), folder_.File("t.csv"));
  EXPECT_EQ(ini.Get("All", "SortOrder"), " 2| 0");
  EXPECT_EQ(ini.Get("All", "RS0"), " 2| 0");
  EXPECT_EQ(ini.Get("All", "CurrentRow"), "1");
  EXPECT_EQ(ini.Get("All", "FontName"), "Courier New");
  const std::string widths = ini.Get("All", "RW0").value_or("");
  EXPECT_EQ(std::count(widths.begin(), widths.end(), '|'), 2) << widths;
}

}  // namespace
}  // namespace plankwright

namespace plankwright {
namespace {

// The Edit menu's Undo and Redo, with their keys: a row deleted in a sorted table comes back with
// its cells where it was stored, and goes again on Redo; the items follow their stacks.
TEST_F(PlankwrightWindowTest, UndoAndRedoFromTheEditMenuAndTheKeys) {
  MainWindow& w = StartOn("t.csv", kTable);
  const QList<QAction*> bar = w.MenuBar()->actions();
  ASSERT_GE(bar.size(), 3);
  EXPECT_EQ(bar[2]->text(), "&Edit");
  EXPECT_FALSE(w.Action(kCmdUndo)->isEnabled());
  EXPECT_FALSE(w.Action(kCmdRedo)->isEnabled());
  emit w.Grid()->ColumnClicked(1, {});  // by L: a, b, c
  w.State().table.CurrentRow = 0;
  Choose(w, kCmdDeleteRow);  // the row of "a", stored last
  ASSERT_EQ(CellsOf(w.State().table), (table::testing::Rows{{"2", "b"}, {"1", "c"}}));
  Key(w, Qt::Key_Z);
  EXPECT_EQ(w.State().table.RowCount, 3);
  EXPECT_EQ(w.State().table.D.Cell(2, 3), "a");
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(w.StatusText(3), "Undone: Delete Row");
  EXPECT_TRUE(w.Action(kCmdRedo)->isEnabled());
  Key(w, Qt::Key_Y);
  EXPECT_EQ(w.State().table.RowCount, 2);
  Key(w, Qt::Key_Z);
  Key(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.State().table.RowCount, 2);
  EXPECT_EQ(w.State().table.Dirty, 1);
}

}  // namespace
}  // namespace plankwright
