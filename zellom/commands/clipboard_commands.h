#pragma once

// Copy, Cut, Delete and Paste of Zellom's cell blocks as functions of Zellom's state.
// The clipboard itself is the window's: these take and give its texts.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/work_watch.h"
#include "zellom/commands/zellom_state.h"
#include "zellom/rules/slices_before.h"

namespace zellom {

enum class CopyAction { Copy, Cut, Delete };

// What Copy and Cut put on the clipboard.
struct BlockCopy {
  std::string text;  // the block text of every block, in the table's code page
  std::string html;  // the same cells as HTML tables, UTF-8; empty for a text past the limit
};

// The longest block text that also goes on the clipboard as HTML. The HTML runs to about twice
// the text and then twice that again as the clipboard's UTF-16; far below this size no
// spreadsheet wants a table anyway.
inline constexpr size_t kMaxHtmlTextBytes = size_t{64} << 20;

// How a block command ended.
enum class BlockOutcome {
  Done,
  NothingToDo,  // an empty paste text: the window beeps
  OutOfMemory,  // the window beeps and says so
  Stopped,      // ESC stopped a paste: the table is as it was
  NotTaken,     // the paste's text was refused: nothing changed
};

// The separator the block text uses with these settings and this table.
std::string BlockSeparator(const ZellomState& state);

// Copy gives the texts of every block (the HTML only up to kMaxHtmlTextBytes of text) and
// changes nothing. Cut gives the same texts as Copy
// would, then empties every cell of every block and marks the table changed; Delete empties
// and marks without giving texts. Nothing (and no change) when the texts do not fit in memory.
std::optional<BlockCopy> CopyBlocks(ZellomState& state, CopyAction action);

// Copy's texts as CopyBlocks makes them, the block text in pieces that join to it, made on
// several threads (BlocksTextPieces). Only reads, so that it may run off the window's thread.
// Nothing when the watch was stopped; throws std::bad_alloc when memory runs out.
struct BlockCopyPieces {
  std::vector<std::string> text;
  std::string html;
};
std::optional<BlockCopyPieces> CopyBlockPieces(const ZellomState& state, table::WorkWatch& watch);

// What Cut and Delete change: every cell of every block emptied, the table marked changed.
void EmptyCopiedBlocks(ZellomState& state);

// How the emptying of Cut and Delete ended.
enum class EmptyEnd {
  Emptied,      // every cell: NoteBlocksEmptied makes it the command's change
  Stopped,      // ESC: every cell and record is put back
  NoRoom,       // no room to keep what a stop would put back: every cell is put back
  NotRecorded,  // the undo step could not keep a cell: the cells emptied so far stay so, for the
                // runner to take back
};

// The cells of every block that Cut and Delete empty, each block once (the watch's steps).
uint64_t CellsToEmpty(const ZellomState& state);

// Empties every cell of every block, the last block first, as EmptyCopiedBlocks does but with
// neither Dirty nor the journal told. Through `watch` this runs off the window's thread: it
// empties a slice of rows at a time on the window's (OnOwnerThread), one step of the watch a
// cell, keeping in `before` what each slice held, and puts it all back when the watch is stopped.
// Without a watch it empties here at once.
EmptyEnd EmptyBlockSlices(ZellomState& state, table::WorkWatch* watch, SlicesBefore& before);

// What an emptying through a work leaves once the work is over (`ended` false: it was stopped),
// on the window's thread: a stop after the last slice puts every cell back too (Stopped).
// Throws std::bad_alloc when the undo step cannot keep a cell put back.
EmptyEnd EmptiedOrPutBack(ZellomState& state, bool ended, EmptyEnd end, const SlicesBefore& before);

// Marks the table changed and tells its journal of every block: emptied (one empty text each),
// or, `partly` (NotRecorded), as its cells are now.
void NoteBlocksEmptied(ZellomState& state, bool partly = false);

// Delete through `run`: the blocks are emptied a slice at a time (EmptyBlockSlices), and the
// table is marked and its journal told once all are (or, NotRecorded, as they are left). An
// empty `run` empties here.
EmptyEnd DeleteBlocksThrough(const table::WorkRunner& run, ZellomState& state);

// Writes `text` (in the table's code page) at the last block's top-left corner, clipped to the
// table (block_text.h says how it is read), and makes the last block cover the cells written;
// a text that gives no column leaves the block as it was. The table is marked changed first,
// also when there is nothing to paste.
BlockOutcome PasteBlockText(ZellomState& state, std::string_view text);

// Where a paste's text comes from: called on the thread the paste reads on, it gives the text in
// the table's code page, or nothing for a text that is refused.
using PasteTextSource = std::function<std::optional<std::string>()>;

// PasteBlockText through `run`: the text is made and read off the window's thread, and the
// cells are stored on the window's a slice of rows at a time (the watch's OnOwnerThread), so that
// the window paints between; Dirty is set, the block covers the cells written and the journal is
// told once all are stored. Stopped: every cell stored so far is put back, its row's record too,
// and Dirty and the selection are left as they were. A text `source` refuses changes nothing
// (NotTaken). An empty `run` pastes here.
BlockOutcome PasteBlockTextThrough(const table::WorkRunner& run, ZellomState& state,
                                   const PasteTextSource& source);

}  // namespace zellom
