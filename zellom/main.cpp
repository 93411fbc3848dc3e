// Zellom: the cell-grid editor for delimited text tables.
//   zellom [FILE]   opens FILE, or the file that was open last
//   zellom --help | --version

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/process_signals.h"
#include "grid/widgets/startup_report.h"
#include "zellom/commands/window_texts.h"
#include "zellom/window/main_window.h"

namespace {

table::ProgramPaths ProgramPaths() {
#ifdef ZELLOM_DATA_DIR
  return table::DefaultProgramPaths("zellom", ZELLOM_DATA_DIR);
#else
  return table::DefaultProgramPaths("zellom", "");
#endif
}

bool AnsweredWithoutWindow(const table::CommandLine& line) {
  return table::AnswerWithoutWindow(line, "zellom", zellom::window_texts::kCaption);
}

}  // namespace

int main(int argc, char** argv) {
  table::IgnoreFileSizeSignal();
  const std::vector<std::string> rawArgs(argv + 1, argv + argc);
  if (AnsweredWithoutWindow(table::ReadCommandLine(rawArgs, "/"))) return 0;

  QApplication app(argc, argv);  // takes Qt's own options (-platform, ...) out of the list
  QApplication::setApplicationName(QStringLiteral("Zellom"));
  // The arguments left as the file system's bytes: a file name need not be valid UTF-8.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const table::CommandLine line = table::ReadCommandLine(args, table::CurrentFolder());
  if (AnsweredWithoutWindow(line)) return 0;
  if (line.action == table::CommandLine::Action::Refuse) {
    std::fprintf(stderr, "zellom: %s\n%s", line.error.c_str(), table::UsageText("zellom").c_str());
    return 2;
  }
  QFont font(QStringLiteral("Tahoma"), 10);
  QApplication::setFont(font);
  zellom::MainWindow window(table::QtUiServices(), ProgramPaths(), line.file);
  window.show();
  if (const char* reportFile = std::getenv("ZELLOM_STARTUP_REPORT");
      reportFile != nullptr && reportFile[0] != '\0') {
    // The program writes what it found at start-up and closes as the user would.
    table::ReportStartUpAndClose(window, reportFile,
                                 {window.Paths().settingsFile, window.Paths().dataFolder,
                                  window.HelpPagePath(QStringLiteral("index.html")).toStdString(),
                                  window.Paths().JournalFolder(), window.Paths().NewFileFolder()},
                                 window.State().table);
  }
  return QApplication::exec();
}
