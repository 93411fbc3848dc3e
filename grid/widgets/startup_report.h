#pragma once

// What a program found at start-up, written to a file so that an installed copy can be
// checked without a display: with <PROGRAM>_STARTUP_REPORT=FILE in the environment the
// program writes it and closes as the user would.

#include <QWidget>
#include <string>

namespace table {

struct Table;

struct StartUpFacts {
  std::string settingsFile;
  std::string dataFolder;
  std::string helpPage;  // empty when the program has none or it was not found
  std::string journalFolder;
  std::string newFileFolder;
};

// Once the event loop runs: writes "key=value" lines (settings, data, help, journals, new
// files, file, rows, columns and the first cell of `t`) to `reportFile`, then closes `window`. `t`
// must outlive the window.
void ReportStartUpAndClose(QWidget& window, const char* reportFile, StartUpFacts facts,
                           const Table& t);

}  // namespace table
