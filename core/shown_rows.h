#pragma once

// Which stored rows the display shows, and in what order. A row filter is a view: it hides rows
// without changing what is stored, and a save writes every row. The rows shown come first in
// DX, in the order shown; the hidden rows follow them in storage order (Table::HiddenRows says
// how many), so that DX stays a permutation of the stored rows and everything that names rows
// through it (the shape operations, the journal, undo) works on a filtered table as on any
// other. The display ends at ShownRowCount: the grid, the selection, the searches and the
// commands never reach a hidden row.

#include <cstdint>
#include <vector>

#include "table.h"

namespace table {

// Entry s is 1 when storage row s is shown (element 0 unused).
std::vector<uint8_t> ShownMask(const Table& t);

// Shows the rows whose entry in `shown` (by storage row, element 0 unused) is not 0, in storage
// order, and hides the others. False, and nothing changed, when no row would be shown or the
// memory for the new order is missing.
[[nodiscard]] bool ShowOnlyRows(Table& t, const std::vector<uint8_t>& shown);

// Shows the rows shown in the order they have in `order` (order[1 ... RowCount] a permutation
// of the stored rows; empty for storage order); the hidden rows stay hidden. Takes `order`'s
// memory when no row is hidden.
void ShowInOrder(Table& t, std::vector<int32_t>& order);

// The rows shown in storage order, the hidden rows still hidden.
void ShowInStorageOrder(Table& t);

// The storage order that stores the rows shown as they are shown, each taking one of the places
// where the rows shown are stored, the hidden rows keeping theirs: entry s is the storage row to
// be stored at s (entry 0 unused). DX itself without a filter.
std::vector<int32_t> StorageOrderAsShown(const Table& t);

}  // namespace table
