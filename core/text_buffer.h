#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace table {

// A growable byte buffer for building output quickly: callers reserve room, write through
// the raw pointer and commit what they wrote. Unlike std::string it never zero-fills.
class TextBuffer {
 public:
  // Room for at least `extra` more bytes; returns where they go.
  char* Reserve(size_t extra) {
    if (size_ + extra > capacity_) Grow(size_ + extra);
    return data_.get() + size_;
  }
  void Commit(size_t written) { size_ += written; }

  void Append(std::string_view s) {
    if (s.empty()) return;
    std::memcpy(Reserve(s.size()), s.data(), s.size());
    size_ += s.size();
  }
  void Append(char c) {
    *Reserve(1) = c;
    ++size_;
  }

  std::string_view View() const { return {data_.get(), size_}; }
  void Clear() { size_ = 0; }

 private:
  void Grow(size_t needed) {
    size_t capacity = capacity_ < 4096 ? 4096 : capacity_ * 2;
    while (capacity < needed) capacity *= 2;
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace table
