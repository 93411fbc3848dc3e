#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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
  // Whether the rows are a range (Range), the first one rows[0].
  bool IsRange() const { return listed_.empty(); }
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

}  // namespace table
