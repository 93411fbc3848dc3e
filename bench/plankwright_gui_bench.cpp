// The Plankwright window on a large table: start-up until the first rows are painted, a
// row inserted and deleted, Move Row Down held for 100 rows, Sort Original Data after a sort
// (with the longest the window went without its events meanwhile), and a screenshot.
//   plankwright_gui_bench [--stored-widths] [--screenshot PNG] [FILE]
// Without FILE the window shows its sample table. With --stored-widths the file's widths are
// known from the last run, as they are at every start but the first, so none are fitted. Run it
// headless with QT_QPA_PLATFORM=offscreen; compare startup_to_first_rows_seconds with the load time
// of `tabletool bench FILE`.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

#include "core/program_folder.h"
#include "core/settings.h"
#include "core/table.h"
#include "plankwright/rules/commands.h"
#include "plankwright/window/main_window.h"
#include "platform/scripted_ui_services.h"
#include "window_watch.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString screenshot;
  std::string file;
  bool storedWidths = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stored-widths") {
      storedWidths = true;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      screenshot = QString::fromLocal8Bit(argv[++i]);
    } else {
      file = arg;
    }
  }

  QTemporaryDir folder;
  table::ProgramPaths paths;
  paths.programFolder = folder.path().toStdString() + "/";
  paths.settingsFile = paths.programFolder + "plankwright.ini";
  paths.dataFolder = table::ExecutableFolder();
  table::ProgramSettings s = table::DefaultSettings(table::Variant::Plankwright);
  s.RF[0] = file;
  if (storedWidths) {
    for (int c = 0; c < 64; ++c) s.RW[0] += " 90|";
  }
  s.Width = 700;
  s.Height = 500;
  (void)table::Settings(table::SettingsMode::Save, table::Variant::Plankwright, paths.settingsFile,
                        s);

  table::ScriptedUiServices ui;
  QElapsedTimer clock;
  clock.start();
  plankwright::MainWindow window(ui, paths);
  const double constructed = clock.nsecsElapsed() / 1e9;
  bench::FirstPaint paint(window.State().table, clock);
  window.Grid()->viewport()->installEventFilter(&paint);
  window.show();
  while (!paint.painted && clock.elapsed() < 600000) QApplication::processEvents();
  const double firstRows = paint.seconds;
  // The deferred start-up step (fitted widths, status line) runs once the window is shown.
  QApplication::processEvents();
  const double settled = clock.nsecsElapsed() / 1e9;

  table::Table& t = window.State().table;
  std::printf("rows %d\ncols %d\n", t.RowCount, t.ColCount);
  std::printf("window_constructed_seconds %.3f   (load and bind)\n", constructed);
  std::printf("startup_to_first_rows_seconds %.3f\n", firstRows);
  std::printf("startup_settled_seconds %.3f   (with the fitted widths)\n", settled);

  const auto timed = [&](const char* name, int command, int times) {
    QElapsedTimer each;
    each.start();
    for (int i = 0; i < times; ++i) {
      window.Dispatch(command);
      QApplication::processEvents();
    }
    std::printf("%s_ms %.2f\n", name, each.nsecsElapsed() / 1e6 / times);
  };
  {
    // The same file again, with the window's thread watched as in zellom_gui_bench.
    bench::ResetPeakMemory();
    const double before = bench::StatusMegabytes("VmRSS");
    bench::FrozenWatch frozen;
    frozen.Start();
    QElapsedTimer reload;
    reload.start();
    window.Dispatch(plankwright::kCmdReload);
    QApplication::processEvents();
    const double seconds = reload.nsecsElapsed() / 1e9;
    std::printf("reload_seconds %.3f   frozen at most %.0f ms\n", seconds, frozen.Stop());
    std::printf("reload_memory_mb before %.0f after %.0f peak %.0f\n", before,
                bench::StatusMegabytes("VmRSS"), bench::StatusMegabytes("VmHWM"));
  }
  t.CurrentRow = t.RowCount / 2;
  timed("insert_row", plankwright::kCmdInsertRow, 1);
  timed("delete_row", plankwright::kCmdDeleteRow, 1);
  t.CurrentRow = 0;
  QElapsedTimer held;
  held.start();
  timed("move_row_down_each", plankwright::kCmdMoveRowDown, 100);
  std::printf("move_row_down_100_rows_ms %.2f   (now at row %d)\n", held.nsecsElapsed() / 1e6,
              t.CurrentRow + 1);

  {
    // Sort Original Data from the event loop, as a click would, with a timer ticking every
    // 10 ms: the longest gap between its ticks is how long the window could not paint.
    emit window.Grid()->ColumnClicked(1, Qt::NoModifier);
    QElapsedTimer gap;
    qint64 longestGap = 0;
    QTimer sampler;
    sampler.setInterval(10);
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, gap.restart()); });
    bool done = false;
    double seconds = 0;
    QTimer::singleShot(0, &window, [&] {
      gap.start();
      sampler.start();
      QElapsedTimer each;
      each.start();
      window.Dispatch(plankwright::kCmdSortOriginalData);
      seconds = each.nsecsElapsed() / 1e9;
      longestGap = std::max(longestGap, gap.elapsed());
      sampler.stop();
      done = true;
    });
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("sort_original_data_seconds %.3f frozen_ms %lld\n", seconds,
                static_cast<long long>(longestGap));
  }

  if (!screenshot.isEmpty()) {
    // The table as the file has it, with its third record chosen.
    t.Dirty = 0;
    window.Dispatch(plankwright::kCmdReload);
    QTest::keyClick(window.Grid(), Qt::Key_Home);
    QTest::keyClick(window.Grid(), Qt::Key_Down);
    QTest::keyClick(window.Grid(), Qt::Key_Down);
    QApplication::processEvents();
    window.grab().save(screenshot);
    std::printf("screenshot %s\n", screenshot.toLocal8Bit().constData());
  }
  t.Dirty = 0;
  return 0;
}
