/*
 * Turns presses, drags and keys into changes of the block list and the table's current cell.
 * PressCell starts a drag by setting DragBlock, DragTo moves that block's To corner, and Release
 * makes it the active block, which later Shift steps stretch. Stored corners stay in the order
 * they were made, so IsCellSelected and BlocksIn normalize a copy before comparing.
 */
#include "zellom/rules/selection.h"

#include <algorithm>

#include "core/table.h"

namespace zellom {
namespace {

// An empty table gives an upper bound of 0, not -1, which std::clamp could not take. The sum
// arrives as int64_t, so a long step is cut instead of wrapping: 5 + 3000000000 with count 10
// gives 9.
int32_t Clamp(int64_t v, int32_t count) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max(0, count - 1)));
}

BlockRect Cell(int32_t row, int32_t col) { return {col, row, col, row}; }

}  // namespace

BlockRect NormalizeBlock(const BlockRect& b) {
  return {std::min(b.FromCol, b.ToCol), std::min(b.FromRow, b.ToRow), std::max(b.FromCol, b.ToCol),
          std::max(b.FromRow, b.ToRow)};
}

void CollapseToBlock(Selection& s, const BlockRect& b) {
  s.Blocks = {{}, b};
  s.ActiveBlock = 1;
  s.DragBlock = 0;
}

void ResetSelection(Selection& s, table::Table& t) {
  CollapseToBlock(s, {});
  t.CurrentRow = 0;
  t.CurrentCol = 0;
}

void MoveCurrentCell(Selection& s, table::Table& t, int64_t dRow, int64_t dCol, bool shift) {
  if (shift) {
    // Only the moving corner steps; the anchor and the table's current cell stay where they are.
    BlockRect& a = s.Blocks[s.ActiveSlot()];
    a.ToCol = Clamp(int64_t{a.ToCol} + dCol, t.ColCount);
    a.ToRow = Clamp(int64_t{a.ToRow} + dRow, ShownRowCount(t));
    return;
  }
  t.CurrentRow = Clamp(int64_t{t.CurrentRow} + dRow, ShownRowCount(t));
  t.CurrentCol = Clamp(int64_t{t.CurrentCol} + dCol, t.ColCount);
  CollapseToBlock(s, Cell(t.CurrentRow, t.CurrentCol));
}

void SelectAll(Selection& s, table::Table& t) {
  CollapseToBlock(s, {0, 0, std::max(0, t.ColCount - 1), std::max(0, ShownRowCount(t) - 1)});
  t.CurrentRow = 0;
  t.CurrentCol = 0;
}

bool SelectWholeLines(Selection& s, const table::Table& t, bool ctrl, bool shift) {
  if (!ctrl && !shift) return false;
  // This is the newest block, which need not be the active one. With 10 shown rows, Ctrl turns
  // columns 3 to 1, rows 5 to 2 into columns 1 to 3, rows 0 to 9.
  BlockRect& last = s.Blocks.back();
  const BlockRect l = NormalizeBlock(last);
  if (ctrl) {
    last = {l.FromCol, 0, l.ToCol, std::max(0, ShownRowCount(t) - 1)};
  } else {
    last = {0, l.FromRow, std::max(0, t.ColCount - 1), l.ToRow};
  }
  return true;
}

void PressCell(Selection& s, table::Table& t, int32_t row, int32_t col, bool ctrl, bool shift) {
  row = Clamp(row, ShownRowCount(t));
  col = Clamp(col, t.ColCount);
  if (ctrl) {
    s.Blocks.push_back(Cell(row, col));
    t.CurrentRow = row;
    t.CurrentCol = col;
    s.DragBlock = s.LastBlock();
  } else if (shift) {
    BlockRect& a = s.Blocks[s.ActiveSlot()];
    a.ToCol = col;
    a.ToRow = row;
    s.DragBlock = s.LastBlock();
  } else {
    CollapseToBlock(s, Cell(row, col));
    t.CurrentRow = row;
    t.CurrentCol = col;
    // Must follow CollapseToBlock, which sets DragBlock to 0.
    s.DragBlock = 1;
  }
}

bool DragTo(Selection& s, int32_t row, int32_t col) {
  // Slot 0 means no drag, and an index past the list is refused before it is used.
  if (s.DragBlock <= 0 || s.DragBlock > s.LastBlock()) return false;
  BlockRect& b = s.Blocks[static_cast<size_t>(s.DragBlock)];
  if (b.ToCol == col && b.ToRow == row) return false;
  b.ToCol = col;
  b.ToRow = row;
  return true;
}

void Release(Selection& s) {
  // Without a drag the active block stays as it was.
  if (s.DragBlock >= 1 && s.DragBlock <= s.LastBlock()) s.ActiveBlock = s.DragBlock;
  s.DragBlock = 0;
}

bool IsCellSelected(const Selection& s, int32_t row, int32_t col) {
  for (size_t i = 1; i < s.Blocks.size(); ++i) {
    const BlockRect b = NormalizeBlock(s.Blocks[i]);
    if (col >= b.FromCol && col <= b.ToCol && row >= b.FromRow && row <= b.ToRow) return true;
  }
  return false;
}

std::vector<BlockRect> BlocksIn(const Selection& s, int32_t top, int32_t left, int32_t bottom,
                                int32_t right) {
  std::vector<BlockRect> hits;
  for (size_t i = 1; i < s.Blocks.size(); ++i) {
    const BlockRect b = NormalizeBlock(s.Blocks[i]);
    // Blocks that miss the area are skipped first, since clipping them would give inverted
    // corners. Columns 2 to 4 against an area of 3 to 10 become 3 to 4.
    if (b.ToCol < left || b.FromCol > right || b.ToRow < top || b.FromRow > bottom) continue;
    hits.push_back({std::max(b.FromCol, left), std::max(b.FromRow, top), std::min(b.ToCol, right),
                    std::min(b.ToRow, bottom)});
  }
  return hits;
}

}  // namespace zellom
