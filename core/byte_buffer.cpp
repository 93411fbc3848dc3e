#include "byte_buffer.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "free_memory.h"

namespace table {
namespace {

// Below this a heap block is cheaper than a mapping of its own.
constexpr size_t kMapThreshold = size_t{1} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

// With a 2 MiB unit, 3 MiB becomes 4 MiB and 4 MiB stays as it is.
size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// Requests that still succeed before one fails; negative means no failure is armed.
std::atomic<int64_t> successesBeforeFailure{-1};
std::atomic<uint64_t> memoryLimitForTesting{0};

bool InjectedFailure() {
  int64_t left = successesBeforeFailure.load();
  while (left >= 0) {
    // Armed with 2, the count goes 2, 1, 0, -1: two calls pass, the third fails and later ones
    // pass again. A lost exchange reloads left, so concurrent callers each take their own step.
    if (successesBeforeFailure.compare_exchange_weak(left, left - 1)) return left == 0;
  }
  return false;
}

// Whether the kernel gives free blocks the size of a huge page back to a hypervisor (free
// page reporting, in a virtual machine with a balloon device). Such a block gets fresh memory
// from the host when it is touched again, which costs several times what zeroing it does,
// while the kernel keeps the smaller free pieces it does not report. There a huge page, taken
// from a reported block, makes a large allocation slower to fill, not faster. The reporting
// order reads as -1 until a device asks for reports.
bool FreeHugePagesGoToTheHost() {
  std::FILE* file = std::fopen("/sys/module/page_reporting/parameters/page_reporting_order", "r");
  if (file == nullptr) return false;
  unsigned long long order = ~0ull;
  const bool read = std::fscanf(file, "%llu", &order) == 1;
  std::fclose(file);
  const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return read && order < 64 && (pageSize << order) <= kHugePage;
}

void* MapZeros(size_t length) {
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
  static const bool smallPages = FreeHugePagesGoToTheHost();
  madvise(p, length, smallPages ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
#endif
  return p;
}

}  // namespace

ByteBuffer::ByteBuffer(size_t size) {
  // Set first so that each early return leaves the buffer marked as failed; only the last line
  // clears it.
  failed_ = true;
  if (InjectedFailure() || size > SIZE_MAX - kHugePage) return;
  const size_t total = size + kPadding;
  if (total < kMapThreshold) {
    data_ = static_cast<char*>(std::calloc(total, 1));
    if (data_ == nullptr) return;
  } else {
    const size_t length = RoundUp(total, kHugePage);
    data_ = static_cast<char*>(MapZeros(length));
    if (data_ == nullptr) return;
    mapped_ = length;
  }
  size_ = size;
  failed_ = false;
}

ByteBuffer::~ByteBuffer() { Release(); }

// The source ends up empty and not failed, so its destructor frees nothing.
ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)),
      failed_(std::exchange(other.failed_, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
    failed_ = std::exchange(other.failed_, false);
  }
  return *this;
}

void ByteBuffer::Release() {
  if (data_ != nullptr) {
    if (mapped_ != 0) {
      munmap(data_, mapped_);
    } else {
      std::free(data_);
    }
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
  failed_ = false;
}

bool ByteBuffer::Resize(size_t size) {
  // The mapping keeps its length when the buffer shrinks, so growing back within it needs no
  // system call and cannot fail.
  if (size + kPadding <= mapped_) {
    // Shrinking inside a mapping: clear what is given up, so growing again sees zeros.
    if (size < size_) std::memset(data_ + size, 0, size_ - size);
    size_ = size;
    return true;
  }
  if (mapped_ != 0 && size > size_ && size <= SIZE_MAX - kHugePage) {
    // A mapping grows by moving page tables, not bytes; the new pages are zero.
    if (InjectedFailure()) return false;
    const size_t length = RoundUp(size + kPadding, kHugePage);
    void* p = mremap(data_, mapped_, length, MREMAP_MAYMOVE);
    // A failed mremap leaves the old mapping in place, so the buffer keeps its content and size.
    if (p == MAP_FAILED) return false;
    data_ = static_cast<char*>(p);
    mapped_ = length;
    size_ = size;
    return true;
  }
  // Heap blocks are replaced even when shrinking. The old block is released only after the copy,
  // so a failure here loses nothing.
  ByteBuffer other(size);
  if (!other.Valid()) return false;
  const size_t keep = std::min(size, size_);
  // data_ may be null when there is nothing to keep, and memcpy must not be given a null pointer.
  if (keep != 0) std::memcpy(other.data_, data_, keep);
  *this = std::move(other);
  return true;
}

void ByteBuffer::FailAllocationForTesting(int64_t successes) { successesBeforeFailure = successes; }

bool ByteBuffer::InjectedFailureForTesting() { return InjectedFailure(); }

bool ByteBuffer::AllocationFailurePendingForTesting() { return successesBeforeFailure.load() >= 0; }

uint64_t MemoryForTables() {
  if (const uint64_t testing = memoryLimitForTesting.load(); testing != 0) return testing;
  uint64_t bytes = SystemMemoryFree();
  // The process's own limits count what it holds already: /proc/self/statm gives its
  // address space and its data in pages.
  uint64_t pages[6] = {};
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    for (uint64_t& p : pages) {
      // Fields that cannot be read stay 0, which counts as nothing used.
      if (std::fscanf(statm, "%" SCNu64, &p) != 1) break;
    }
    std::fclose(statm);
  }
  const auto pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const struct {
    int resource;
    uint64_t used;
  } limits[] = {{RLIMIT_AS, pages[0] * pageSize}, {RLIMIT_DATA, pages[5] * pageSize}};
  for (const auto& l : limits) {
    struct rlimit limit;
    if (getrlimit(l.resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      const uint64_t cap = limit.rlim_cur;
      // With a 4 GiB cap and 1 GiB used, at most 3 GiB is left. Usage above the cap gives 0
      // instead of wrapping around.
      bytes = std::min<uint64_t>(bytes, cap > l.used ? cap - l.used : 0);
    }
  }
  return bytes;
}

// Zero returns MemoryForTables to measuring the system.
void SetMemoryLimitForTesting(uint64_t bytes) { memoryLimitForTesting = bytes; }

}  // namespace table
