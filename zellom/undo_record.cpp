/*
 * Keeps a block of cells and writes it back to undo a change. Record fills the slots with cell
 * handles, and WriteAt puts them back through the table's display order. If the store is to be
 * replaced in between, TakeTexts copies the texts and reuses the same slots for their end offsets.
 * ownsTexts_ says which of the two a slot holds, so it is tested before slots are read.
 */
#include "undo_record.h"

#include <algorithm>
#include <new>

#include "core/parallel.h"
#include "core/table.h"

namespace zellom {

void UndoRecord::Clear() {
  // A width of 0 is what makes Empty() true.
  width_ = 0;
  height_ = 0;
  cells_ = table::ByteBuffer();
  texts_ = std::string();
  ownsTexts_ = false;
}

bool UndoRecord::Record(const table::Table& t, const BlockRect& block) {
  Clear();
  // A block that is not normalized or reaches outside the table also gives false, with the old
  // record already dropped.
  if (block.FromRow < 0 || block.FromCol < 0 || block.ToRow >= t.RowCount ||
      block.ToCol >= t.ColCount || block.ToRow < block.FromRow || block.ToCol < block.FromCol)
    return false;
  const int32_t width = block.ToCol - block.FromCol + 1;
  const int32_t height = block.ToRow - block.FromRow + 1;
  table::ByteBuffer cells(static_cast<size_t>(width) * static_cast<size_t>(height) *
                          sizeof(uint64_t));
  // The size is set only after this test, so a failed allocation leaves the record empty.
  if (!cells.Valid()) return false;
  cells_ = std::move(cells);
  width_ = width;
  height_ = height;
  page_ = t.CodePage;
  // A big block is copied by several threads: most of the time goes to the first touch of
  // the fresh pages, which the kernel then provides in parallel too.
  const int threads =
      table::ThreadsFor(static_cast<size_t>(width) * static_cast<size_t>(height), 4u << 20);
  uint64_t* slots = Slots();
  table::RunParallel(threads, [&](int part) {
    // Each part ends where the next begins, so the threads write separate slots and need no lock.
    // Height 10 in 3 parts gives rows 0-2, 3-5 and 6-9. The product is taken in 64 bits so it
    // cannot overflow.
    const int32_t from = block.FromRow + static_cast<int32_t>(int64_t{height} * part / threads);
    const int32_t to = block.FromRow + static_cast<int32_t>(int64_t{height} * (part + 1) / threads);
    uint64_t* slot = slots + static_cast<size_t>(from - block.FromRow) * static_cast<size_t>(width);
    for (int32_t r = from; r < to; ++r) {
      // DX turns a display row into its storage row and is indexed from 1.
      const int32_t storageRow = t.DX[static_cast<size_t>(r) + 1];
      for (int32_t c = block.FromCol; c <= block.ToCol; ++c)
        *slot++ = t.D.Handle(c + 1, storageRow);
    }
  });
  return true;
}

UndoWrite UndoRecord::WriteAt(table::Table& t, int32_t top, int32_t left) const {
  UndoWrite written;
  if (Empty() || top < 0 || left < 0 || top >= t.RowCount || left >= t.ColCount) return written;
  // A 5-row record written at row 8 of a 10-row table writes 2 rows.
  written.rows = std::min(height_, t.RowCount - top);
  written.cols = std::min(width_, t.ColCount - left);
  const uint64_t* slots = Slots();
  try {
    for (int32_t r = 0; r < written.rows; ++r) {
      const int32_t storageRow = t.DX[static_cast<size_t>(top + r) + 1];
      // Steps by the recorded width, not the clipped one, because the slots are laid out by it.
      const size_t first = static_cast<size_t>(r) * static_cast<size_t>(width_);
      for (int32_t c = 0; c < written.cols; ++c) {
        const size_t i = first + static_cast<size_t>(c);
        if (!ownsTexts_) {
          // Widening a short row may need memory.
          t.D.SetHandle(left + c + 1, storageRow, slots[i]);
          continue;
        }
        const std::string_view text = OwnedText(i);
        const bool stored =
            page_ == t.CodePage
                ? t.D.SetCell(left + c + 1, storageRow, text)
                : t.D.SetCell(left + c + 1, storageRow,
                              table::FromUtf8(table::ToUtf8(text, page_), t.CodePage));
        // Turns a refused store into the exception, so both kinds of failure end in the one catch.
        // Cells written before it stay written, and rows and cols still give the whole target
        // area.
        if (!stored) throw std::bad_alloc();
      }
    }
  } catch (const std::bad_alloc&) {
    written.stored = false;
  }
  return written;
}

// Texts "ab", "" and "cde" have slots 2, 2 and 5, so cell 2 is the 3 bytes from offset 2.
std::string_view UndoRecord::OwnedText(size_t i) const {
  const uint64_t* slots = Slots();
  const size_t start = i == 0 ? 0 : slots[i - 1];
  return {texts_.data() + start, slots[i] - start};
}

bool UndoRecord::TakeTexts(const table::CellStore& store) {
  // Slots that already hold end offsets must not be read as handles again.
  if (Empty() || ownsTexts_) return true;
  uint64_t* slots = Slots();
  const size_t count = Count();
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) total += store.Text(slots[i]).size();
  try {
    // Reserving the full size first means the appends below need no more memory, so the slots
    // cannot be left half converted.
    texts_.reserve(total);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    texts_.append(store.Text(slots[i]));
    // The handle has been read by now, so its slot can take the text's end.
    slots[i] = texts_.size();
  }
  ownsTexts_ = true;
  return true;
}

}  // namespace zellom
