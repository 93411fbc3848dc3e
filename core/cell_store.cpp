#include "cell_store.h"

#include <cstring>
#include <utility>

namespace table {

bool CellStore::Reset(int32_t cols, int32_t rows, ByteBuffer content) {
  cols_ = 0;
  rows_ = 0;
  arena_.clear();
  arena_.shrink_to_fit();
  cells_ = ByteBuffer();
  content_ = std::move(content);
  const size_t count = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  ByteBuffer cells(count * sizeof(CellHandle));
  if (!cells.Valid()) return false;
  cells_ = std::move(cells);
  cols_ = cols;
  rows_ = rows;
  return true;
}

std::string_view CellStore::Text(CellHandle h) const {
  const uint64_t offset = h & kOffsetMask;
  const uint64_t length = (h >> kLengthShift) & kLongLength;
  if ((h & kArenaBit) == 0) return {content_.data() + offset, length};
  const char* at = arena_.data() + offset;
  if (length != kLongLength) return {at, length};
  uint64_t longLength;
  std::memcpy(&longLength, at, sizeof longLength);
  return {at + sizeof longLength, longLength};
}

CellHandle CellStore::ContentHandle(uint64_t offset, uint64_t length) {
  if (length == 0) return 0;
  if (length >= kLongLength || offset > kMaxContentOffset) {
    return AddText({content_.data() + offset, length});
  }
  return offset | (length << kLengthShift);
}

CellHandle CellStore::AddText(std::string_view text) {
  if (text.empty()) return 0;
  if (text.data() >= arena_.data() && text.data() < arena_.data() + arena_.size()) {
    // Growing the arena would move the bytes being copied.
    const std::string copy(text);
    return AddText(copy);
  }
  const uint64_t offset = arena_.size();
  if (text.size() < kLongLength) {
    arena_.insert(arena_.end(), text.begin(), text.end());
    return kArenaBit | offset | (uint64_t{text.size()} << kLengthShift);
  }
  const uint64_t length = text.size();
  const char* lengthBytes = reinterpret_cast<const char*>(&length);
  arena_.insert(arena_.end(), lengthBytes, lengthBytes + sizeof length);
  arena_.insert(arena_.end(), text.begin(), text.end());
  return kArenaBit | offset | (kLongLength << kLengthShift);
}

void CellStore::ReplaceCell(int32_t col, int32_t row, std::string_view text) {
  const CellHandle old = Handle(col, row);
  const std::string_view oldText = Text(old);
  if ((old & kArenaBit) == 0 || oldText.data() + oldText.size() != arena_.data() + arena_.size()) {
    SetCell(col, row, text);
    return;
  }
  if (text.data() >= arena_.data() && text.data() < arena_.data() + arena_.size()) {
    // The bytes to store are about to be given back.
    const std::string copy(text);
    arena_.resize(old & kOffsetMask);
    SetHandle(col, row, AddText(copy));
    return;
  }
  arena_.resize(old & kOffsetMask);
  SetHandle(col, row, AddText(text));
}

void CellStore::ReplaceHandles(CellStore&& other) {
  cells_ = std::move(other.cells_);
  cols_ = other.cols_;
  rows_ = other.rows_;
}

bool CellStore::ResizeColumns(int32_t cols) {
  if (cols == cols_) return true;
  ByteBuffer wider(static_cast<size_t>(cols) * static_cast<size_t>(rows_) * sizeof(CellHandle));
  if (!wider.Valid()) return false;
  auto* to = reinterpret_cast<CellHandle*>(wider.data());
  const int32_t keep = cols < cols_ ? cols : cols_;
  for (int32_t r = 1; r <= rows_; ++r) {
    std::memcpy(to + static_cast<size_t>(r - 1) * static_cast<size_t>(cols), RowHandles(r),
                static_cast<size_t>(keep) * sizeof(CellHandle));
  }
  cells_ = std::move(wider);
  cols_ = cols;
  return true;
}

}  // namespace table
