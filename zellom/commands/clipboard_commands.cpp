#include "zellom/commands/clipboard_commands.h"

#include <algorithm>
#include <new>

#include "zellom/rules/block_text.h"
#include "zellom/rules/slices_before.h"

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

// Where a paste got to.
struct PasteWritten {
  PasteExtent extent;
  bool stopped = false;  // ESC stopped it: what it stored is put back
};

// Reads `text` a slice of rows at a time into `written`, storing each slice with its corner at
// `corner`'s top-left cell. With a watch, this runs off the window's thread: each slice is
// stored on the window's (OnOwnerThread), and the slices stored so far are put back when the
// watch is stopped. Throws std::bad_alloc when there is no room for a slice's cells before they
// are stored; `written` then holds what was.
void WritePasteSlices(table::Table& t, const BlockRect& corner, std::string_view text,
                      std::string_view sep, table::WorkWatch* watch, PasteWritten& written) {
  const int32_t top = corner.FromRow;
  const int32_t left = corner.FromCol;
  if (top < 0 || left < 0 || top >= ShownRowCount(t) || left >= t.ColCount) return;
  PasteReader reader(text, sep, ShownRowCount(t) - top, t.ColCount - left);
  if (watch != nullptr) watch->SetTotal(text.size());
  PasteRows rows;
  SlicesBefore before;
  size_t bytesTold = 0;
  while (reader.Read(rows, kPasteSliceCells)) {
    const int32_t first = top + rows.first;
    const int32_t last = first + rows.count - 1;
    bool stored = true;
    const auto store = [&] {
      try {
        if (watch != nullptr)
          before.Keep(t, {left, first, left + reader.Cols() - 1, last}, first, last);
      } catch (const std::bad_alloc&) {
        stored = false;  // no room to keep what a stop would put back
        return;
      }
      try {
        stored = StorePasteRows(t, top, left, reader.Cols(), rows);
      } catch (const std::bad_alloc&) {
        stored = false;  // a short row could not widen, or the undo step could not keep a cell
      }
    };
    if (watch == nullptr) {
      store();
    } else {
      watch->OnOwnerThread(store);
    }
    written.extent.cols = reader.Cols();
    written.extent.rows = rows.first + rows.count;
    if (!stored) {
      written.extent.stored = false;
      return;
    }
    if (watch != nullptr && !watch->Advance(reader.BytesRead() - bytesTold)) {
      watch->OnOwnerThread([&] { before.PutBack(t); });
      written = {{}, true};
      return;
    }
    bytesTold = reader.BytesRead();
  }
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
  return PasteBlockTextThrough(nullptr, state, [text] { return std::string(text); });
}

BlockOutcome PasteBlockTextThrough(const table::WorkRunner& run, ZellomState& state,
                                   const PasteTextSource& source) {
  const BlockRect corner = LastBlock(state);
  const std::string sep = BlockSeparator(state);
  bool taken = false;  // the source gave a text
  bool empty = false;
  PasteWritten written;
  const bool ended = table::RunWork(run, [&](table::WorkWatch& watch) {
    try {
      // Made, read and freed on the work's thread.
      const std::optional<std::string> text = source();
      if (!text) return;
      taken = true;
      empty = text->empty();
      if (empty || !watch.GoOn()) return;
      WritePasteSlices(state.table, corner, *text, sep, run ? &watch : nullptr, written);
    } catch (const std::bad_alloc&) {
      // No room for the text, or for a slice's cells: the slices stored so far stay.
      written.extent.stored = false;
    }
  });
  if (!ended || written.stopped) return BlockOutcome::Stopped;
  if (!written.extent.stored) {
    if (!taken) return BlockOutcome::OutOfMemory;  // no room for the text: nothing changed
    state.table.Dirty = 1;
    CoverWritten(state, corner, written.extent.rows, written.extent.cols);
    return BlockOutcome::OutOfMemory;
  }
  if (!taken) return BlockOutcome::NotTaken;
  // Marked also when there is nothing to paste.
  state.table.Dirty = 1;
  if (empty) return BlockOutcome::NothingToDo;
  CoverWritten(state, corner, written.extent.rows, written.extent.cols);
  return BlockOutcome::Done;
}

}  // namespace zellom
