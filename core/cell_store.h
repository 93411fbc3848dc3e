#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_buffer.h"

namespace table {

// One cell: where its bytes live and how many there are, in 8 bytes.
//   bits 0-39   offset (into the loaded content, or into the edit arena)
//   bits 40-62  length; kLongLength means the arena holds an 8-byte length before the bytes
//   bit 63      set when the bytes are in the edit arena
// The zero handle is the empty cell.
using CellHandle = uint64_t;

// The cells of a table, `D` in the table model: a rows x columns array of handles into two
// byte arenas. The content arena is the file as read at load (unescaped in place), the edit
// arena takes every text given later and only grows. Moving, inserting and deleting cells
// moves handles, never text. Columns and rows are numbered from 1.
class CellStore {
 public:
  static constexpr uint64_t kMaxContentOffset = (uint64_t{1} << 40) - 1;

  // Replaces the whole store with `cols` x `rows` empty cells and the given content arena.
  // Returns false (store left empty) when the handle array cannot be allocated.
  [[nodiscard]] bool Reset(int32_t cols, int32_t rows, ByteBuffer content = {});

  int32_t Cols() const { return cols_; }
  int32_t Rows() const { return rows_; }

  std::string_view Cell(int32_t col, int32_t row) const { return Text(Handle(col, row)); }
  // Stores a copy of `text` in the edit arena.
  void SetCell(int32_t col, int32_t row, std::string_view text) {
    SetHandle(col, row, AddText(text));
  }
  // Stores `text` like SetCell, but when the cell's present text is the last one the edit
  // arena took, its bytes are taken back first: a cell stored again and again (every
  // keystroke of an edit) grows the arena by its own size, not by the sum of its versions.
  // The caller makes sure that nothing else holds the cell's present handle.
  void ReplaceCell(int32_t col, int32_t row, std::string_view text);

  CellHandle Handle(int32_t col, int32_t row) const {
    return handles()[Index(col, row)];
  }
  void SetHandle(int32_t col, int32_t row, CellHandle h) { handles()[Index(col, row)] = h; }
  // The `Cols()` handles of one row, for loaders that fill a row at a time.
  CellHandle* RowHandles(int32_t row) { return handles() + Index(1, row); }

  // The byte length of a cell, without looking at its bytes (for sampling).
  uint64_t Length(int32_t col, int32_t row) const {
    const CellHandle h = Handle(col, row);
    const uint64_t length = (h >> kLengthShift) & kLongLength;
    return length == kLongLength ? Text(h).size() : length;
  }

  // The text a handle stands for. Valid until the next AddText or Reset.
  std::string_view Text(CellHandle h) const;
  // A handle for `length` bytes at `offset` of the content arena. Texts too long for a
  // short handle are copied into the edit arena.
  CellHandle ContentHandle(uint64_t offset, uint64_t length);
  // Appends `text` to the edit arena and returns its handle (0 for an empty text).
  CellHandle AddText(std::string_view text);

  // Takes the handle array of `other` (same shape, no arenas of its own), keeping this
  // store's arenas: for reordering rows without copying text.
  void ReplaceHandles(CellStore&& other);

  // Changes the column count keeping every cell that stays; new cells are empty.
  [[nodiscard]] bool ResizeColumns(int32_t cols);

  char* ContentData() { return content_.data(); }
  size_t ContentSize() const { return content_.size(); }
  size_t ArenaSize() const { return arena_.size(); }

 private:
  static constexpr uint64_t kOffsetMask = kMaxContentOffset;
  static constexpr int kLengthShift = 40;
  static constexpr uint64_t kLongLength = (uint64_t{1} << 23) - 1;
  static constexpr uint64_t kArenaBit = uint64_t{1} << 63;

  size_t Index(int32_t col, int32_t row) const {
    return static_cast<size_t>(row - 1) * static_cast<size_t>(cols_) +
           static_cast<size_t>(col - 1);
  }
  CellHandle* handles() { return reinterpret_cast<CellHandle*>(cells_.data()); }
  const CellHandle* handles() const {
    return reinterpret_cast<const CellHandle*>(cells_.data());
  }

  int32_t cols_ = 0;
  int32_t rows_ = 0;
  ByteBuffer cells_;
  ByteBuffer content_;
  std::vector<char> arena_;
};

}  // namespace table
