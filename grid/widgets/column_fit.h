#pragma once

// Fitting the columns to their content: each column as wide as its widest cell's whole text
// + 15 pixels, and at least its title + 40.

#include <QFont>
#include <vector>

namespace table {

struct Table;

// The fitted width of every column of `t`, cells measured in `cellFont`, titles in
// `titleFont`. The result is that of measuring every cell, whatever script or control
// characters the cells hold.
std::vector<int> FitColumnWidths(const Table& t, const QFont& cellFont, const QFont& titleFont);

}  // namespace table
