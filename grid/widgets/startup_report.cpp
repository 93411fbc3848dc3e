/*
 * Puts off writing a plain-text report of the start-up paths, the table's size and its first cell
 * until the event loop runs, then closes the window.
 */
#include "grid/widgets/startup_report.h"

#include <QTimer>
#include <fstream>

#include "core/table.h"

namespace table {

void ReportStartUpAndClose(QWidget& window, const char* reportFile, StartUpFacts facts,
                           const Table& t) {
  // Only the pointer `reportFile` is captured, so its characters must live until this runs; with
  // `window` as context the call is dropped if the window goes first.
  QTimer::singleShot(0, &window, [&window, reportFile, facts, &t] {
    std::ofstream report(reportFile, std::ios::binary | std::ios::trunc);
    report << "settings=" << facts.settingsFile << "\n"
           << "data=" << facts.dataFolder << "\n"
           << "help=" << facts.helpPage << "\n"
           << "journals=" << facts.journalFolder << "\n"
           << "newfiles=" << facts.newFileFolder << "\n"
           << "file=" << t.FileName << "\n"
           << "rows=" << t.RowCount << "\n"
           << "columns=" << t.ColCount << "\n"
           << "cell=" << (t.RowCount > 0 && t.ColCount > 0 ? t.D.Cell(1, 1) : "") << "\n";
    report.close();
    window.close();
  });
}

}  // namespace table
