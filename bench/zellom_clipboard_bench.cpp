// The block commands of the Zellom window on a large table, through its keys: Ctrl+A then
// DELETE with its undo record, Undo of that, Copy of a block of a million cells, Paste of
// that text, Cut and Undo of the same block, the memory the undo record adds, and a paste of
// three cells.
//   zellom_clipboard_bench [--no-journal] FILE [BLOCK_ROWS]
// BLOCK_ROWS (default 100,000) rows of every column make the copied block. --no-journal
// runs without the recovery journal, for its cost; with it, the journal's size and the time
// of its last write are reported. Run it headless with QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/program_folder.h"
#include "core/settings.h"
#include "core/table.h"
#include "platform/scripted_ui_services.h"
#include "zellom/commands/commands.h"
#include "zellom/window/main_window.h"

namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM").
double StatusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
  }
  return 0;
}

// Starts a new peak: VmHWM falls back to the present VmRSS.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool journal = std::erase(args, "--no-journal") == 0;
  if (args.empty()) {
    std::fprintf(stderr, "usage: zellom_clipboard_bench [--no-journal] FILE [BLOCK_ROWS]\n");
    return 2;
  }
  const std::string file = args[0];
  const int blockRows = args.size() > 1 ? std::atoi(args[1].c_str()) : 100'000;

  QTemporaryDir folder;
  table::ProgramPaths paths;
  paths.programFolder = folder.path().toStdString() + "/";
  paths.settingsFile = paths.programFolder + "zellom.ini";
  paths.dataFolder = table::ExecutableFolder();
  table::ProgramSettings s = table::DefaultSettings(table::Variant::Zellom);
  s.FileName = file;
  s.Width = 1000;
  s.Height = 600;
  (void)table::Settings(table::SettingsMode::Save, table::Variant::Zellom, paths.settingsFile, s);

  table::ScriptedUiServices ui;
  QElapsedTimer clock;
  clock.start();
  zellom::MainWindow window(ui, paths);
  window.show();
  QApplication::processEvents();
  std::printf("startup_seconds %.3f\n", clock.nsecsElapsed() / 1e9);
  table::Table& t = window.State().table;
  table::GridView* grid = window.Grid();
  std::printf("rows %d\ncols %d\nhandle_mb %.1f\njournal %s\n", t.RowCount, t.ColCount,
              t.D.HandleBytes() / 1048576.0, journal ? "on" : "off");
  if (!journal) t.Changes = nullptr;
  // What the journal holds so far on disk, and how long its writer needs for what is pending
  // (on its own thread while the window goes on).
  const auto reportJournal = [&](const char* after) {
    if (!journal) return;
    QElapsedTimer write;
    write.start();
    const bool kept = window.Journal()->FlushNow();
    const double seconds = write.nsecsElapsed() / 1e9;
    std::printf(
        "journal_after_%s_mb %.3f   (write %.3f s%s)\n", after,
        std::filesystem::file_size(window.Journal()->JournalPathFor(t.FileName)) / 1048576.0,
        seconds, kept ? "" : ", missing changes");
  };
  grid->setFocus();

  // Each figure is one key handled and the grid painted, as the user sees it.
  const auto timeKey = [&](const char* name, Qt::Key key, Qt::KeyboardModifiers m) {
    clock.restart();
    QTest::keyClick(grid, key, m);
    grid->viewport()->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("%s_seconds %.3f\n", name, seconds);
  };

  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
  const double rssBefore = StatusMb("VmRSS");
  ResetPeak();
  timeKey("delete_all", Qt::Key_Delete, Qt::NoModifier);
  std::printf("delete_all_undo_record_mb %.1f\n", window.State().undo.MemoryBytes() / 1048576.0);
  std::printf("delete_all_peak_added_mb %.1f   (peak RSS over RSS before)\n",
              StatusMb("VmHWM") - rssBefore);
  reportJournal("delete_all");
  timeKey("undo_all", Qt::Key_Z, Qt::ControlModifier);
  reportJournal("undo_all");
  std::printf("after_undo_rss_added_mb %.1f\n", StatusMb("VmRSS") - rssBefore);
  // Again, now that the memory the first record took has been given back once.
  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
  timeKey("delete_all_again", Qt::Key_Delete, Qt::NoModifier);
  timeKey("undo_all_again", Qt::Key_Z, Qt::ControlModifier);

  // Deleting every cell of a big table may be more than its undo keeps: the file's cells again.
  t.Dirty = 0;
  window.Dispatch(zellom::kCmdReload);
  std::printf("reloaded_rows %d\n", t.RowCount);

  // A block of blockRows rows of every column from the top.
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  window.State().selection.Blocks.back() = {0, 0, t.ColCount - 1, blockRows - 1};
  std::printf("block_cells %lld\n", static_cast<long long>(blockRows) * t.ColCount);
  timeKey("copy_block", Qt::Key_C, Qt::ControlModifier);
  std::printf("copy_text_mb %.1f\ncopy_html_mb %.1f\n", ui.clipboard.size() * 2 / 1048576.0,
              ui.clipboardHtml.size() * 2 / 1048576.0);

  // Paste it lower down.
  window.State().selection.Blocks.back() = {0, blockRows, 0, blockRows};
  timeKey("paste_block", Qt::Key_V, Qt::ControlModifier);
  std::printf("pasted_block_rows %d\n", window.State().selection.Blocks.back().ToRow -
                                            window.State().selection.Blocks.back().FromRow + 1);

  reportJournal("paste_block");
  timeKey("cut_block", Qt::Key_X, Qt::ControlModifier);
  timeKey("undo_block", Qt::Key_Z, Qt::ControlModifier);
  reportJournal("undo_block");

  // A paste of a few cells, as most are: the mean of many, each key handled and painted.
  constexpr int kSmallPastes = 200;
  ui.clipboard = QStringLiteral("a|b|c|\r\n");
  window.State().selection.Blocks.back() = {0, 5, 0, 5};
  clock.restart();
  for (int i = 0; i < kSmallPastes; ++i) {
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    grid->viewport()->repaint();
  }
  std::printf("paste_three_cells_ms %.3f   (the mean of %d)\n",
              clock.nsecsElapsed() / 1e6 / kSmallPastes, kSmallPastes);

  // A text far wider and longer than the table's room: clipped while it is read.
  std::string huge;
  huge.reserve(110u << 20);
  for (int i = 0; i < 1'000'000; ++i) huge += "field|";
  huge += "\r\n";
  while (huge.size() < (100u << 20)) huge += "abcdefghij|klmnopqrst|uvwxyz|\r\n";
  ui.clipboard = QString::fromStdString(huge);
  window.State().selection.Blocks.back() = {t.ColCount - 2, t.RowCount - 5, t.ColCount - 2,
                                            t.RowCount - 5};
  timeKey("paste_100mb_text_at_the_end", Qt::Key_V, Qt::ControlModifier);
  for (const auto& m : ui.Messages()) std::printf("message: %s\n", qPrintable(m.text));
  t.Dirty = 0;  // nothing to ask when the window goes
  return 0;
}
