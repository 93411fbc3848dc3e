#include "zellom/commands/clipboard_commands.h"

#include <algorithm>
#include <new>

#include "zellom/rules/block_text.h"

namespace zellom {
namespace {

BlockRect LastBlock(const ZellomState& state) {
  return NormalizeBlock(state.selection.Blocks.back());
}

// The last block covers the written cells, from its own top-left corner; they are what the
// table's journal keeps of the command.
void CoverWritten(ZellomState& state, const BlockRect& corner, int32_t rows, int32_t cols) {
  if (rows <= 0 || cols <= 0) return;
  state.selection.Blocks.back() = {corner.FromCol, corner.FromRow, corner.FromCol + cols - 1,
                                   corner.FromRow + rows - 1};
  table::NoteBlockChanged(state.table, corner.FromRow, corner.FromRow + rows - 1, corner.FromCol,
                          corner.FromCol + cols - 1);
}

void EmptyBlock(table::Table& t, const BlockRect& b) {
  for (int32_t r = b.FromRow; r <= b.ToRow; ++r) {
    const int32_t storageRow = t.DX[static_cast<size_t>(r) + 1];
    if (!t.D.HasShortRows()) {
      // A whole run of a dense row at once: a Cut of every cell of a big table.
      table::CellHandle* row = t.D.RowHandles(storageRow, b.FromCol + 1, b.ToCol + 1);
      std::fill(row + b.FromCol, row + b.ToCol + 1, table::CellHandle{0});
      continue;
    }
    // The empty handle never needs a short row widened.
    for (int32_t c = b.FromCol; c <= b.ToCol; ++c) t.D.SetHandle(c + 1, storageRow, 0);
  }
  table::NoteBlockFilled(t, b.FromRow, b.ToRow, b.FromCol, b.ToCol, "");
}

}  // namespace

std::string BlockSeparator(const ZellomState& state) {
  return CopySeparator(state.settings.CopySep, state.table.CodePage);
}

std::optional<BlockCopy> CopyBlocks(ZellomState& state, CopyAction action) {
  BlockCopy copy;
  if (action != CopyAction::Delete) {
    try {
      copy.text = BlocksText(state.table, state.selection, BlockSeparator(state));
      if (copy.text.size() <= kMaxHtmlTextBytes)
        copy.html = BlocksHtml(state.table, state.selection);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
  }
  if (action != CopyAction::Copy) EmptyCopiedBlocks(state);
  return copy;
}

std::optional<BlockCopyPieces> CopyBlockPieces(const ZellomState& state, table::WorkWatch& watch) {
  std::optional<std::vector<std::string>> text =
      BlocksTextPieces(state.table, state.selection, BlockSeparator(state), watch);
  if (!text) return std::nullopt;
  BlockCopyPieces copy{std::move(*text), {}};
  size_t bytes = 0;
  for (const std::string& piece : copy.text) bytes += piece.size();
  if (bytes <= kMaxHtmlTextBytes) copy.html = BlocksHtml(state.table, state.selection);
  return copy;
}

void EmptyCopiedBlocks(ZellomState& state) {
  state.table.Dirty = 1;
  for (size_t slot = state.selection.Blocks.size() - 1; slot >= 1; --slot) {
    if (const auto b = ClipBlock(NormalizeBlock(state.selection.Blocks[slot]), state.table))
      EmptyBlock(state.table, *b);
  }
}

BlockOutcome PasteBlockText(ZellomState& state, std::string_view text) {
  state.table.Dirty = 1;
  if (text.empty()) return BlockOutcome::NothingToDo;
  const BlockRect corner = LastBlock(state);
  const PasteExtent written =
      PasteText(state.table, corner.FromRow, corner.FromCol, text, BlockSeparator(state));
  CoverWritten(state, corner, written.rows, written.cols);
  return written.stored ? BlockOutcome::Done : BlockOutcome::OutOfMemory;
}

}  // namespace zellom
