// The real Zellom window, driven headless through its dispatch table and real events, with
// scripted answers to its boxes and dialogs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <fstream>
#include <memory>
#include <set>

#include "core/byte_buffer.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/work_watch.h"
#include "file_drops.h"
#include "grid/rules/column_widths.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/window_document_host.h"
#include "grid/widgets/window_placement.h"
#include "platform/scripted_ui_services.h"
#include "stopped_load.h"
#include "test_support.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom/window/command_table.h"
#include "zellom/window/main_window.h"
#include "zellom_fixture.h"

namespace zellom {
namespace {

using table::MessageAnswer;
using table::testing::ReadBytes;
using table::testing::TempFolder;
using table::testing::WriteBytes;

// The settings file is read back after close() has returned true, so the checks on the keys cover
// what a window that was opened and closed without any change leaves behind.
TEST_F(ZellomWindowTest, FirstStartShowsTheSampleAndWritesEveryKey) {
  MainWindow& w = Start();
  // The default placement, (200, 200), moved in as far as the headless screen needs.
  const QPoint placed = table::StoredWindowPlacement(table::ProgramSettings{}).topLeft();
  EXPECT_EQ(w.frameGeometry().topLeft(), placed);
  EXPECT_EQ(w.State().table.RowCount, 1000);
  EXPECT_EQ(w.State().table.ColCount, 9);
  EXPECT_EQ(w.State().table.HeaderTitles[5], "Constitution");
  EXPECT_FALSE(w.State().table.D.Cell(1, 1).empty());
  EXPECT_EQ(w.windowTitle(), window_texts::kCaption);
  EXPECT_TRUE(w.close());
  const table::IniFile ini = SavedSettings();
  std::vector<std::string> keys = table::testing::ZellomSettingsKeys();
  keys.push_back("CustomColorC00");
  keys.push_back("CustomColorC15");
  for (const std::string& key : keys) {
    EXPECT_TRUE(ini.Get("All", key).has_value()) << key;
  }
  EXPECT_EQ(ini.Get("All", "EditColor"), "14745599");
  // The stored position is the one the window really took, after it was moved in to fit the
  // screen, not the raw default of (200, 200).
  EXPECT_EQ(ini.Get("All", "Left"), std::to_string(placed.x()));
  // The fitted widths of the nine columns were stored.
  const std::string widths = ini.Get("All", "ColWidths").value_or("");
  // Each width is written with a '|' behind it, the last one too, so nine columns give nine bars
  // and not eight.
  EXPECT_EQ(std::count(widths.begin(), widths.end(), '|'), 9);
}

// The two editors are named text boxes for a screen reader.
TEST_F(ZellomWindowTest, TheEditorsHaveNames) {
  MainWindow& w = Start();
  // Both editors go through the same checks: the role makes a screen reader treat them as text
  // boxes, and an empty name would leave the user without a word on which box has the focus.
  for (table::CellLineEdit* editor : {w.InPlaceEditor(), w.FixedEditor()}) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(editor);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << editor->objectName().toStdString();
  }
  // Two names that are not empty could still be the same; they have to differ for a listener to
  // tell the in-place editor from the fixed one.
  EXPECT_NE(QAccessible::queryAccessibleInterface(w.InPlaceEditor())->text(QAccessible::Name),
            QAccessible::queryAccessibleInterface(w.FixedEditor())->text(QAccessible::Name));
}

// Covers the two ways a stored name can fail to be a file: deleted.csv has no entry on disk at
// all, while folder.csv exists but is a folder.
TEST_F(ZellomWindowTest, StartUpWithAMissingFileShowsTheSample) {
  mkdir(folder_.File("folder.csv").c_str(), 0755);
  for (const std::string& name : {folder_.File("deleted.csv"), folder_.File("folder.csv")}) {
    SCOPED_TRACE(name);
    MainWindow& w = Start("FileName=" + name + "\nMonitorFile=1\n");
    EXPECT_EQ(w.State().table.ColCount, 9);
    // The stored name stays in the table's state although the sample is shown. The title carries
    // the bare caption, and no watch runs in spite of MonitorFile=1.
    EXPECT_EQ(w.State().table.FileName, name);
    EXPECT_EQ(w.windowTitle(), window_texts::kCaption);
    EXPECT_FALSE(w.FileCheckRunning());
    // Ends this window before the next turn starts another one. The reference w is dead from here
    // on.
    window_.reset();
  }
}

TEST_F(ZellomWindowTest, AnUnreadableSettingsFileIsNamedAndKeptAsBackup) {
  // The length is given because the text holds zero bytes. "[All]\nLeft=5\n" is 13 bytes, and two
  // zeros and 0x7F make 16; without the length the string would end at the first zero and be a
  // readable settings file.
  const std::string binary = std::string("[All]\nLeft=5\n\0\0\x7F", 16);
  WriteBytes(paths_.settingsFile, binary);
  MainWindow& w = Start();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.indexOf(QString::fromStdString(paths_.settingsFile)), -1);
  EXPECT_EQ(w.State().table.ColCount, 9);  // the defaults: no file, the sample
  EXPECT_TRUE(w.close());
  // The backup has to hold the damaged file byte for byte, while the settings file itself has been
  // replaced by a fresh one with its keys in place.
  EXPECT_TRUE(ReadBytes(paths_.settingsFile + ".bak") == binary);
  EXPECT_TRUE(SavedSettings().Get("All", "Left").has_value());
}

// Each stored number is outside what a window can use, and the font does not exist. The window
// still has to come up where the user can reach it.
TEST_F(ZellomWindowTest, OutOfRangePlacementIsBroughtOnScreen) {
  MainWindow& w =
      Start("Left=-90000\nTop=70000\nWidth=-5\nHeight=99999999\nOnColor=-1\nFontName=NoSuchFont\n");
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // It is enough that the frame meets the screen somewhere; the exact place depends on the screen
  // the test runs on.
  EXPECT_TRUE(screen.intersects(w.frameGeometry()));
  EXPECT_GE(w.width(), 300);
  // The upper limit is the height of the screen, but not less than 200, so the check also holds on
  // a screen lower than that.
  EXPECT_LE(w.height(), std::max(200, screen.height()));
  // -1 has all its bits set, and the colour that comes out is its lower 24 bits, 0xFFFFFF.
  EXPECT_EQ(w.State().settings.OnColor, 0xFFFFFF);
}

// Runs the same open three times, once for each answer to the save question, and compares the
// table, the Dirty mark and the first file on disk. With Yes the edit goes to the name the table
// already has: the one file answer queued is the file to open, so no name is asked for.
TEST_F(ZellomWindowTest, OpenAsksBeforeDroppingEdits) {
  const std::string first = File("first.csv", "a\r\nold\r\n");
  const std::string second = File("second.csv", "b\r\nnew\r\n");
  struct Case {
    const char* name;
    MessageAnswer answer;
    bool opened;
    std::string firstFileAfter;
  };
  const Case cases[] = {
      {"cancel keeps everything", MessageAnswer::Cancel, false, "a\r\nold\r\n"},
      {"no drops the edit", MessageAnswer::No, true, "a\r\nold\r\n"},
      {"yes saves the old file first", MessageAnswer::Yes, true, "a\r\nedited\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew in each turn, because the Yes case leaves "edited" in the file and a later case
    // would then start from the wrong contents.
    WriteBytes(first, "a\r\nold\r\n");
    MainWindow& w = Start("FileName=" + first + "\n");
    // The edit goes straight into storage, past the editors and commands, so Dirty is set by hand
    // on the next line. Without it the table would count as saved and no question would come.
    ASSERT_TRUE(w.State().table.D.SetCell(1, 1, "edited"));
    w.State().table.Dirty = 1;
    // The answers are queued before the command, since Dispatch runs the whole open, with its
    // dialog and its question, before it returns.
    ui_.fileAnswers.push_back(QString::fromStdString(second));
    ui_.messageAnswers.push_back(c.answer);
    w.Dispatch(kCmdOpen);
    ASSERT_FALSE(ui_.Messages().empty());
    EXPECT_EQ(ui_.Messages().back().text, table::document_texts::kSaveChanges);
    EXPECT_EQ(ui_.Messages().back().caption, table::document_texts::kSaveFileCaption);
    EXPECT_EQ(w.State().table.FileName, c.opened ? second : first);
    EXPECT_EQ(w.State().table.D.Cell(1, 1), c.opened ? "new" : "edited");
    EXPECT_EQ(w.State().table.Dirty, c.opened ? 0 : 1);
    EXPECT_EQ(ReadBytes(first), c.firstFileAfter);
    window_.reset();
    // Messages() draws on this list, so clearing it makes the check for an empty list and the
    // back() of the next turn speak of that turn alone.
    ui_.shown.clear();
  }
}

// The reader is held at its first report until the user's ESC has stopped it: the table that
// was open stays, with its name, its edits and its title.
TEST_F(ZellomWindowTest, EscStopsALoadAndKeepsTheTableThatWasOpen) {
  const std::string first = File("first.csv", "a\r\nold\r\n");
  const std::string second = File("second.csv", "b\r\nnew\r\n");
  MainWindow& w = Start("FileName=" + first + "\n");
  const QString title = w.windowTitle();
  ASSERT_TRUE(w.State().table.D.SetCell(1, 1, "edited"));
  w.State().table.Dirty = 1;
  ui_.fileAnswers.push_back(QString::fromStdString(second));
  ui_.messageAnswers.push_back(MessageAnswer::No);
  {
    // The helper has to stand before the key press, as the press returns only when the load has
    // ended. Its block closes before the checks on the table.
    const table::testing::EscStopsNextLoad esc(w);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(esc.Stopped());
  }
  EXPECT_EQ(w.State().table.FileName, first);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "edited");
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.windowTitle(), title);
  // The grid has to end up bound to the window's own table again, not to the one that was being
  // read when the load was stopped.
  EXPECT_EQ(w.Grid()->BoundTable(), &w.State().table);
  // Only the save question was shown: a stop is no error.
  EXPECT_EQ(ui_.Messages().size(), 1u);

  // Reload, stopped the same way, keeps the edits too.
  ui_.messageAnswers.push_back(MessageAnswer::No);
  {
    const table::testing::EscStopsNextLoad esc(w);
    w.Dispatch(kCmdReload);
    EXPECT_TRUE(esc.Stopped());
  }
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "edited");
  EXPECT_EQ(w.State().table.Dirty, 1);
}

// A load or a save held past half a second shows its progress bar in the status line while
// the window goes on answering and showing the table it has; the bar goes once the work is
// done. The file watch waits during the save, so that it never reports the program's own
// write.
TEST_F(ZellomWindowTest, LongWorkShowsItsProgressAndKeepsTheWindowAnswering) {
  const std::string first = File("first.csv", "a\r\nold\r\n");
  const std::string second = File("second.csv", "b\r\nnew\r\n");
  MainWindow& w = Start("FileName=" + first + "\nMonitorFile=1\n");
  // Sets the size from which work runs in the background to 0 bytes, so that files of a few bytes
  // take the same path as large ones. The setting is static and outlives this window, which is why
  // the real value is put back further down.
  table::WindowDocumentHost::SetBackgroundBytesForTesting(0);
  // An empty barText doubles as the sign that the bar has not been seen yet. The field watching
  // starts as true, so a false in it can only come from a look at the window while the bar was
  // showing.
  struct Seen {
    QString barText;
    bool inStatusLine = false;
    QString cell;
    bool watching = true;
  };
  // Holds the work at its first report until the bar shows, and notes what the window shows.
  const auto holdUntilTheBarShows = [&w](Seen& seen) {
    // The flag is shared by pointer because the hook outlives this lambda's call and may be
    // copied. It is atomic because the reports come from the working thread.
    auto held = std::make_shared<std::atomic<bool>>(false);
    table::SetWorkStepHookForTesting([&w, &seen, held](const table::WorkWatch&) {
      // exchange returns the old value, so the first report alone is held; later ones find true
      // and pass without delay.
      if (held->exchange(true)) return;
      // At most 500 tries with 10 ms between them, so about five seconds at the least. If the bar
      // does not show, the work goes on and the checks fail, instead of the test hanging.
      for (int i = 0; i < 500 && seen.barText.isEmpty(); ++i) {
        // Widgets may be touched only on the window's own thread, so the look at them is posted
        // there. The blocking connection waits until it has run, which keeps the captured
        // references valid and lets the loop read barText afterwards. Called on the window's own
        // thread, it would deadlock.
        QMetaObject::invokeMethod(
            &w,
            [&] {
              const auto* bar =
                  w.findChild<QProgressBar*>(table::WindowDocumentHost::kProgressBarName);
              // Leaves barText empty, so the loop waits 10 ms and looks again.
              if (bar == nullptr || !bar->isVisible()) return;
              seen.barText = bar->text();
              seen.inStatusLine = w.StatusPart(3)->geometry().intersects(bar->geometry());
              // The grid may have no table bound at this moment, and DisplayText is asked only
              // when it has one.
              seen.cell = w.Grid()->BoundTable() != nullptr ? w.Grid()->DisplayText(0, 0) : "";
              seen.watching = w.FileCheckRunning();
            },
            Qt::BlockingQueuedConnection);
        QThread::msleep(10);
      }
    });
  };

  Seen load;
  holdUntilTheBarShows(load);
  ui_.fileAnswers.push_back(QString::fromStdString(second));
  // The key press comes back when the load is done; the window's events are handled meanwhile, or
  // the calls posted by the hook could not run.
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(load.barText.startsWith(QStringLiteral("  Loading ... ")))
      << load.barText.toStdString();
  EXPECT_TRUE(load.inStatusLine);
  // While second.csv was being read, the grid went on showing the cell of first.csv.
  EXPECT_EQ(load.cell, QStringLiteral("old"));
  EXPECT_EQ(w.findChild<QProgressBar*>(table::WindowDocumentHost::kProgressBarName), nullptr);
  EXPECT_EQ(w.State().table.FileName, second);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "new");
  // The watch has to be running before the save starts. Otherwise the false expected from inside
  // the save would prove nothing about the save.
  ASSERT_TRUE(w.FileCheckRunning());

  Seen save;
  // Replaces the hook of the load, with a new flag of its own; the old flag is already set and
  // would not hold the save at all.
  holdUntilTheBarShows(save);
  const std::string saved = folder_.File("saved.csv");
  ui_.fileAnswers.push_back(QString::fromStdString(saved));
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  // The hook refers to save and w, both local to this test, so it has to be gone before they are.
  // The lines after it also put back the real size limit for the tests that follow.
  table::SetWorkStepHookForTesting(nullptr);
  table::WindowDocumentHost::SetBackgroundBytesForTesting(
      table::WindowDocumentHost::kBackgroundBytes);
  EXPECT_TRUE(save.barText.startsWith(QStringLiteral("  Saving ... ")))
      << save.barText.toStdString();
  EXPECT_EQ(save.cell, QStringLiteral("new"));
  // The watch was off during the write and is on again once the save has ended, as the next line
  // checks.
  EXPECT_FALSE(save.watching);
  EXPECT_TRUE(w.FileCheckRunning());
  EXPECT_EQ(ReadBytes(saved), "b\r\nnew\r\n");
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(w.findChild<QProgressBar*>(table::WindowDocumentHost::kProgressBarName), nullptr);
}

// Follows one chain: Yes to the save question, a write that fails, and so no open. The edit, the
// Dirty mark and the old name stay, although the file to open was already chosen.
TEST_F(ZellomWindowTest, AFailedSaveStopsTheOpenAndKeepsTheEdits) {
  const std::string second = File("second.csv", "b\r\nnew\r\n");
  MainWindow& w = Start();
  // The folder "gone" does not exist, so the write under this name has to fail.
  w.State().table.FileName = folder_.File("gone/first.csv");
  ASSERT_TRUE(w.State().table.D.SetCell(1, 1, "edited"));
  w.State().table.Dirty = 1;
  ui_.fileAnswers.push_back(QString::fromStdString(second));
  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  w.Dispatch(kCmdOpen);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "edited");
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.State().table.FileName, folder_.File("gone/first.csv"));
  // The last box shown names the file that could not be written.
  EXPECT_NE(ui_.Messages().back().text.indexOf(QStringLiteral("gone/first.csv")), -1);
}

TEST_F(ZellomWindowTest, ReloadAsksAndReadsTheFileAgain) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::No, MessageAnswer::Yes}) {
    WriteBytes(file, "a\r\n1\r\n");
    MainWindow& w = Start("FileName=" + file + "\n");
    ASSERT_TRUE(w.State().table.D.SetCell(1, 1, "2"));
    w.State().table.Dirty = 1;
    ui_.messageAnswers.push_back(answer);
    w.Dispatch(kCmdReload);
    // Cancel keeps the edit, 2; No reads the file again, 1; Yes writes the 2 first and reads it
    // back. Cancel and Yes give the same cell, and the Dirty mark and the bytes on disk below tell
    // them apart.
    EXPECT_EQ(w.State().table.D.Cell(1, 1), answer == MessageAnswer::Cancel ? "2"
                                            : answer == MessageAnswer::No   ? "1"
                                                                            : "2");
    EXPECT_EQ(w.State().table.Dirty, answer == MessageAnswer::Cancel ? 1 : 0);
    EXPECT_EQ(ReadBytes(file), answer == MessageAnswer::Yes ? "a\r\n2\r\n" : "a\r\n1\r\n");
    window_.reset();
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// A reload holds one table once it has ended: the old one is given back as soon as the new
// one stands, however often the file is read again. (The sanitizer's allocator keeps what is
// freed for a while, so the resident memory says nothing there.)
TEST_F(ZellomWindowTest, AReloadGivesBackTheOldTable) {
  std::string bytes = "a,b,c,d\n";
  for (int i = 0; i < 400000; ++i) bytes += "cell " + std::to_string(i) + ",x,y,z\n";
  // 400000 rows of four cells at 8 bytes come to 12.8 million bytes, and the text adds about 7
  // million, so the sum is close to 20 million. It has to be worked out before the text is given
  // up two lines below.
  const size_t tableBytes = bytes.size() + 400000 * 4 * 8;  // the file and a handle a cell
  MainWindow& w = Start("FileName=" + File("big.csv", bytes) + "\n");
  // Assigning a new empty string lets go of the text's buffer, so the test's own copy of the file
  // does not stay in memory through the reloads.
  bytes = std::string();
  const auto resident = [] {
    long pages = 0;
    long residentPages = 0;
    // The second number in statm is the count of resident pages, hence the multiplication by the
    // page size. The first number, the total size, is read just to get past it.
    std::ifstream("/proc/self/statm") >> pages >> residentPages;
    return static_cast<double>(residentPages) * static_cast<double>(sysconf(_SC_PAGESIZE));
  };
  // The first reload happens before the measurement, so memory that one reload leaves with the
  // allocator is already part of the starting value.
  w.Dispatch(kCmdReload);
  const double afterOne = resident();
  for (int i = 0; i < 3; ++i) w.Dispatch(kCmdReload);
  // A reload that failed would use little memory and pass the check below, so the row count is
  // checked first.
  ASSERT_EQ(w.State().table.RowCount, 400000);
  // Three more reloads may add less than half a table, just under 10 million bytes. Keeping even
  // one old table would go over that, while small shifts in the allocator stay under it.
  EXPECT_LT(resident() - afterOne, static_cast<double>(tableBytes) / 2);
}
#endif

// Each case pairs an answer to the save question with an answer to the name dialog. Unlike an
// open, a close asks for the file name after Yes, so a cancelled dialog or a failed write keeps
// the window open as well.
TEST_F(ZellomWindowTest, ClosingWithEditsClosesOnlyOnceTheyAreSafe) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  struct Case {
    const char* name;
    MessageAnswer answer;
    std::optional<QString> saveAs;
    bool closes;
  };
  const Case cases[] = {
      {"cancel", MessageAnswer::Cancel, std::nullopt, false},
      {"yes, dialog cancelled", MessageAnswer::Yes, std::nullopt, false},
      {"yes, failed write", MessageAnswer::Yes, QString::fromStdString(folder_.File("gone/x.csv")),
       false},
      {"yes, saved", MessageAnswer::Yes, QString::fromStdString(folder_.File("saved.csv")), true},
      {"no", MessageAnswer::No, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& w = Start("FileName=" + file + "\n");
    w.State().table.Dirty = 1;
    ui_.messageAnswers.push_back(c.answer);
    ui_.fileAnswers.push_back(c.saveAs);
    // close() returns false when the window refuses to go, so its result tells whether the edits
    // held it back.
    EXPECT_EQ(w.close(), c.closes);
    if (c.closes && c.saveAs) {
      EXPECT_EQ(ReadBytes(c.saveAs->toStdString()), "a\r\n1\r\n");
    }
    // An answer that a turn did not use, such as the name queued beside Cancel, would otherwise be
    // taken by the next turn and shift its whole sequence.
    ui_.messageAnswers.clear();
    ui_.fileAnswers.clear();
    window_.reset();
  }
  // A clean table closes without a question.
  ui_.shown.clear();
  EXPECT_TRUE(Start("FileName=" + file + "\n").close());
  EXPECT_TRUE(ui_.Messages().empty());
}

// Takes one file through a series of events and counts the boxes. The count rises just where the
// file was changed from outside and is still a file.
TEST_F(ZellomWindowTest, OutsideChangesAreReportedOnce) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  MainWindow& w = Start("FileName=" + file + "\nMonitorFile=1\n");
  EXPECT_TRUE(w.FileCheckRunning());
  // Nothing has touched the file since the load, so the first check has to stay silent.
  w.CheckFileChange();
  EXPECT_TRUE(ui_.Messages().empty());

  // The new contents are 9 bytes instead of 6, so the size changes along with the text.
  WriteBytes(file, "a\r\n1\r\n2\r\n");
  ui_.messageAnswers.push_back(MessageAnswer::No);
  w.CheckFileChange();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, table::document_texts::kReload);
  EXPECT_EQ(ui_.Messages()[0].caption, table::document_texts::kFileChangedCaption);
  EXPECT_FALSE(ui_.Messages()[0].position.has_value());
  // The user has said No to this change. A second check of the same contents must not ask again,
  // though the watch goes on running.
  w.CheckFileChange();
  EXPECT_EQ(ui_.Messages().size(), 1u);
  EXPECT_TRUE(w.FileCheckRunning());

  // The program's own save is not an outside change.
  ui_.fileAnswers.push_back(QString::fromStdString(file));
  // Writes the one-row table over the two-row file. The count stays at 1 afterwards, so neither
  // the save nor the check that follows brings up a box.
  w.Dispatch(kCmdSaveAs);
  w.CheckFileChange();
  EXPECT_EQ(ui_.Messages().size(), 1u);

  // Nor is a deleted file, or one turned into a folder.
  unlink(file.c_str());
  w.CheckFileChange();
  // The same path now leads to a folder, which the check has to pass over just like the missing
  // file before it.
  mkdir(file.c_str(), 0755);
  w.CheckFileChange();
  EXPECT_EQ(ui_.Messages().size(), 1u);

  // Yes reloads.
  rmdir(file.c_str());
  WriteBytes(file, "a\r\nx\r\ny\r\nz\r\n");
  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  w.CheckFileChange();
  // The rows x, y and z are counted; the header a is not.
  EXPECT_EQ(w.State().table.RowCount, 3);
}

TEST_F(ZellomWindowTest, SavingOverAFileChangedOnDiskAsksFirst) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  const std::string other = File("other.csv", "b\r\n2\r\n");
  MainWindow& w = Start("FileName=" + file + "\n");
  // F2 moves the focus into the editor, so the next keys go to whatever widget has the focus at
  // that moment. This edit sets Dirty by the real path, as the ASSERT below confirms.
  QTest::keyClick(w.focusWidget(), Qt::Key_F2);
  QTest::keyClicks(QApplication::focusWidget(), "9");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(w.State().table.Dirty, 1);
  // Someone else adds a row after the load, so a plain save would destroy it.
  WriteBytes(file, "a\r\n1\r\n3\r\n");

  // Opening another file: Yes to the save question, No to the overwrite.
  ui_.fileAnswers.push_back(QString::fromStdString(other));
  // The answers are used in order: Yes means save the edits, No means do not overwrite. The save
  // has then not happened, so the open is given up too.
  ui_.messageAnswers = {MessageAnswer::Yes, MessageAnswer::No};
  w.Dispatch(kCmdOpen);
  ASSERT_EQ(ui_.Messages().size(), 2u);
  EXPECT_EQ(ui_.Messages()[1].text.toStdString(),
            file + " has changed on disk since it was loaded. Overwrite it?");
  EXPECT_EQ(ui_.Messages()[1].caption, table::document_texts::kFileChangedCaption);
  // The outside row 3 is still on disk and the 9 is still in the table, so neither side has lost
  // anything.
  EXPECT_EQ(ReadBytes(file), "a\r\n1\r\n3\r\n");
  EXPECT_EQ(w.State().table.FileName, file);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "9");
  EXPECT_EQ(w.State().table.Dirty, 1);

  // Closing: Yes, the same name in Save As, then Yes overwrites.
  ui_.fileAnswers.push_back(QString::fromStdString(file));
  ui_.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
  EXPECT_TRUE(w.close());
  // The two boxes of the open and the two of the close make four. The name dialog is not counted
  // among the messages.
  EXPECT_EQ(ui_.Messages().size(), 4u);
  // Overwriting replaces the file with the table as it stands, so the row 3 added from outside is
  // gone.
  EXPECT_EQ(ReadBytes(file), "a\r\n9\r\n");
}

TEST_F(ZellomWindowTest, MonitoringOffReportsNothing) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  MainWindow& w = Start("FileName=" + file + "\n");
  EXPECT_FALSE(w.FileCheckRunning());
  w.Dispatch(kCmdMonitorFile);  // takes effect at the next load
  EXPECT_FALSE(w.FileCheckRunning());
  // The check mark follows the setting at once, although the watch itself has not started.
  EXPECT_TRUE(w.Action(kCmdMonitorFile)->isChecked());
}

// The small captions keep every button of the toolbar on a window 1000 pixels wide.
TEST_F(ZellomWindowTest, EveryToolbarButtonShowsOnAThousandPixelWindow) {
  MainWindow& w = Start();
  w.resize(1000, 600);
  // Lets the pending resize and layout events run, so that the geometry read below belongs to the
  // new width.
  QApplication::processEvents();
  for (QAction* a : w.Toolbar()->actions()) {
    SCOPED_TRACE(a->text().toStdString());
    const QWidget* button = w.Toolbar()->widgetForAction(a);
    // An ASSERT, because the lines below use the pointer.
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // A button that did not fit would be hidden or reach past the right edge, so both are checked.
    EXPECT_LE(button->geometry().right(), w.Toolbar()->width());
  }
}

// A command the window does not have yet is listed but runs nothing: it cannot be clicked, and
// its keys beep; every other command runs without a beep.
TEST_F(ZellomWindowTest, CommandsStillToComeAreDisabledAndBeepOnTheirKeys) {
  std::set<int> seen;
  for (const CommandEntry& e : MainWindow::Commands())
    EXPECT_TRUE(seen.insert(e.command).second) << e.command;
  MainWindow& w = Start();
  for (int command : {kCmdOpen, kCmdSaveAs, kCmdReload, kCmdUnSort, kCmdFont, kCmdSummaryReport,
                      kCmdOnlineHelp, kCmdEditFixed, kCmdMonitorFile, kCmdSortOriginalData,
                      kCmdLocalHelp, kCmdTutorial4, kCmdSearch}) {
    EXPECT_TRUE(w.Action(command)->isEnabled()) << command;
  }
  // The header's and the editor's menus hold commands of their own, so these are looked up in the
  // menu instead of through Action().
  EXPECT_TRUE(MenuAction(w.HeaderMenu(), kCmdSetHeaderText)->isEnabled());
  EXPECT_TRUE(MenuAction(w.EditorMenu(), kCmdEditorPaste)->isEnabled());
  w.Grid()->setFocus();
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int beeps;
  };
  const Press presses[] = {{Qt::Key_G, Qt::ControlModifier, 0},
                           {Qt::Key_W, Qt::ControlModifier, 0},
                           {Qt::Key_D, Qt::ControlModifier, 0}};
  for (const Press& p : presses) {
    QTest::keyClick(QApplication::focusWidget(), p.key, p.modifiers);
    // beeps is a running total for the whole test. If a row that beeps is added, the rows after it
    // have to count its beep as well.
    EXPECT_EQ(ui_.beeps, p.beeps) << QKeySequence(p.modifiers | p.key).toString().toStdString();
  }
}

// The file ends in .csv but is split at ';', which the comma in 1,50 must not disturb: the table
// has two columns, not three. The status line adds the delimiter because the ending alone would
// suggest a comma.
TEST_F(ZellomWindowTest, StatusLineNamesADelimiterThatIsNotTheEndingsOwn) {
  MainWindow& w = Start("FileName=" + File("t.csv", "Name;Betrag\r\nx;1,50\r\n") + "\n");
  QApplication::processEvents();
  EXPECT_EQ(w.State().table.ColCount, 2);
  EXPECT_EQ(w.StatusText(2), "  Name    1 : 1    ; separated");
}

// Save As to another ending asks once which delimiter to write; the answer holds for the run.
TEST_F(ZellomWindowTest, SaveAsAsksForTheDelimiterOnceARun) {
  MainWindow& w = Start("FileName=" + File("t.csv", "a;b\r\n1,5;2\r\n") + "\n");
  QApplication::processEvents();
  ui_.fileAnswers = {QString::fromStdString(folder_.File("one.tsv")),
                     QString::fromStdString(folder_.File("two.psv"))};
  ui_.itemAnswers = {0};  // the file's own
  w.Dispatch(kCmdSaveAs);
  ASSERT_EQ(ui_.offeredItems.size(), 1u);
  // The file's own delimiter is offered first and that of the new ending second, here TAB for
  // .tsv. The answer 0 therefore keeps the ';'.
  EXPECT_EQ(ui_.offeredItems[0],
            (QStringList{QString(";") + table::window_texts::kOwnDelimiter,
                         QString("TAB") + table::window_texts::kEndingsDelimiter}));
  w.Dispatch(kCmdSaveAs);
  // Still one question after the second save, although .psv is yet another ending. The answer
  // given for one.tsv is used again, and both files are written with ';'.
  EXPECT_EQ(ui_.offeredItems.size(), 1u);
  EXPECT_EQ(table::testing::ReadBytes(folder_.File("one.tsv")), "a;b\r\n1,5;2\r\n");
  EXPECT_EQ(table::testing::ReadBytes(folder_.File("two.psv")), "a;b\r\n1,5;2\r\n");
  EXPECT_EQ(w.StatusText(2), "  a    1 : 1    ; separated");
}

TEST_F(ZellomWindowTest, StatusLineShowsTheCurrentCellAndTheSort) {
  std::string bytes = "A,B,Title\r\n";
  // The first column repeats the values 0 to 6 over 2000 rows, so sorting it has work to do and
  // has to bring a 0 to the top.
  for (int i = 0; i < 2000; ++i) bytes += std::to_string(i % 7) + ",x,y\r\n";
  MainWindow& w = Start("FileName=" + File("t.csv", bytes) + "\n");
  QApplication::processEvents();
  EXPECT_EQ(w.StatusText(1), "  1 : 1");
  // The signal counts from 0 while the status line counts from 1 and puts the column first, so row
  // 1233 and column 2 read as "3 : 1,234".
  emit w.Grid()->CellPressed(1233, 2, Qt::NoModifier);
  EXPECT_EQ(w.StatusText(1), "  3 : 1,234");
  EXPECT_EQ(w.StatusText(2), "  Title    1,234 : 2,000");

  // A real click on a visible cell.
  const QRect cell = w.Grid()->CellRect(w.Grid()->TopRow() + 1, 1);
  QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_EQ(w.State().table.CurrentCol, 1);
  EXPECT_EQ(w.State().table.CurrentRow, w.Grid()->TopRow() + 1);

  // A header click sorts and reports the sort, the lines and the time.
  emit w.Grid()->ColumnClicked(0, Qt::NoModifier);
  // The text ends with the time the sort took, which differs from run to run, so just its start
  // and its end are compared.
  EXPECT_TRUE(w.StatusText(3).startsWith(" +A    #Lines:  2000    "))
      << w.StatusText(3).toStdString();
  EXPECT_TRUE(w.StatusText(3).endsWith(" seconds"));
  EXPECT_EQ(w.Grid()->HeaderSortImage(1), table::SortDirection::Ascending);
  // DX[1] is the storage row shown first. The sort changes this order and leaves the stored rows
  // where they are, which is why Dirty is still 0.
  EXPECT_EQ(w.State().table.D.Cell(1, w.State().table.DX[1]), "0");
  EXPECT_EQ(w.State().table.Dirty, 0);
  w.Dispatch(kCmdUnSort);
  EXPECT_EQ(w.Grid()->HeaderSortImage(1), table::SortDirection::None);
  // Without a sort the order is the storage order again, so the first shown row is storage row 1.
  EXPECT_EQ(w.State().table.DX[1], 1);
}

// Real clicks on the header: plain clicks cycle one column, Shift+clicks add, advance and
// remove a further one, and the arrows follow.
TEST_F(ZellomWindowTest, HeaderClicksSortWithArrows) {
  MainWindow& w = Start("FileName=" + File("t.csv", "Name,Age\r\nb,2\r\na,1\r\na,3\r\n") + "\n");
  table::GridView* grid = w.Grid();
  // Finds the header widget by a point inside it: over the middle of the first column and half the
  // header's height down, past the grid's frame.
  QWidget* header = grid->childAt(grid->CellRect(0, 0).center().x() + 2,
                                  grid->HeaderHeight() / 2 + grid->frameWidth());
  ASSERT_NE(header, nullptr);
  const auto click = [&](int column, Qt::KeyboardModifiers modifiers) {
    const QRect cell = grid->CellRect(0, column);
    QTest::mouseClick(header, Qt::LeftButton, modifiers,
                      QPoint(cell.center().x(), header->height() / 2));
  };
  const auto order = [&] {
    // Slot 0 of DX stands for no row, so the comparison starts at slot 1.
    return std::vector<int32_t>(w.State().table.DX.begin() + 1, w.State().table.DX.end());
  };
  click(0, Qt::NoModifier);
  // The stored rows are b 2, a 1 and a 3. By name both a rows come first and keep their stored
  // order, which gives 2, 3, 1.
  EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(grid->HeaderSortImage(1), table::SortDirection::Ascending);
  // The first Shift+click adds Age ascending, the second turns it to descending. Within the two a
  // rows, 3 now comes before 1, so the order becomes 3, 2, 1.
  click(1, Qt::ShiftModifier);
  click(1, Qt::ShiftModifier);
  EXPECT_EQ(order(), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(grid->HeaderSortImage(2), table::SortDirection::Descending);
  EXPECT_TRUE(w.StatusText(3).startsWith(" +Name -Age    #Lines:  3    "));
  // The third Shift+click takes Age out again and leaves Name alone. The grid counts that column
  // as 0 in a click, but the sort spec holds it as 1.
  click(1, Qt::ShiftModifier);
  EXPECT_EQ(grid->HeaderSortImage(2), table::SortDirection::None);
  EXPECT_EQ(w.State().sort.Spec, (table::SortSpec{{1, table::SortDirection::Ascending}}));
  // From ascending, two plain clicks go to descending and then to no sort, which brings the
  // storage order back.
  click(0, Qt::NoModifier);
  click(0, Qt::NoModifier);
  EXPECT_TRUE(w.State().sort.Spec.empty());
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(w.StatusText(3).startsWith("    #Lines:  3    "));

  // Sort Original Data from the Settings menu writes the shown order into storage.
  click(0, Qt::NoModifier);
  // Needs the sort from the click before it: the shown order is what gets stored. The stored rows
  // have then really moved, so the table is Dirty, and the arrow goes because shown and stored
  // order now agree.
  w.Action(kCmdSortOriginalData)->trigger();
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "a");
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(grid->HeaderSortImage(1), table::SortDirection::None);
  // Opening a file forgets the old sort.
  click(1, Qt::NoModifier);
  ui_.fileAnswers.push_back(QString::fromStdString(File("u.csv", "x\r\n1\r\n")));
  // The stored sort above left the table Dirty, so the open asks its save question and needs this
  // answer.
  ui_.messageAnswers.push_back(MessageAnswer::No);
  w.Dispatch(kCmdOpen);
  EXPECT_TRUE(w.State().sort.Spec.empty());
  EXPECT_EQ(w.StatusText(3), "");
}

TEST_F(ZellomWindowTest, AFileThatCannotFitIsRefusedWithWhatItNeedsAndWhatIsFree) {
  const std::string file = File("t.csv", "a\r\nold\r\n");
  std::string big = "a,b,c,d\r\n";
  for (int i = 0; i < 100000; ++i) big += "1,2,3,4\r\n";
  const std::string bigFile = File("big.csv", big);
  MainWindow& w = Start("FileName=" + file + "\n");
  // Set after the start, so that the small file loads without a limit. 2 << 20 is 2 MB, the amount
  // the message has to name as free.
  table::SetMemoryLimitForTesting(2 << 20);
  // A failed ASSERT leaves the function at once, so the limit is lifted by an object going out of
  // scope and not by a line at the end, where it could be skipped and spoil later tests.
  const table::testing::OnScopeExit restore([] { table::SetMemoryLimitForTesting(0); });
  ui_.fileAnswers.push_back(QString::fromStdString(bigFile));
  w.Dispatch(kCmdOpen);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text.toStdString(),
            std::string(table::messages::kNotEnoughMemoryToLoad) + " " + bigFile +
                ": it needs about 6 MB, and about 2 MB is free");
  // The refusal comes without giving up the table that was open: its name and its cells are
  // unchanged.
  EXPECT_EQ(w.State().table.FileName, file);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "old");
}

TEST_F(ZellomWindowTest, ASortWithoutMemoryIsRefusedWithAMessage) {
  MainWindow& w = Start("FileName=" + File("t.csv", "Name,Age\r\nb,2\r\na,1\r\na,3\r\n") + "\n");
  table::GridView* grid = w.Grid();
  QWidget* header = grid->childAt(grid->CellRect(0, 0).center().x() + 2,
                                  grid->HeaderHeight() / 2 + grid->frameWidth());
  ASSERT_NE(header, nullptr);
  // Makes the next buffer allocation fail; -1 switches that off again. It is set after the window
  // is up and the header is found, so that the click below is what runs into it.
  table::ByteBuffer::FailAllocationForTesting(0);
  const table::testing::OnScopeExit restore(
      [] { table::ByteBuffer::FailAllocationForTesting(-1); });
  QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                    QPoint(grid->CellRect(0, 0).center().x(), header->height() / 2));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, table::window_texts::kSortOutOfMemory);
  EXPECT_EQ(grid->HeaderSortImage(1), table::SortDirection::None);
  EXPECT_TRUE(w.State().sort.Spec.empty());
  // The shown order is untouched: slot 0 holds 0 and the three rows stand in storage order. A
  // half-finished sort would show here.
  EXPECT_EQ(w.State().table.DX, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "b");
}

// Memory that runs out in a header click after the sort (the status line's text) stops the
// click with a beep and a word in the status line; the edits stay.
TEST_F(ZellomWindowTest, AHeaderClickWithoutMemoryKeepsTheEdits) {
  MainWindow& w = Start("FileName=" + File("t.csv", "Name\r\nb\r\na\r\n") + "\n");
  table::GridView* grid = w.Grid();
  QWidget* header = grid->childAt(grid->CellRect(0, 0).center().x() + 2,
                                  grid->HeaderHeight() / 2 + grid->frameWidth());
  ASSERT_NE(header, nullptr);
  const auto click = [&] {
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier,
                      QPoint(grid->CellRect(0, 0).center().x(), header->height() / 2));
  };
  click();
  click();  // descending; the next click unsorts, which needs no memory of its own
  // In descending order b is shown first, and b is storage row 1, so the delete empties Cell(1,
  // 1). This is the edit that has to survive the failure.
  w.Dispatch(kCmdDelete);
  ASSERT_EQ(w.State().table.Dirty, 1);
  const int beeps = ui_.beeps;
  table::ByteBuffer::FailAllocationForTesting(0);
  const table::testing::OnScopeExit restore(
      [] { table::ByteBuffer::FailAllocationForTesting(-1); });
  click();
  // Shows that the planned failure was really used up by the click. If no allocation had taken
  // place, the checks below would say nothing about running out of memory.
  EXPECT_FALSE(table::ByteBuffer::AllocationFailurePendingForTesting());
  // Compared with the count from before the click, so that earlier beeps do not matter.
  EXPECT_EQ(ui_.beeps, beeps + 1);
  EXPECT_EQ(w.StatusText(3), table::window_texts::kCommandOutOfMemory);
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "");
}

TEST_F(ZellomWindowTest, SummaryReportNamesTheSizesAndTheState) {
  std::string bytes = "a,b,c,d,e\r\n";
  for (int i = 0; i < 10; ++i) bytes += "1,2,3,4,5\r\n";
  MainWindow& w = Start("FileName=" + File("t.csv", bytes) + "\n");
  w.Dispatch(kCmdSummaryReport);
  // Set between the two reports, so the first says "File Not Dirty" and the second "File Dirty".
  w.State().table.Dirty = 1;
  // The button part of "Settings" runs the same command.
  w.Toolbar()->findChild<QToolButton*>(QStringLiteral("settingsButton"))->click();
  const auto messages = ui_.Messages();
  ASSERT_EQ(messages.size(), 2u);
  // Columns come before rows: five titles and ten lines give "5 10". The header line is not
  // counted as a row.
  EXPECT_EQ(messages[0].text,
            "D() (col:row): \t 5 10\r\nDX() (rows): \t 10\r\nLine ends: \tCR LF\r\n"
            "Code page: \tUTF-8\r\n\r\nFile Not Dirty");
  // "File Not Dirty" does not end in "File Dirty", so this check cannot pass on the wrong state.
  EXPECT_TRUE(messages[1].text.endsWith("File Dirty"));
  EXPECT_EQ(messages[0].caption, table::window_texts::kSummaryReportCaption);
  EXPECT_EQ(messages[0].style, table::kIconInformation | table::kTaskModal);
  EXPECT_EQ(messages[0].position, table::CenteredBoxPosition(w.frameGeometry()));
  window_.reset();

  // A LF file that is not UTF-8.
  MainWindow& other = Start("FileName=" + File("lf.csv", "a\ncaf\xE9\n") + "\n");
  other.Dispatch(kCmdSummaryReport);
  EXPECT_EQ(ui_.Messages().back().text,
            "D() (col:row): \t 1 1\r\nDX() (rows): \t 1\r\nLine ends: \tLF\r\n"
            "Code page: \tWindows-1252\r\n\r\nFile Not Dirty");
}

TEST_F(ZellomWindowTest, ColumnWidthsAreFittedAndStored) {
  const std::string file = File("t.csv", "a,b,a rather long column title\r\n1,2,3\r\n");
  MainWindow& w = Start("FileName=" + file + "\nColWidths= 80| 90|\n");
  // The binding fits the columns over the stored widths.
  const QFontMetrics header(w.Grid()->font());
  // A fitted column is as wide as its longest text plus 40 pixels. The test measures the text in
  // the grid's own font, so it does not depend on which font the machine has.
  EXPECT_EQ(w.Grid()->ColumnWidth(2),
            header.horizontalAdvance(QStringLiteral("a rather long column title")) + 40);
  EXPECT_EQ(w.Grid()->ColumnWidth(0), header.horizontalAdvance(QStringLiteral("a")) + 40);
  // A width set by hand is what close() has to store, and the saved text is compared with all the
  // widths as they stood just before.
  w.Grid()->SetColumnWidth(0, 120);
  const std::vector<int> widths = w.Grid()->ColumnWidths();
  ASSERT_TRUE(w.close());
  EXPECT_EQ(SavedSettings().Get("All", "ColWidths"), table::ColumnWidthsText(widths));
  window_.reset();

  MainWindow& again = Start();
  // The stored 120 does not come back, since binding the table fits the columns again. Ctrl+W does
  // the same on demand, as the last lines show.
  EXPECT_EQ(again.Grid()->ColumnWidth(0), header.horizontalAdvance(QStringLiteral("a")) + 40);
  again.Grid()->SetColumnWidth(0, 120);
  QTest::keyClick(&again, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(again.Grid()->ColumnWidth(0), header.horizontalAdvance(QStringLiteral("a")) + 40);
}

TEST_F(ZellomWindowTest, ResizeWindowPlacesTheEditorAndTheGrid) {
  MainWindow& w = Start();
  w.resize(600, 500);
  QApplication::processEvents();
  // Editor shown above (the defaults).
  EXPECT_EQ(w.FixedEditor()->geometry(), QRect(8, 65, 583, 25));
  EXPECT_EQ(w.Grid()->geometry(), QRect(10, 95, 580, 375));
  // Switches the setting off, so the two change places: the grid runs from 65 to 440 and the
  // editor from 445 to 470.
  w.Dispatch(kCmdFixedAbove);
  EXPECT_EQ(w.FixedEditor()->geometry(), QRect(8, 445, 583, 25));
  EXPECT_EQ(w.Grid()->geometry(), QRect(10, 65, 580, 375));
  w.Dispatch(kCmdFixedAlwaysVisible);
  EXPECT_TRUE(w.FixedEditor()->isHidden());
  // Without the editor the grid gains its 25 pixels and the gap of 5, so 375 becomes 405.
  EXPECT_EQ(w.Grid()->geometry(), QRect(10, 65, 580, 405));
  // The Fixed edit mode shows it again and shrinks the grid by 30 pixels.
  w.Action(kCmdEditFixed)->trigger();
  EXPECT_FALSE(w.FixedEditor()->isHidden());
  EXPECT_EQ(w.Grid()->height(), 375);
  EXPECT_TRUE(w.Action(kCmdEditFixed)->isChecked());
  // Going back to in-place editing hides the editor again, because the setting that keeps it
  // visible is still off.
  w.Action(kCmdEditInPlace)->trigger();
  EXPECT_TRUE(w.FixedEditor()->isHidden());
}

TEST_F(ZellomWindowTest, HelpWindowWidthFollowsTheFontSize) {
  for (int size : {10, 12}) {
    MainWindow& w = Start("FontSize=" + std::to_string(size) + "\n");
    w.Dispatch(kCmdLocalHelp);
    ASSERT_NE(w.HelpWindow(), nullptr);
    // The width grows by 43 pixels a point: 10 points give 430 and 12 give 516. The height stays
    // at 350 for both.
    EXPECT_EQ(w.HelpWindow()->width(), size == 10 ? 430 : 516);
    EXPECT_EQ(w.HelpWindow()->height(), 350);
    EXPECT_EQ(w.HelpWindow()->windowTitle(), table::window_texts::kLocalHelpCaption);
    const auto* text = w.HelpWindow()->findChild<QPlainTextEdit*>(QStringLiteral("help502"));
    ASSERT_NE(text, nullptr);
    // Accepts both kinds of line end, as the text widget may hand back a plain LF for a CR LF it
    // was given.
    EXPECT_TRUE(text->toPlainText().startsWith("  Navigate cell by cell\r\n") ||
                text->toPlainText().startsWith("  Navigate cell by cell\n"));
    // Every line can be read without scrolling sideways: the long ones wrap.
    QApplication::processEvents();
    // A maximum of 0 means there is nothing to scroll to. The events are processed first so that
    // the wrapping has been laid out.
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
    window_.reset();
  }
}

TEST_F(ZellomWindowTest, HelpCommandsOpenTheShippedPages) {
  MainWindow& w = Start();
  QTest::keyClick(&w, Qt::Key_F1);
  w.Dispatch(kCmdTutorial3);
  ASSERT_EQ(ui_.openedUrls.size(), 2u);
  EXPECT_TRUE(ui_.openedUrls[0].endsWith("/help/zellom/index.html"));
  EXPECT_TRUE(ui_.openedUrls[1].endsWith("/help/zellom/tutorial3.html"));
  // The pages were handed over to be opened as addresses, so the window must not have made a
  // browser of its own as well.
  EXPECT_EQ(w.findChild<QTextBrowser*>(), nullptr);
}

TEST_F(ZellomWindowTest, AMissingHelpPageIsNamed) {
  MainWindow& w = Start();
  // The test's own folder holds no help pages, so each lookup has to fail.
  w.SetHelpFoldersForTesting({folder_.path()});
  QTest::keyClick(&w, Qt::Key_F1);
  w.Dispatch(kCmdTutorial2);
  // A missing page is noticed before anything is opened; the user gets a box with the name of the
  // page instead.
  EXPECT_TRUE(ui_.openedUrls.empty());
  const std::vector<table::MessageBoxRequest> shown = ui_.Messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text.toStdString(),
            std::string(window_texts::kHelpPageMissing) + "index.html");
  EXPECT_EQ(shown[1].text.toStdString(),
            std::string(window_texts::kHelpPageMissing) + "tutorial2.html");
}

// Where the desktop has nothing to open the help pages with, they show in a window of the
// program's own, one window for every page.
TEST_F(ZellomWindowTest, HelpPagesShowInTheProgramsOwnWindowWithoutALauncher) {
  MainWindow& w = Start();
  ui_.openUrlWorks = false;
  QTest::keyClick(&w, Qt::Key_F1);
  // Opening the address is still tried first; the built-in browser comes after that has failed.
  ASSERT_EQ(ui_.openedUrls.size(), 1u);
  auto* browser = w.findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->window()->isVisible());
  EXPECT_TRUE(browser->source().toLocalFile().endsWith("/help/zellom/index.html"));
  EXPECT_FALSE(browser->toPlainText().trimmed().isEmpty());
  w.Dispatch(kCmdTutorial3);
  // The second page goes into the same browser, so the pointer taken before remains the right one
  // for the checks that follow.
  EXPECT_EQ(w.findChildren<QTextBrowser*>().size(), 1);
  EXPECT_TRUE(browser->source().toLocalFile().endsWith("/help/zellom/tutorial3.html"));
  EXPECT_TRUE(browser->window()->isVisible());
}

TEST_F(ZellomWindowTest, TheOpenFileIsOpenedAgainNextTime) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  MainWindow& w = Start();
  ui_.fileAnswers.push_back(QString::fromStdString(file));
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(w.windowTitle().toStdString(),
            std::string(window_texts::kCaption) + table::document_texts::kTitleGap + file);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].kind, table::ScriptedUiServices::Shown::Open);
  // With no file in use the dialog starts in the "data" folder. programFolder already ends in a
  // separator, so the name is simply added.
  EXPECT_EQ(ui_.shown[0].file.initialFolder.toStdString(), paths_.programFolder + "data");
  ASSERT_TRUE(w.close());
  EXPECT_EQ(SavedSettings().Get("All", "FileName"), file) << ReadBytes(paths_.settingsFile);
  window_.reset();
  // Starts again from the settings that the close has written, with no lines of its own, so the
  // file can come from the stored FileName alone.
  EXPECT_EQ(Start().State().table.D.Cell(1, 1), "1");
}

TEST_F(ZellomWindowTest, FontAndColourDialogsApplyOrKeep) {
  MainWindow& w = Start();
  const int fitted = w.Grid()->ColumnWidth(0);
  // A width no fitting would give by chance: it tells a cancelled font dialog, which must leave
  // the columns alone, from an accepted one, which fits them again.
  w.Grid()->SetColumnWidth(0, 75);
  ui_.fontAnswers.push_back(std::nullopt);
  w.Dispatch(kCmdFont);
  EXPECT_EQ(w.State().settings.FontSize, 10);
  EXPECT_EQ(w.Grid()->ColumnWidth(0), 75);
  ui_.fontAnswers.push_back(table::FontChoice{QStringLiteral("DejaVu Sans"), 14, 1});
  w.Dispatch(kCmdFont);
  EXPECT_EQ(w.State().settings.FontSize, 14);
  EXPECT_EQ(w.State().settings.FontAttr, 1);
  EXPECT_TRUE(w.Grid()->font().bold());
  EXPECT_GT(w.Grid()->ColumnWidth(0), fitted);  // refitted in the larger font

  ui_.colorAnswers.push_back(std::nullopt);
  w.Dispatch(kCmdFocusColor);
  EXPECT_EQ(w.State().settings.OnColor, 9498256);
  ui_.colorAnswers.push_back(QColor(1, 2, 3));
  w.Dispatch(kCmdEditColor);
  // Colours are stored with red in the lowest byte, so red 1, green 2 and blue 3 become 0x030201.
  EXPECT_EQ(w.State().settings.EditColor, 0x030201);
  w.Dispatch(kCmdEnableColors);
  EXPECT_EQ(w.State().settings.UseColors, 0);
  EXPECT_FALSE(w.Action(kCmdEnableColors)->isChecked());
}

// A placement that fits the headless screen (800 x 600) with a frame round it.
TEST_F(ZellomWindowTest, PlacementIsRestoredAsItWasSaved) {
  MainWindow& w = Start("Left=50\nTop=60\nWidth=700\nHeight=450\n");
  // pos() includes the window frame and size() does not. Saving has to use the same pair, or the
  // window would drift or grow with each start.
  EXPECT_EQ(w.pos(), QPoint(50, 60));
  EXPECT_EQ(w.size(), QSize(700, 450));
  ASSERT_TRUE(w.close());
  const table::IniFile ini = SavedSettings();
  EXPECT_EQ(ini.Get("All", "Left"), "50");
  EXPECT_EQ(ini.Get("All", "Top"), "60");
  EXPECT_EQ(ini.Get("All", "Width"), "700");
  EXPECT_EQ(ini.Get("All", "Height"), "450");
}

TEST_F(ZellomWindowTest, ReloadingAMissingFileKeepsWatchingForIt) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  MainWindow& w = Start("FileName=" + file + "\nMonitorFile=1\n");
  unlink(file.c_str());
  w.Dispatch(kCmdReload);
  // The sample stands in for the missing file but the watch goes on, unlike a start with a missing
  // file, where none is running.
  EXPECT_EQ(w.State().table.ColCount, 9);  // the sample
  EXPECT_TRUE(w.FileCheckRunning());
  // A file that is still missing is not a change to report.
  w.CheckFileChange();
  EXPECT_TRUE(ui_.Messages().empty());
  // The file is back: the question comes, and Yes loads it.
  WriteBytes(file, "a\r\n1\r\n2\r\n");
  ui_.messageAnswers.push_back(MessageAnswer::Yes);
  w.CheckFileChange();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0].text, table::document_texts::kReload);
  EXPECT_EQ(w.State().table.RowCount, 2);
  EXPECT_TRUE(w.FileCheckRunning());
}

// The real open dialog: a file whose folder is gone must not send it to Qt's default folder.
TEST_F(ZellomWindowTest, TheOpenDialogStartsInTheDataFolderWhenTheFileFolderIsGone) {
  const std::string data = folder_.File("data");
  mkdir(data.c_str(), 0755);
  const std::string existing = File("here.csv", "a\r\n");
  struct Case {
    const char* name;
    std::string file;
    std::string folder;
  };
  // In the first case the file's folder does not exist, so the dialog has to fall back to the
  // folder from the request. In the second the file is there and its own folder is expected.
  const Case cases[] = {{"missing folder", folder_.File("gone/t.csv"), data},
                        {"existing file", existing, folder_.path()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::FileDialogRequest request;
    request.filter = QString::fromUtf8(table::document_texts::kOpenFilter);
    request.initialFile = QString::fromStdString(c.file);
    request.initialFolder = QString::fromStdString(c.folder);
    QString shownFolder;
    // The call below blocks until the dialog closes, so the look at it is queued first and runs
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        shownFolder = dialog->directory().absolutePath();
        // Closes the dialog like a cancel. This lets the blocked call return, and without a file.
        dialog->reject();
      }
    });
    EXPECT_FALSE(table::QtUiServices().OpenFileDialog(nullptr, request).has_value());
    EXPECT_EQ(shownFolder.toStdString(), c.folder);
  }
}

TEST_F(ZellomWindowTest, FlagsOtherThanZeroAndOneAreOnAndToggleOff) {
  MainWindow& w =
      Start("EnterDown=2\nMonitorFile=7\nUseColors=-1\nFixedAlwaysVisible=3\nFixedAbove=5\n");
  const struct {
    int command;
    // A pointer to a member, so that one loop can read five different settings fields.
    int32_t table::ProgramSettings::*flag;
  } flags[] = {{kCmdEnterDown, &table::ProgramSettings::EnterDown},
               {kCmdMonitorFile, &table::ProgramSettings::MonitorFile},
               {kCmdEnableColors, &table::ProgramSettings::UseColors},
               {kCmdFixedAlwaysVisible, &table::ProgramSettings::FixedAlwaysVisible},
               {kCmdFixedAbove, &table::ProgramSettings::FixedAbove}};
  for (const auto& f : flags) {
    SCOPED_TRACE(f.command);
    EXPECT_TRUE(w.Action(f.command)->isChecked());
    w.Action(f.command)->trigger();
    EXPECT_EQ(w.State().settings.*f.flag, 0);
    EXPECT_FALSE(w.Action(f.command)->isChecked());
    w.Action(f.command)->trigger();
    // Switching on again stores a plain 1, not the 2, 7 or -1 the settings file had.
    EXPECT_EQ(w.State().settings.*f.flag, 1);
  }
  // Ctrl+D from the grid as well.
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_D, Qt::ControlModifier);
  // The loop left EnterDown at 1, so one press of Ctrl+D turns it to 0.
  EXPECT_EQ(w.State().settings.EnterDown, 0);
}

TEST_F(ZellomWindowTest, TheHelpWindowIsSizedByTheGridFontSize) {
  // Sizes the grid font cannot take give it 8 points, and the help window the same.
  for (const char* size : {"0", "-3", "5000"}) {
    SCOPED_TRACE(size);
    MainWindow& w = Start(std::string("FontSize=") + size + "\n");
    EXPECT_EQ(w.Grid()->font().pointSize(), 8);
    w.Dispatch(kCmdLocalHelp);
    ASSERT_NE(w.HelpWindow(), nullptr);
    // 8 points at 43 pixels each, so the window follows the size the grid really uses and not the
    // one in the settings.
    EXPECT_EQ(w.HelpWindow()->width(), 344);
    window_.reset();
  }
}

TEST_F(ZellomWindowTest, SaveAsNamesTheNewFileInTheTitle) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  const std::string copy = folder_.File("copy.csv");
  MainWindow& w = Start("FileName=" + file + "\n");
  ui_.fileAnswers.push_back(QString::fromStdString(copy));
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadBytes(copy), "a\r\n1\r\n");
  // The dialog offers every format the program writes, and any other name.
  const auto save = std::find_if(ui_.shown.begin(), ui_.shown.end(), [](const auto& s) {
    return s.kind == table::ScriptedUiServices::Shown::Save;
  });
  ASSERT_NE(save, ui_.shown.end());
  EXPECT_EQ(save->file.filter.toStdString(),
            "Data Files (csv/psv/tsv) (*.csv *.psv *.tsv);;All files (*)");
  EXPECT_EQ(w.windowTitle().toStdString(),
            std::string(window_texts::kCaption) + table::document_texts::kTitleGap + copy);
}

TEST_F(ZellomWindowTest, TheFontDialogStartsOnTheFontTheGridShows) {
  MainWindow& w = Start("FontName=No Such Family\nFontSize=11\nFontAttr=0\n");
  // QFontInfo gives the font that is really used for drawing, while the font itself would still
  // carry the name that was asked for.
  const QFontInfo shown(w.Grid()->font());
  ASSERT_NE(shown.family(), "No Such Family");
  ui_.fontAnswers.push_back(std::nullopt);
  w.Dispatch(kCmdFont);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].font.name, shown.family());
  EXPECT_EQ(ui_.shown[0].font.pointSize, 11);
  EXPECT_EQ(ui_.shown[0].font.attributes, 0);
  // OK on the family it started with keeps the stored name; another family replaces it.
  ui_.fontAnswers.push_back(table::FontChoice{shown.family(), 12, 0});
  w.Dispatch(kCmdFont);
  EXPECT_EQ(w.State().settings.FontName, "No Such Family");
  EXPECT_EQ(w.State().settings.FontSize, 12);
  ui_.fontAnswers.push_back(table::FontChoice{QStringLiteral("DejaVu Serif"), 12, 2});
  w.Dispatch(kCmdFont);
  EXPECT_EQ(w.State().settings.FontName, "DejaVu Serif");
  EXPECT_EQ(w.State().settings.FontAttr, 2);
  EXPECT_TRUE(w.Grid()->font().italic());
}

TEST_F(ZellomWindowTest, StatusPartsGrowToFitTheirTexts) {
  MainWindow& w =
      Start("FileName=" + File("t.csv", "A rather long column title,b\r\n1,2\r\n") + "\n");
  QApplication::processEvents();
  // A label fits its text when it is at least as wide as its size hint.
  const auto fits = [&](int part) {
    const auto* label = qobject_cast<const QLabel*>(w.StatusPart(part));
    return label->width() >= label->sizeHint().width();
  };
  EXPECT_TRUE(fits(1));
  EXPECT_TRUE(fits(2));
  // right() of a rectangle is its last pixel, so adding 1 means that the parts touch without a gap
  // or an overlap, also after one of them has grown.
  EXPECT_EQ(w.StatusPart(2)->x(), w.StatusPart(1)->geometry().right() + 1);
  EXPECT_EQ(w.StatusPart(3)->x(), w.StatusPart(2)->geometry().right() + 1);
  // Short texts keep the least widths.
  QTest::keyClick(w.Grid(), Qt::Key_Right);
  EXPECT_EQ(w.StatusText(2), "  b    1 : 1");
  EXPECT_EQ(w.StatusPart(1)->width(), 150);
  EXPECT_EQ(w.StatusPart(2)->width(), 100);
}

using table::testing::DropFiles;

// A dropped file whose name is not valid UTF-8 opens by its bytes.
TEST_F(ZellomWindowTest, ADroppedNameThatIsNotUtf8Opens) {
  // 0xE9 is a single Latin-1 byte and no valid UTF-8. The state has to keep the name as raw bytes;
  // the title shows the replacement character U+FFFD for it.
  const std::string latin = File("caf\xE9.csv", "b\r\nlatin\r\n");
  MainWindow& w = Start();
  ASSERT_TRUE(DropFiles(&w, {latin}));
  EXPECT_EQ(w.State().table.FileName, latin);
  EXPECT_EQ(w.State().table.D.Cell(1, 1), "latin");
  EXPECT_TRUE(w.windowTitle().contains(QChar(0xFFFD)));
}

// A file dropped on the window opens in place of the table, after the save question.
TEST_F(ZellomWindowTest, ADroppedFileOpensAfterTheSaveQuestion) {
  const std::string old = File("old.csv", "a\r\nold\r\n");
  const std::string dropped = File("dropped.csv", "b\r\ndropped\r\n");
  struct Case {
    const char* name;
    MessageAnswer answer;
    bool onEditor;
    std::string oldFileAfter;
    std::string cellAfter;
  };
  const Case cases[] = {
      {"yes saves first", MessageAnswer::Yes, false, "a\r\nedited\r\n", "dropped"},
      {"no drops the edit", MessageAnswer::No, false, "a\r\nold\r\n", "dropped"},
      {"cancel keeps the table", MessageAnswer::Cancel, false, "a\r\nold\r\n", "edited"},
      {"dropped on the fixed editor", MessageAnswer::No, true, "a\r\nold\r\n", "dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(old, "a\r\nold\r\n");
    MainWindow& w = Start("FileName=" + old + "\n");
    QTest::keyClick(w.Grid(), Qt::Key_F2);
    // The edit is typed through the editor, so Dirty is set by the program itself and not by the
    // test.
    QTest::keyClicks(w.InPlaceEditor(), "edited");
    QTest::keyClick(w.InPlaceEditor(), Qt::Key_Return);
    ASSERT_EQ(w.State().table.Dirty, 1);
    // The list of messages goes on growing from case to case, so each turn counts from where the
    // last one stopped.
    const size_t before = ui_.Messages().size();
    ui_.messageAnswers.push_back(c.answer);
    // A file dropped on the fixed editor has to open just as on the window, and not end up as text
    // in the box.
    EXPECT_TRUE(DropFiles(c.onEditor ? static_cast<QWidget*>(w.FixedEditor()) : &w, {dropped}));
    ASSERT_EQ(ui_.Messages().size(), before + 1);
    EXPECT_EQ(ui_.Messages().back().text, table::document_texts::kSaveChanges);
    EXPECT_EQ(ReadBytes(old), c.oldFileAfter);
    EXPECT_EQ(w.State().table.D.Cell(1, 1), c.cellAfter);
    const bool opened = c.cellAfter == "dropped";
    EXPECT_EQ(w.State().table.FileName, opened ? dropped : old);
    EXPECT_EQ(w.State().table.Dirty, opened ? 0 : 1);
    if (opened) {
      EXPECT_TRUE(w.windowTitle().endsWith(QString::fromStdString(dropped)));
      // The fixed editor follows the new table and shows its current cell.
      EXPECT_EQ(w.FixedEditor()->text(), "dropped");
    }
    window_.reset();
  }
}

// A dropped folder is refused by name before any question; text without a file is not taken.
TEST_F(ZellomWindowTest, ADroppedFolderIsRefusedAndTextIsNotTaken) {
  const std::string old = File("old.csv", "a\r\nold\r\n");
  const std::string folder = folder_.File("folder.csv");
  mkdir(folder.c_str(), 0755);
  MainWindow& w = Start("FileName=" + old + "\n");
  // With unsaved edits an open would ask first. One single message therefore shows that the folder
  // was refused before that question.
  w.State().table.Dirty = 1;
  EXPECT_TRUE(DropFiles(&w, {folder}));
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].text.indexOf(QString::fromStdString(folder)), -1);
  EXPECT_EQ(w.State().table.FileName, old);
  EXPECT_EQ(w.State().table.Dirty, 1);

  QMimeData text;
  text.setText(QStringLiteral("just text"));
  // A drag that carries text but no file: the window must not accept it when it enters, so no drop
  // can follow.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST(CenteredBoxPosition, CentresAnAssumed370By170Box) {
  // The centre of the frame is (500, 350). Half of 370 is 185 and half of 170 is 85, which puts
  // the corner at (315, 265).
  EXPECT_EQ(table::CenteredBoxPosition(QRect(100, 50, 800, 600)), QPoint(315, 265));
}

}  // namespace
}  // namespace zellom

namespace zellom {

// `zellom FILE` opens FILE instead of the file open last; a missing FILE is named in an error
// box, and the stored file opens as if none had been given.
TEST_F(ZellomWindowTest, AFileNamedAtStartUpOpensInsteadOfTheStoredOne) {
  const std::string stored = File("stored.csv", "a\r\nstored\r\n");
  const std::string named = File("named.csv", "b\r\nnamed\r\n");
  // The settings are written by hand because the window is built directly here, with the file to
  // open as its third argument.
  table::testing::WriteBytes(paths_.settingsFile, "[All]\nFileName=" + stored + "\n");
  for (const std::string& start : {named, folder_.File("missing.csv")}) {
    SCOPED_TRACE(start);
    const size_t before = ui_.Messages().size();
    // A local window, so it is gone at the end of each turn before the next one reads the
    // settings.
    MainWindow w(ui_, paths_, start);
    const bool found = start == named;
    EXPECT_EQ(w.State().table.FileName, found ? named : stored);
    EXPECT_EQ(w.State().table.D.Cell(1, 1), found ? "named" : "stored");
    // A file that was found brings no box, a missing one exactly one, counted from the number
    // before this turn.
    ASSERT_EQ(ui_.Messages().size(), before + (found ? 0 : 1));
    if (!found) {
      EXPECT_NE(ui_.Messages().back().text.indexOf(QString::fromStdString(start)), -1);
    }
  }
}

}  // namespace zellom
