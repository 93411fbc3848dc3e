#pragma once

// Zellom's one level of undo: the cells of the last block as they were before a Cut, a Delete
// or a content command changed them.
//
// The record keeps the cells' handles (8 bytes a cell), not their texts: the store never
// changes the bytes a handle points to while the window holds no live edit handle, and the
// window drops its live handle at every command, before anything is recorded. A load frees
// the arenas the handles point into, so before a table is replaced the record turns its
// handles into texts of its own (TakeTexts).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_buffer.h"
#include "core/cell_store.h"
#include "core/code_page.h"
#include "selection.h"

namespace table {
struct Table;
}

namespace zellom {

// The cells an undo wrote back.
struct UndoWrite {
  int32_t rows = 0;
  int32_t cols = 0;
  bool stored = true;  // false when memory ran out part way
};

class UndoRecord {
 public:
  // True exactly when there is nothing to undo.
  bool Empty() const { return width_ == 0; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Whether the record holds texts of its own rather than handles into the table's store.
  bool OwnsTexts() const { return ownsTexts_; }
  // The code page of the table the cells were recorded from: the texts' bytes are in it.
  table::AnsiCodePage CodePage() const { return page_; }
  size_t CellCount() const { return Count(); }
  // Cell i (row by row) of a record that owns its texts.
  std::string_view OwnedText(size_t i) const;
  // Memory the record holds.
  size_t MemoryBytes() const { return cells_.size() + (ownsTexts_ ? texts_.capacity() : 0); }

  // Keeps the cells of `block` (normalized, inside the table), in display order. The old
  // record is dropped first, so that at most one is held. False, with the record empty, when
  // memory runs out.
  [[nodiscard]] bool Record(const table::Table& t, const BlockRect& block);

  // Writes the recorded cells with their top-left at display cell (top, left); what lies past
  // the table's last row or column is dropped. Texts from a table of another code page are
  // written as the same characters (one the table cannot hold becomes "?": the caller checks
  // first). The record stays as it was.
  UndoWrite WriteAt(table::Table& t, int32_t top, int32_t left) const;

  // Turns the handles into texts the record owns, read through `store`, which is about to be
  // replaced. False, with the record empty, when memory runs out: an undo that could only
  // write dangling handles is worse than none.
  bool TakeTexts(const table::CellStore& store);

  void Clear();

 private:
  size_t Count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
  uint64_t* Slots() { return reinterpret_cast<uint64_t*>(cells_.data()); }
  const uint64_t* Slots() const { return reinterpret_cast<const uint64_t*>(cells_.data()); }

  int32_t width_ = 0;
  int32_t height_ = 0;
  // One slot a cell, row by row: its handle, or once the texts are owned, the end of its
  // text in texts_ (each text starts where the one before ends).
  table::ByteBuffer cells_;
  std::string texts_;
  bool ownsTexts_ = false;
  table::AnsiCodePage page_ = table::AnsiCodePage::Utf8;
};

}  // namespace zellom
