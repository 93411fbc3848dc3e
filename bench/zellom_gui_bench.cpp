// The Zellom window on a large table: how long binding, fitting the columns and jumping to
// the last row take, and a screenshot of what it shows.
//   zellom_gui_bench [--screenshot PNG] [FILE]
//   zellom_gui_bench --check-fit FILE
// Without FILE the window shows its sample table. --check-fit also measures every cell, to
// compare the sampled column widths with a full scan. Run it headless with
// QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <cstdio>

#include "core/code_page.h"

#include "core/program_folder.h"
#include "core/settings.h"
#include "core/table.h"
#include "platform/scripted_ui_services.h"
#include "zellom/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  QString screenshot;
  std::string file;
  bool checkFit = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check-fit") {
      checkFit = true;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      screenshot = QString::fromLocal8Bit(argv[++i]);
    } else {
      file = arg;
    }
  }

  QTemporaryDir folder;
  zellom::ProgramPaths paths;
  paths.programFolder = folder.path().toStdString() + "/";
  paths.settingsFile = paths.programFolder + "zellom.ini";
  paths.dataFolder = table::ExecutableFolder();
  table::ProgramSettings s = table::DefaultSettings(table::Variant::Zellom);
  s.FileName = file;
  s.Width = 1000;
  s.Height = 600;
  (void)table::Settings("save", table::Variant::Zellom, paths.settingsFile, s);

  table::ScriptedUiServices ui;
  QElapsedTimer clock;
  clock.start();
  zellom::MainWindow window(ui, paths);
  const double startSeconds = clock.nsecsElapsed() / 1e9;
  window.show();
  QApplication::processEvents();

  table::Table& t = window.Document();
  std::printf("rows %d\ncols %d\n", t.RowCount, t.ColCount);
  std::printf("startup_seconds %.3f   (load, bind, typing)\n", startSeconds);

  // Binding alone: release and bind the loaded table again.
  table::GridView* grid = window.Grid();
  clock.restart();
  table::ResetRowOrder(t);
  grid->BindTable(&t, grid->ColumnWidths());
  std::printf("bind_seconds %.4f   (row order and grid, without typing and fitting)\n", clock.nsecsElapsed() / 1e9);

  clock.restart();
  (void)table::ClassifyColumns(t, table::Variant::Zellom);
  std::printf("classify_seconds %.3f\n", clock.nsecsElapsed() / 1e9);

  clock.restart();
  grid->FitColumnWidths();
  std::printf("fit_column_widths_seconds %.3f\n", clock.nsecsElapsed() / 1e9);

  if (checkFit) {
    // Every cell measured, as a full scan would.
    const QFontMetrics metrics(grid->font());
    int differing = 0;
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      int w = metrics.horizontalAdvance(QString::fromStdString(table::ToUtf8(t.HeaderTitles[static_cast<size_t>(c)], t.CodePage))) + 40;
      for (int32_t r = 1; r <= t.RowCount; ++r) {
        const std::string_view text = t.D.Cell(c, r);
        if (!text.empty()) w = std::max(w, metrics.horizontalAdvance(QString::fromStdString(table::ToUtf8(text, t.CodePage))) + 15);
      }
      std::printf("column %d sampled %d full %d\n", c, grid->ColumnWidth(c - 1), w);
      differing += grid->ColumnWidth(c - 1) != w;
    }
    std::printf("fit_columns_differing_from_full_scan %d\n", differing);
  }

  // Jump to the last row and paint.
  clock.restart();
  t.CurrentRow = t.RowCount - 1;
  grid->EnsureCellVisible(t.CurrentRow, 0);
  grid->viewport()->repaint();
  std::printf("jump_to_last_row_and_paint_ms %.2f\n", clock.nsecsElapsed() / 1e6);

  clock.restart();
  for (int i = 0; i < 100; ++i) {
    grid->verticalScrollBar()->setValue(static_cast<int>((static_cast<int64_t>(t.RowCount) * i) / 100));
    grid->viewport()->repaint();
  }
  std::printf("scroll_and_paint_ms_each %.2f\n", clock.nsecsElapsed() / 1e6 / 100);

  if (!screenshot.isEmpty()) {
    t.CurrentRow = 0;
    grid->EnsureCellVisible(0, 0);
    QApplication::processEvents();
    window.grab().save(screenshot);
    std::printf("screenshot %s\n", screenshot.toLocal8Bit().constData());
  }
  window.Document().Dirty = 0;
  return 0;
}
