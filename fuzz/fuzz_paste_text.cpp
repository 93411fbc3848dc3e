// Any clipboard text pastes inside the table without touching a cell outside the block it
// reports, read a row at a time it gives the cells it gives read at once, and the block text of
// any cells pastes back to the same cells.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table.h"
#include "zellom/rules/block_text.h"

namespace {

constexpr std::string_view kSeparators[] = {"|", "<>", "\t", ";;"};

table::Table Filled(int32_t rows, int32_t cols) {
  table::Table t;
  if (!t.D.Reset(cols, rows)) __builtin_trap();
  t.RowCount = rows;
  t.ColCount = cols;
  t.HeaderTitles.assign(static_cast<size_t>(cols) + 1, "t");
  table::ResetRowOrder(t);
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 1; c <= cols; ++c) {
      if (!t.D.SetCell(c, r, ".")) __builtin_trap();
    }
  }
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view sep = kSeparators[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  table::Table t = Filled(4, 3);
  const zellom::PasteExtent extent = zellom::PasteText(t, 1, 1, text, sep);
  if (extent.rows < 0 || extent.rows > 3 || extent.cols < 0 || extent.cols > 2) __builtin_trap();
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      const bool written = r >= 1 && r < 1 + extent.rows && c >= 1 && c < 1 + extent.cols;
      if (!written && table::DisplayCell(t, r, c) != ".") __builtin_trap();
    }
  }

  // Row by row, the same cells as all at once.
  zellom::PasteReader atOnce(text, sep, 3, 2);
  zellom::PasteRows all;
  (void)atOnce.Read(all, int64_t{1} << 20);
  zellom::PasteReader byRows(text, sep, 3, 2);
  zellom::PasteRows row;
  size_t cell = 0;
  while (byRows.Read(row, 1)) {
    if (row.count != 1 || row.first != static_cast<int32_t>(cell) / std::max(1, byRows.Cols()))
      __builtin_trap();
    for (const std::string_view read : row.cells) {
      if (cell >= all.cells.size() || all.cells[cell++] != read) __builtin_trap();
    }
  }
  if (cell != all.cells.size() || byRows.Cols() != atOnce.Cols() ||
      byRows.BytesRead() != atOnce.BytesRead())
    __builtin_trap();

  // The text's pieces between NUL bytes as the cells of a 2 x 3 block.
  table::Table from = Filled(2, 3);
  size_t start = 0;
  for (int32_t i = 0; i < 6; ++i) {
    const size_t end = std::min(text.find('\0', start), text.size());
    if (!from.D.SetCell(i % 3 + 1, i / 3 + 1,
                        text.substr(std::min(start, end), end - std::min(start, end))))
      __builtin_trap();
    start = end + 1;
  }
  zellom::Selection s;
  s.Blocks = {{}, {0, 0, 2, 1}};
  const std::string block = zellom::BlocksText(from, s, sep);
  table::Table to = Filled(2, 3);
  const zellom::PasteExtent back = zellom::PasteText(to, 0, 0, block, sep);
  if (back.rows != 2 || back.cols != 3) __builtin_trap();
  for (int32_t r = 0; r < 2; ++r) {
    for (int32_t c = 0; c < 3; ++c) {
      if (table::DisplayCell(to, r, c) != table::DisplayCell(from, r, c)) __builtin_trap();
    }
  }
  return 0;
}
