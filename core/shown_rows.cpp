/*
 * Keeps DX split in two: the shown rows first, then the hidden ones in storage order. ShownMask
 * turns that first part back into one flag per storage row, and the functions that reorder a
 * filtered table work from those flags.
 */
#include "shown_rows.h"

#include <new>
#include <utility>

namespace table {

std::vector<uint8_t> ShownMask(const Table& t) {
  std::vector<uint8_t> shown(static_cast<size_t>(t.RowCount) + 1);
  const int32_t count = ShownRowCount(t);
  for (int32_t r = 1; r <= count; ++r) shown[static_cast<size_t>(t.DX[static_cast<size_t>(r)])] = 1;
  return shown;
}

bool ShowOnlyRows(Table& t, const std::vector<uint8_t>& shown) {
  if (shown.size() != static_cast<size_t>(t.RowCount) + 1) return false;
  try {
    std::vector<int32_t> order(static_cast<size_t>(t.RowCount) + 1);
    size_t at = 1;
    for (int32_t s = 1; s <= t.RowCount; ++s) {
      if (shown[static_cast<size_t>(s)] != 0) order[at++] = s;
    }
    const auto count = static_cast<int32_t>(at - 1);
    if (count == 0) return false;
    // With 5 rows of which 2 and 4 are shown, DX becomes 2, 4, 1, 3, 5 from element 1 on, and
    // HiddenRows 3.
    for (int32_t s = 1; s <= t.RowCount; ++s) {
      if (shown[static_cast<size_t>(s)] == 0) order[at++] = s;
    }
    // The table is first touched here, after the allocation and the count check, so a false result
    // leaves it as it was.
    t.DX = std::move(order);
    t.HiddenRows = t.RowCount - count;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void ShowInOrder(Table& t, std::vector<int32_t>& order) {
  // An order of any other size, such as an empty one, stands for storage order.
  const bool whole = order.size() == static_cast<size_t>(t.RowCount) + 1;
  if (t.HiddenRows == 0) {
    if (whole) {
      t.DX.swap(order);
    } else {
      ResetRowOrder(t);
    }
    return;
  }
  // The new order fills DX in place: the rows shown are read from the mask, not from DX.
  const std::vector<uint8_t> shown = ShownMask(t);
  size_t at = 1;
  for (int32_t i = 1; i <= t.RowCount; ++i) {
    // With rows 2 and 4 shown, the order 5, 4, 3, 2, 1 gives DX 4, 2, 1, 3, 5.
    const int32_t s = whole ? order[static_cast<size_t>(i)] : i;
    if (shown[static_cast<size_t>(s)] != 0) t.DX[at++] = s;
  }
  for (int32_t s = 1; s <= t.RowCount; ++s) {
    if (shown[static_cast<size_t>(s)] == 0) t.DX[at++] = s;
  }
}

void ShowInStorageOrder(Table& t) {
  std::vector<int32_t> none;
  ShowInOrder(t, none);
}

std::vector<int32_t> StorageOrderAsShown(const Table& t) {
  if (t.HiddenRows == 0) return t.DX;
  const std::vector<uint8_t> shown = ShownMask(t);
  std::vector<int32_t> order(static_cast<size_t>(t.RowCount) + 1);
  int32_t next = 1;  // the display row whose row takes the next place of a shown row
  // For DX 4, 2, 1, 3, 5 with two rows shown, the result is 1, 4, 3, 2, 5: only places 2 and 4
  // change hands.
  for (int32_t s = 1; s <= t.RowCount; ++s)
    order[static_cast<size_t>(s)] =
        shown[static_cast<size_t>(s)] != 0 ? t.DX[static_cast<size_t>(next++)] : s;
  return order;
}

}  // namespace table
