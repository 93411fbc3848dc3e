#pragma once

// The block records of the recovery journal (recovery_journal.h): the cells a command wrote
// over a block, as runs of equal texts and runs of cells that hold bytes of the loaded file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cell_store.h"

namespace table {

// The storage rows of a block in the order it lists them: one by one (the rows shown, through
// the display order), or a range (a block over every row shown is every row stored, and is
// listed in storage order however the rows are sorted).
class BlockRows {
 public:
  BlockRows(std::span<const int32_t> listed) : listed_(listed), count_(listed.size()) {}
  BlockRows(const std::vector<int32_t>& listed) : BlockRows(std::span<const int32_t>(listed)) {}
  static BlockRows Range(int32_t first, size_t count) { return BlockRows(first, count); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  int32_t operator[](size_t i) const {
    return listed_.empty() ? first_ + static_cast<int32_t>(i) : listed_[i];
  }
  BlockRows subspan(size_t from, size_t count) const {
    return listed_.empty() ? BlockRows(first_ + static_cast<int32_t>(from), count)
                           : BlockRows(listed_.subspan(from, count));
  }

  class Iterator {
   public:
    Iterator(const BlockRows& rows, size_t at) : rows_(&rows), at_(at) {}
    int32_t operator*() const { return (*rows_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const BlockRows* rows_;
    size_t at_;
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, count_); }

 private:
  BlockRows(int32_t first, size_t count) : first_(first), count_(count) {}

  std::span<const int32_t> listed_;
  int32_t first_ = 1;
  size_t count_;
};

// The block records of columns firstCol ... lastCol over `storageRows`, as the cells are now:
// one record for each slice of rows, the slices of a large block encoded on several threads.
// With `fileCells`, cells holding bytes of the loaded file are written as where those bytes
// are; with `origins`, each row's origin (RecordHash of CellStore::OriginBytes) goes with it.
// Throws std::length_error when the records would take more than `limit` bytes and
// std::bad_alloc when memory runs out.
std::vector<std::string> EncodeBlockRecords(const CellStore& cells, int32_t firstCol,
                                            int32_t lastCol, BlockRows storageRows, bool fileCells,
                                            bool origins, size_t limit);

// The origin of storage row `row`: the RecordHash of the record it was read from, 0 for none.
uint64_t RowOrigin(const CellStore& cells, int32_t row);
// The origins of `rows`, those of many rows hashed on several threads. Throws std::bad_alloc.
std::vector<uint64_t> RowOrigins(const CellStore& cells, const BlockRows& rows);

}  // namespace table
