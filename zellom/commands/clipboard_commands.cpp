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

// Empties display rows top ... bottom of `b` (inside the table).
void EmptyRows(table::Table& t, const BlockRect& b, int32_t top, int32_t bottom) {
  for (int32_t r = top; r <= bottom; ++r) {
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
}

// The blocks Cut and Delete empty, inside the table, the last block first.
std::vector<BlockRect> BlocksToEmpty(const ZellomState& state) {
  std::vector<BlockRect> blocks;
  for (size_t slot = state.selection.Blocks.size() - 1; slot >= 1; --slot) {
    if (const auto b = ClipBlock(NormalizeBlock(state.selection.Blocks[slot]), state.table))
      blocks.push_back(*b);
  }
  return blocks;
}

uint64_t CellCount(const BlockRect& b) {
  return static_cast<uint64_t>(b.ToCol - b.FromCol + 1) *
         static_cast<uint64_t>(b.ToRow - b.FromRow + 1);
}

// Puts back what `before` kept on the window's thread, a slice at a time so that the window
// paints between; false when the undo step could not keep a cell it put back.
bool PutBackOnOwnerThread(table::Table& t, table::WorkWatch& watch, SlicesBefore& before) {
  bool more = true;
  bool putBack = true;
  while (more && putBack) {
    watch.OnOwnerThread([&] {
      try {
        more = before.PutBackNewest(t);
      } catch (const std::bad_alloc&) {
        putBack = false;
      }
    });
  }
  return putBack;
}

// The cells a slice of an emptying takes: small enough that the window paints between slices.
constexpr uint64_t kEmptySliceCells = uint64_t{1} << 16;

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
  SlicesBefore none;
  // Without a watch a cell the undo step cannot keep throws, as the cell store does.
  (void)EmptyBlockSlices(state, nullptr, none);
  NoteBlocksEmptied(state);
}

uint64_t CellsToEmpty(const ZellomState& state) {
  uint64_t cells = 0;
  for (const BlockRect& b : BlocksToEmpty(state)) cells += CellCount(b);
  return cells;
}

EmptyEnd EmptyBlockSlices(ZellomState& state, table::WorkWatch* watch, SlicesBefore& before) {
  table::Table& t = state.table;
  const std::vector<BlockRect> blocks = BlocksToEmpty(state);
  if (watch == nullptr) {
    for (const BlockRect& b : blocks) EmptyRows(t, b, b.FromRow, b.ToRow);
    return EmptyEnd::Emptied;
  }
  // The undo step takes room for every cell at once; without it no cell is emptied.
  bool expected = true;
  watch->OnOwnerThread([&] { expected = ExpectChangedCells(t, blocks); });
  if (!expected) return EmptyEnd::NotRecorded;
  for (const BlockRect& b : blocks) {
    const uint64_t width = static_cast<uint64_t>(b.ToCol - b.FromCol) + 1;
    const int32_t sliceRows = static_cast<int32_t>(std::max<uint64_t>(1, kEmptySliceCells / width));
    for (int32_t top = b.FromRow; top <= b.ToRow;) {
      const int32_t bottom = std::min(b.ToRow, top + (sliceRows - 1));
      // Kept here, where the table is only read, so that the window's thread only empties.
      try {
        before.Keep(t, b, top, bottom);
      } catch (const std::bad_alloc&) {
        return PutBackOnOwnerThread(t, *watch, before) ? EmptyEnd::NoRoom : EmptyEnd::NotRecorded;
      }
      bool recorded = true;
      watch->OnOwnerThread([&] {
        try {
          EmptyRows(t, b, top, bottom);
        } catch (const std::bad_alloc&) {
          recorded = false;  // the cell it stopped at and those after it keep their texts
        }
      });
      if (!recorded) return EmptyEnd::NotRecorded;
      if (!watch->Advance(static_cast<uint64_t>(bottom - top + 1) * width))
        return PutBackOnOwnerThread(t, *watch, before) ? EmptyEnd::Stopped : EmptyEnd::NotRecorded;
      top = bottom + 1;
    }
  }
  return EmptyEnd::Emptied;
}

EmptyEnd EmptiedOrPutBack(ZellomState& state, bool ended, EmptyEnd end,
                          const SlicesBefore& before) {
  if (ended || end != EmptyEnd::Emptied) return end;
  before.PutBack(state.table);
  return EmptyEnd::Stopped;
}

void NoteBlocksEmptied(ZellomState& state, bool partly) {
  state.table.Dirty = 1;
  for (const BlockRect& b : BlocksToEmpty(state)) {
    if (partly) {
      table::NoteBlockChanged(state.table, b.FromRow, b.ToRow, b.FromCol, b.ToCol);
    } else {
      table::NoteBlockFilled(state.table, b.FromRow, b.ToRow, b.FromCol, b.ToCol, "");
    }
  }
}

EmptyEnd DeleteBlocksThrough(const table::WorkRunner& run, ZellomState& state) {
  SlicesBefore before;
  EmptyEnd end = EmptyEnd::Emptied;
  const bool ended = table::RunWork(run, [&](table::WorkWatch& watch) {
    watch.SetTotal(CellsToEmpty(state));
    end = EmptyBlockSlices(state, &watch, before);
  });
  end = EmptiedOrPutBack(state, ended, end, before);
  if (end == EmptyEnd::Emptied || end == EmptyEnd::NotRecorded)
    NoteBlocksEmptied(state, end == EmptyEnd::NotRecorded);
  return end;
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
  bool ran = false;  // the work ran to its end: a stop after that is too late to stop it
  (void)table::RunWork(run, [&](table::WorkWatch& watch) {
    ran = true;
    try {
      // Made, read and freed on the work's thread.
      const std::optional<std::string> text = source();
      if (!text) return;
      taken = true;
      empty = text->empty();
      if (empty) return;
      if (!watch.GoOn()) {
        written.stopped = true;
        return;
      }
      WritePasteSlices(state.table, corner, *text, sep, run ? &watch : nullptr, written);
    } catch (const std::bad_alloc&) {
      // No room for the text, or for a slice's cells: the slices stored so far stay.
      written.extent.stored = false;
    }
  });
  if (!ran || written.stopped) return BlockOutcome::Stopped;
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
