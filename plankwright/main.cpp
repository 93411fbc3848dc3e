// Plankwright: the record editor for delimited text tables.
//   plankwright [FILE]   opens FILE, or the most recent file
//   plankwright --help | --version

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/process_signals.h"
#include "grid/widgets/startup_report.h"
#include "plankwright/window/main_window.h"
#include "plankwright/window/window_texts.h"

namespace {

table::ProgramPaths ProgramPaths() {
#ifdef PLANKWRIGHT_DATA_DIR
  return table::DefaultProgramPaths("plankwright", PLANKWRIGHT_DATA_DIR);
#else
  return table::DefaultProgramPaths("plankwright", "");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  table::IgnoreFileSizeSignal();
  const std::vector<std::string> rawArgs(argv + 1, argv + argc);
  if (table::AnswerWithoutWindow(table::ReadCommandLine(rawArgs, "/"), "plankwright",
                                 plankwright::window_texts::kVersionLine)) {
    return 0;
  }

  QApplication app(argc, argv);  // takes Qt's own options (-platform, ...) out of the list
  QApplication::setApplicationName(QStringLiteral("Plankwright"));
  // The arguments left as the file system's bytes: a file name need not be valid UTF-8.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const table::CommandLine line = table::ReadCommandLine(args, table::CurrentFolder());
  if (table::AnswerWithoutWindow(line, "plankwright", plankwright::window_texts::kVersionLine))
    return 0;
  if (line.action == table::CommandLine::Action::Refuse) {
    std::fprintf(stderr, "plankwright: %s\n%s", line.error.c_str(),
                 table::UsageText("plankwright").c_str());
    return 2;
  }
  QApplication::setFont(QFont(QStringLiteral("Tahoma"), 10));
  plankwright::MainWindow window(table::QtUiServices(), ProgramPaths(), line.file);
  window.show();
  if (const char* reportFile = std::getenv("PLANKWRIGHT_STARTUP_REPORT");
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
