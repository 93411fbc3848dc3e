// Printing a large selection to PDF from the Zellom window: how long the job takes, the
// longest the window went without its events meanwhile, when the status line first showed the
// progress, and whether every row reached the file.
//   zellom_print_bench [ROWS]     (default 100,000 rows of 4 columns, all selected)
// Run it headless with QT_QPA_PLATFORM=offscreen. With pdftotext (poppler-utils) installed,
// the PDF is read back and the rows found in it are counted.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scripted_ui_services.h"
#include "window_watch.h"
#include "zellom/commands/commands.h"
#include "zellom/rules/selection.h"
#include "zellom/window/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (rows < 1) {
    std::fprintf(stderr, "usage: zellom_print_bench [ROWS]\n");
    return 2;
  }

  QTemporaryDir folder;
  table::ProgramPaths paths;
  paths.programFolder = folder.path().toStdString() + "/";
  paths.settingsFile = paths.programFolder + "zellom.ini";
  const std::string file = paths.programFolder + "print.csv";
  {
    static const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo"};
    std::ofstream out(file, std::ios::binary);
    out << "Id,Word,Amount,Date\n";
    for (int i = 1; i <= rows; ++i)
      out << "row" << i << ',' << kWords[i % 5] << ',' << (i * 37 % 100000) << ".25,2024-0"
          << 1 + i % 9 << "-1" << i % 10 << '\n';
  }
  const QString pdf = folder.filePath(QStringLiteral("print.pdf"));

  table::ScriptedUiServices ui;
  ui.printAnswers = {true};
  ui.printFile = pdf;
  zellom::MainWindow window(ui, paths, file);
  window.show();
  QApplication::processEvents();
  zellom::SelectAll(window.State().selection, window.State().table);
  std::printf("rows %d\ncols %d\n", window.State().table.RowCount, window.State().table.ColCount);

  QElapsedTimer clock;
  double progressShown = -1;
  QTimer progressWatch;
  progressWatch.setInterval(5);
  QObject::connect(&progressWatch, &QTimer::timeout, [&] {
    if (progressShown < 0 && window.StatusText(3).contains(QLatin1Char('%')))
      progressShown = clock.nsecsElapsed() / 1e9;
  });
  bench::FrozenWatch frozen;
  frozen.Start();
  progressWatch.start();
  clock.start();
  window.Dispatch(zellom::kCmdPrint);
  const double seconds = clock.nsecsElapsed() / 1e9;
  std::printf("print_seconds %.3f   frozen at most %.0f ms\n", seconds, frozen.Stop());
  std::printf("progress_shown_after_seconds %.3f\n", progressShown);
  std::printf("pdf_bytes %lld\n", static_cast<long long>(QFileInfo(pdf).size()));

  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
    std::printf("rows_found (pdftotext missing)\n");
    return 0;
  }
  QProcess tool;
  tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  tool.waitForFinished(-1);
  const QString text = QString::fromUtf8(tool.readAllStandardOutput());
  std::vector<bool> seen(static_cast<size_t>(rows) + 1, false);
  int found = 0;
  static const QRegularExpression kId(QStringLiteral("\\brow(\\d+)\\b"));
  for (auto it = kId.globalMatch(text); it.hasNext();) {
    const int id = it.next().captured(1).toInt();
    if (id >= 1 && id <= rows && !seen[static_cast<size_t>(id)]) {
      seen[static_cast<size_t>(id)] = true;
      ++found;
    }
  }
  std::printf("pages %lld\nrows_found %d\n", static_cast<long long>(text.count(QChar('\f'))),
              found);
  return found == rows ? 0 : 1;
}
