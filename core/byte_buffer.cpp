#include "byte_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace table {
namespace {

// Below this a heap block is cheaper than a mapping of its own.
constexpr size_t kMapThreshold = size_t{1} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

ByteBuffer::ByteBuffer(size_t size) {
  const size_t total = size + kPadding;
  if (total < kMapThreshold) {
    data_ = static_cast<char*>(std::calloc(total, 1));
    if (data_ != nullptr) size_ = size;
    return;
  }
  const size_t length = RoundUp(total, kHugePage);
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
#ifdef MADV_HUGEPAGE
  madvise(p, length, MADV_HUGEPAGE);
#endif
  data_ = static_cast<char*>(p);
  size_ = size;
  mapped_ = length;
}

ByteBuffer::~ByteBuffer() { Release(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void ByteBuffer::Release() {
  if (data_ == nullptr) return;
  if (mapped_ != 0) {
    munmap(data_, mapped_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

bool ByteBuffer::Resize(size_t size) {
  if (size + kPadding <= mapped_) {
    // Shrinking inside a mapping: clear what is given up, so growing again sees zeros.
    if (size < size_) std::memset(data_ + size, 0, size_ - size);
    size_ = size;
    return true;
  }
  ByteBuffer bigger(size);
  if (!bigger.Valid()) return false;
  const size_t keep = size < size_ ? size : size_;
  if (keep != 0) std::memcpy(bigger.data_, data_, keep);
  *this = std::move(bigger);
  return true;
}

}  // namespace table
