#pragma once

// The texts of the status line and of the summary report, as bytes in the table's code page
// (titles come from the table; everything else is ASCII).

#include <string>

namespace table {

struct Table;

// Zellom, first status field: "  " + column + " : " + row of the current cell.
std::string CellPositionStatus(const Table& t);
// Zellom, second status field: "  " + title + "    " + row + " : " + rows shown, then the
// ShownRowsStatus and the DelimiterStatus, each after four blanks, when there are.
std::string ColumnTitleStatus(const Table& t);
// Plankwright, first status field: "  Row: " + row + " of " + rows shown, then the
// ShownRowsStatus and the DelimiterStatus, each after four blanks, when there are.
std::string RowPositionStatus(const Table& t);
// "1,204 of 10,000,000 rows" while a row filter hides rows; empty otherwise.
std::string ShownRowsStatus(const Table& t);
// "; separated" (DelimiterName, then " separated") for a table read with another delimiter
// than its file name's ending asks for, or from a file whose ending asks for none; empty
// otherwise, and for a table without a file name.
std::string DelimiterStatus(const Table& t);
// The third status field after a header click: the sort description, the line count and the time it
// took.
std::string HeaderClickStatus(const std::string& sortDescription, int32_t rowCount, double seconds);
// The "Summary Report" box text: the sizes of D and DX, how the file's lines end and its code
// page, and whether the table changed.
std::string SummaryReportText(const Table& t);

}  // namespace table
