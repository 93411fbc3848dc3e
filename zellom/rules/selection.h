#pragma once

// Zellom's cell selection: an ordered list of rectangular blocks in display coordinates
// (0-based rows and columns), the current cell, and the rules by which clicks, drags and keys
// change them. Plain functions over the table, so they are tested without a window.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace table {
struct Table;
}

namespace zellom {

// One block: the corner where it was started (the anchor) and the moving corner, in any order.
struct BlockRect {
  int32_t FromCol = 0;
  int32_t FromRow = 0;
  int32_t ToCol = 0;
  int32_t ToRow = 0;
  bool operator==(const BlockRect&) const = default;
};

// The same block with FromCol/FromRow the left/top and ToCol/ToRow the right/bottom corner.
BlockRect NormalizeBlock(const BlockRect& b);

struct Selection {
  // Slot 0 exists and is never a block; slots 1 ... n are the blocks, n >= 1.
  std::vector<BlockRect> Blocks = {{}, {}};
  int32_t ActiveBlock = 1;  // the block Shift+arrows and Shift+click stretch
  int32_t DragBlock = 0;    // the block following the mouse, 0 when none
  int32_t HeaderColumn = -1;

  int32_t LastBlock() const { return static_cast<int32_t>(Blocks.size()) - 1; }
  // The active block's slot, inside the list whatever happened to it.
  size_t ActiveSlot() const {
    return static_cast<size_t>(ActiveBlock >= 1 && ActiveBlock <= LastBlock() ? ActiveBlock : 1);
  }
};

// Cuts the list to the one block `b`, which becomes the active one. A drag under way ends: the
// block it followed may be gone.
void CollapseToBlock(Selection& s, const BlockRect& b);

// One block at (0, 0), which is also the current cell.
void ResetSelection(Selection& s, table::Table& t);

// Moves the current cell by (dRow, dCol), collapsing the selection to it; with Shift the
// active block's moving corner moves instead. Everything stays inside the table.
void MoveCurrentCell(Selection& s, table::Table& t, int64_t dRow, int64_t dCol, bool shift);

// One block over the whole table, the current cell at (0, 0).
void SelectAll(Selection& s, table::Table& t);

// Ctrl: the last block covers whole columns; Shift: whole rows; neither: nothing. True when
// something changed.
bool SelectWholeLines(Selection& s, const table::Table& t, bool ctrl, bool shift);

// A left press on a cell: Ctrl adds a block there and makes it current, Shift stretches the
// active block to it, a plain press collapses the selection to it. The pressed block starts
// following the mouse.
void PressCell(Selection& s, table::Table& t, int32_t row, int32_t col, bool ctrl, bool shift);
// The mouse moved over a cell while a block follows it; true when the block changed.
bool DragTo(Selection& s, int32_t row, int32_t col);
// The left button was released: the dragged block becomes the active one.
void Release(Selection& s);

// Whether a cell lies in any block.
bool IsCellSelected(const Selection& s, int32_t row, int32_t col);

// The normalized blocks that meet the rows top ... bottom and columns left ... right, clipped
// to them: what a paint of that area needs.
std::vector<BlockRect> BlocksIn(const Selection& s, int32_t top, int32_t left, int32_t bottom,
                                int32_t right);

}  // namespace zellom
