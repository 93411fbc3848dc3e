#include "zellom/commands/undo_commands.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include "grid/rules/undo_command.h"
#include "zellom/rules/selection_shape.h"

namespace zellom {
namespace {

using StoredCells = std::vector<std::pair<int32_t, int32_t>>;

// More blocks than this would make a selection too slow to draw and to use: it stays as it was.
constexpr size_t kMostBlocks = 1024;

// The blocks that cover `cells` (storage coordinates from 1) where they are shown now: runs down
// a column, neighbouring columns with the same rows as one block; cells of rows a filter hides
// are left out. Empty for none or too many.
std::vector<BlockRect> BlocksOver(const table::Table& t, const StoredCells& cells) {
  std::vector<int32_t> shownAt(static_cast<size_t>(t.RowCount) + 1, -1);
  for (int32_t r = 0; r < ShownRowCount(t); ++r)
    shownAt[static_cast<size_t>(t.DX[static_cast<size_t>(r) + 1])] = r;
  std::vector<std::pair<int32_t, int32_t>> shown;  // (col, display row), from 0
  for (const auto& [col, row] : cells) {
    if (col < 1 || col > t.ColCount || row < 1 || row > t.RowCount) continue;
    if (const int32_t at = shownAt[static_cast<size_t>(row)]; at >= 0)
      shown.emplace_back(col - 1, at);
  }
  std::sort(shown.begin(), shown.end());
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  std::vector<BlockRect> runs;
  for (const auto& [col, row] : shown) {
    if (!runs.empty() && runs.back().FromCol == col && runs.back().ToRow + 1 == row) {
      runs.back().ToRow = row;
    } else {
      runs.push_back({col, row, col, row});
    }
  }
  std::sort(runs.begin(), runs.end(), [](const BlockRect& a, const BlockRect& b) {
    return std::tie(a.FromRow, a.ToRow, a.FromCol) < std::tie(b.FromRow, b.ToRow, b.FromCol);
  });
  std::vector<BlockRect> blocks;
  for (const BlockRect& run : runs) {
    BlockRect* last = blocks.empty() ? nullptr : &blocks.back();
    if (last != nullptr && last->FromRow == run.FromRow && last->ToRow == run.ToRow &&
        last->ToCol + 1 == run.FromCol) {
      last->ToCol = run.ToCol;
    } else {
      if (blocks.size() == kMostBlocks) return {};
      blocks.push_back(run);
    }
  }
  return blocks;
}

// The selection covers the cells the step put back, the first of them current.
void SelectRestoredCells(ZellomState& state, const StoredCells& cells) {
  try {
    std::vector<BlockRect> blocks = BlocksOver(state.table, cells);
    if (blocks.empty()) return;
    state.table.CurrentRow = blocks.front().FromRow;
    state.table.CurrentCol = blocks.front().FromCol;
    blocks.insert(blocks.begin(), BlockRect{});
    state.selection.Blocks = std::move(blocks);
    state.selection.ActiveBlock = 1;
    state.selection.DragBlock = 0;
  } catch (const std::bad_alloc&) {
    // The undo stands; the selection stays as it was.
  }
}

table::CommandResult UndoOrRedo(ZellomState& state, bool redo) {
  StoredCells cells;
  table::CommandResult result = table::UndoStepCommand(
      state.table, state.sort, table::Variant::Zellom, state.undo, redo, &cells);
  table::Table& t = state.table;
  for (const table::ShapeChange& change : result.shapeChanges)
    AdjustBlocksForShapeChange(state.selection, change, ShownRowCount(t), t.ColCount);
  // The cells are named as they were when each changed: after a shape change they may lie
  // elsewhere now, and the selection only follows the shape.
  if (result.shapeChanges.empty()) SelectRestoredCells(state, cells);
  t.CurrentRow = std::clamp(t.CurrentRow, 0, std::max(0, ShownRowCount(t) - 1));
  t.CurrentCol = std::clamp(t.CurrentCol, 0, std::max(0, t.ColCount - 1));
  return result;
}

}  // namespace

table::CommandResult UndoCommand(ZellomState& state) { return UndoOrRedo(state, false); }

table::CommandResult RedoCommand(ZellomState& state) { return UndoOrRedo(state, true); }

}  // namespace zellom
