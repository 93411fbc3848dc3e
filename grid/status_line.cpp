/*
 * Builds the status fields and the summary box text from a table's counters, without changing the
 * table. The current row and column count from 0 and are shown from 1.
 */
#include "status_line.h"

#include "core/numbers.h"
#include "core/table.h"

namespace table {
namespace {

std::string Count(int64_t n) { return FormatWithMask(static_cast<double>(n), "#,###,##0"); }

}  // namespace

std::string CellPositionStatus(const Table& t) {
  return "  " + Count(t.CurrentCol + 1) + " : " + Count(t.CurrentRow + 1);
}

std::string ColumnTitleStatus(const Table& t) {
  // Titles are indexed from 1 like the columns of D: current column 0 takes entry 1. A column past
  // the last title shows an empty one.
  const size_t c = static_cast<size_t>(t.CurrentCol) + 1;
  const std::string title = c < t.HeaderTitles.size() ? t.HeaderTitles[c] : std::string();
  return "  " + title + "    " + Count(t.CurrentRow + 1) + " : " + Count(t.RowCount);
}

std::string RowPositionStatus(const Table& t) {
  return "  Row: " + Count(t.CurrentRow + 1) + " of " + Count(t.RowCount);
}

std::string HeaderClickStatus(const std::string& sortDescription, int32_t rowCount,
                              double seconds) {
  return sortDescription + "    #Lines: " + NumberToText(rowCount) + "    " +
         FormatWithMask(seconds, "###.000") + " seconds";
}

std::string SummaryReportText(const Table& t) {
  // Element 0 of DX is not a row, so 6 elements count as 5 rows; the check keeps an empty DX from
  // giving -1.
  const int64_t dxRows = t.DX.empty() ? 0 : static_cast<int64_t>(t.DX.size()) - 1;
  return "D() (col:row): \t" + NumberToText(t.ColCount) + NumberToText(t.RowCount) + "\r\n" +
         "DX() (rows): \t" + NumberToText(static_cast<double>(dxRows)) + "\r\n" + "Line ends: \t" +
         LineEndsName(t.LineEnd) + "\r\n" + "Code page: \t" + CodePageName(t.CodePage) +
         "\r\n\r\n" + "File " + (t.Dirty ? "Dirty" : "Not Dirty");
}

}  // namespace table
