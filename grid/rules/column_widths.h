#pragma once

// The "ColWidths" text: each column's width in pixels in the number-to-text form followed by
// "|", such as " 75| 120| 60|".

#include <string>
#include <vector>

namespace table {

std::string ColumnWidthsText(const std::vector<int>& widths);

// Field i (from 0) of the text as a number: 0 when missing, empty or not a number.
int ColumnWidthField(const std::string& text, size_t index);

// Zellom's widths for `columns` columns: each field, or 75 where it is 0 or missing.
std::vector<int> ZellomColumnWidths(const std::string& text, int columns);
// Plankwright's: each field as it reads, so a missing field gives 0.
std::vector<int> PlankwrightColumnWidths(const std::string& text, int columns);

}  // namespace table
