/*
 * Builds status texts and a summary report from the table's current state, without changing the
 * table. The column title and row position texts both end in WithDelimiterStatus, which adds the
 * filter's row count and the delimiter when there is something to tell. An empty string from
 * either helper means its part is left out.
 */
#include "grid/rules/status_line.h"

#include "core/delimiter.h"
#include "core/numbers.h"
#include "core/table.h"
#include "grid/rules/window_texts.h"

namespace table {
namespace {

std::string Count(int64_t n) { return FormatWithMask(static_cast<double>(n), "#,###,##0"); }

std::string WithDelimiterStatus(std::string text, const Table& t) {
  // Each part brings its own leading spaces, so one left out leaves no gap.
  if (const std::string shown = ShownRowsStatus(t); !shown.empty()) text += "    " + shown;
  if (const std::string delimiter = DelimiterStatus(t); !delimiter.empty())
    text += "    " + delimiter;
  return text;
}

}  // namespace

// The current cell is kept from 0 and shown from 1, column first: column 0, row 4 reads "1 : 5".
std::string CellPositionStatus(const Table& t) {
  return "  " + Count(t.CurrentCol + 1) + " : " + Count(t.CurrentRow + 1);
}

std::string ColumnTitleStatus(const Table& t) {
  // Titles are indexed from 1, so current column 0 reads HeaderTitles[1]; an index past the end
  // gives an empty title.
  const size_t c = static_cast<size_t>(t.CurrentCol) + 1;
  const std::string title = c < t.HeaderTitles.size() ? t.HeaderTitles[c] : std::string();
  return WithDelimiterStatus(
      "  " + title + "    " + Count(t.CurrentRow + 1) + " : " + Count(ShownRowCount(t)), t);
}

std::string RowPositionStatus(const Table& t) {
  return WithDelimiterStatus("  Row: " + Count(t.CurrentRow + 1) + " of " + Count(ShownRowCount(t)),
                             t);
}

std::string ShownRowsStatus(const Table& t) {
  if (t.HiddenRows == 0) return {};
  return Count(ShownRowCount(t)) + " of " + Count(t.RowCount) + window_texts::kRowsShown;
}

std::string DelimiterStatus(const Table& t) {
  if (t.FileName.empty() || DelimiterForFileName(t.FileName) == t.Delimiter) return {};
  return DelimiterName(t.Delimiter) + window_texts::kSeparated;
}

std::string HeaderClickStatus(const std::string& sortDescription, int32_t rowCount,
                              double seconds) {
  return sortDescription + "    #Lines: " + NumberToText(rowCount) + "    " +
         FormatWithMask(seconds, "###.000") + " seconds";
}

std::string SummaryReportText(const Table& t) {
  // DX has an extra entry at index 0, so six entries mean five rows; an empty DX counts as 0, not
  // -1.
  const int64_t dxRows = t.DX.empty() ? 0 : static_cast<int64_t>(t.DX.size()) - 1;
  return "D() (col:row): \t" + NumberToText(t.ColCount) + NumberToText(t.RowCount) + "\r\n" +
         "DX() (rows): \t" + NumberToText(static_cast<double>(dxRows)) + "\r\n" + "Line ends: \t" +
         LineEndsName(t.LineEnd) + "\r\n" + "Code page: \t" + CodePageName(t.CodePage) +
         "\r\n\r\n" + "File " + (t.Dirty ? "Dirty" : "Not Dirty");
}

}  // namespace table
