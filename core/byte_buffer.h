#pragma once

#include <cstddef>
#include <cstdint>

namespace table {

// A large, zero-filled block of private memory for file contents and cell handles.
//
// Big blocks come straight from the kernel, so the zero fill is free, with transparent huge
// pages requested: filling a gigabyte costs a few hundred page faults instead of a quarter
// million. In a virtual machine whose kernel gives free huge-page-sized blocks back to the
// host they are asked for small pages instead, which fill several times faster there. The
// block is never a mapping of a file: the file may change on disk while it is open.
// Move-only.
class ByteBuffer {
 public:
  // Bytes of readable zeros kept after the last byte, so that vector scans may read a
  // whole block past the end.
  static constexpr size_t kPadding = 64;

  ByteBuffer() = default;
  // Allocates `size` bytes (plus padding), all zero. On failure the buffer is empty and
  // `Valid()` is false.
  explicit ByteBuffer(size_t size);
  ~ByteBuffer();
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // False only after an allocation that failed; an empty buffer that asked for nothing is
  // valid.
  [[nodiscard]] bool Valid() const { return !failed_; }
  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }

  // Grows or shrinks the buffer to `size` bytes keeping the first min(old, new) bytes;
  // new bytes are zero. Returns false (buffer unchanged) when memory runs out.
  [[nodiscard]] bool Resize(size_t size);

  // Makes the allocation after the next `successes` ones fail, once, so tests can reach
  // every out-of-memory path. A negative count turns it off.
  static void FailAllocationForTesting(int64_t successes);
  // True while a failure asked for above has not happened yet.
  static bool AllocationFailurePendingForTesting();
  // For a growth that does not go through a ByteBuffer (the edit arena): counts as one
  // allocation above and says whether it is the one to fail.
  static bool InjectedFailureForTesting();

 private:
  void Release();

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // bytes obtained from mmap, 0 for a heap block
  bool failed_ = false;
};

// The most memory a load may plan on now: what the machine and the process's control group
// have free (SystemMemoryFree), or what the process's address-space or data limit leaves
// beside what it holds, when that is less.
uint64_t MemoryForTables();

// Makes MemoryForTables() return `bytes` (0 restores the real figure).
void SetMemoryLimitForTesting(uint64_t bytes);

}  // namespace table
