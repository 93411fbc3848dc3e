#pragma once

// The texts of the status line and of the summary report, as bytes in the table's code page
// (titles come from the table; everything else is ASCII).

#include <string>

namespace table {

struct Table;

// Zellom part 1: "  " + column + " : " + row of the current cell.
std::string CellPositionStatus(const Table& t);
// Zellom part 2: "  " + title + "    " + row + " : " + row count.
std::string ColumnTitleStatus(const Table& t);
// Plankwright part 1: "  Row: " + row + " of " + row count.
std::string RowPositionStatus(const Table& t);
// Part 3 after a header click: the sort description, the line count and the time it took.
std::string HeaderClickStatus(const std::string& sortDescription, int32_t rowCount, double seconds);
// The "Summary Report" box text: the sizes of D and DX and whether the table changed.
std::string SummaryReportText(const Table& t);

}  // namespace table
