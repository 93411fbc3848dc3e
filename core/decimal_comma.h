#pragma once

// Numbers written with a decimal comma ("1.234,50", "1 234,5", "-0,25"), as the tables of much
// of Europe hold them. A table read with ";" reads its numbers this way, and so does a TAB
// table most of whose numbers are written so (Table::DecimalComma); every other table keeps
// the decimal point.

#include <string>
#include <string_view>

namespace table {

struct Table;

// When `text` is a number with a decimal comma, the same number with a decimal point and no
// thousands marks, written into `buffer`: an optional "$" and "-" (either first), digits with
// an optional "." or blank between groups of three (one kind in a number, the first group one
// to three digits), then an optional "," and its fraction ("1.234,50" -> "1234.50",
// "$-1 000" -> "$-1000"). Leading blanks are kept. Any other text is given back as it is.
std::string_view PointForm(std::string_view text, std::string& buffer);

// The numeric value of a cell of a decimal-comma table: that of its PointForm.
double DecimalCommaValue(std::string_view text);

// Whether t reads decimal commas: read with ";", or with TAB when, among the cells of its first
// rows that are numbers with a decimal mark, more are written with a comma than with a point.
bool ReadsDecimalCommas(const Table& t);

// A number written with a decimal point and "," between thousands (the number-to-text form,
// a mask's output) in the decimal-comma form: every "." and "," swapped.
std::string WithDecimalComma(std::string text);

}  // namespace table
