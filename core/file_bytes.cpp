#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "messages.h"
#include "parallel.h"

namespace table {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads [offset, offset + length) with as many pread calls as it takes. Returns the number
// of bytes read (less at end of file), or -1 with errno set.
ssize_t ReadRange(int fd, char* to, size_t length, off_t offset) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = pread(fd, to + done, length - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

FileResult ReadFileBytes(const std::string& path, ByteBuffer& bytes) {
  Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return FileResult::Failed(FileError(messages::kCannotOpen, path, std::strerror(errno)));
  struct stat st;
  if (fstat(fd.get(), &st) != 0) {
    return FileResult::Failed(FileError(messages::kCannotRead, path, std::strerror(errno)));
  }
  if (S_ISDIR(st.st_mode)) return FileResult::Failed(FileError(messages::kCannotOpen, path, messages::kIsDirectory));
  if (!S_ISREG(st.st_mode)) {
    return FileResult::Failed(FileError(messages::kCannotOpen, path, "not a regular file"));
  }
  const size_t size = static_cast<size_t>(st.st_size);
  ByteBuffer buffer(size);
  if (!buffer.Valid()) return FileResult::Failed(FileError(messages::kCannotRead, path, messages::kOutOfMemory));

  // Page faults and copying dominate a read from the page cache; spreading them over
  // threads is what makes a large read fast.
  constexpr size_t kPiece = size_t{32} << 20;
  const int threads = ThreadsFor(size, kPiece);
  const size_t pieceSize = size / static_cast<size_t>(threads) + 1;
  std::atomic<int> error{0};
  std::atomic<size_t> shortAt{size};
  RunParallel(threads, [&](int i) {
    const size_t begin = std::min(size, pieceSize * static_cast<size_t>(i));
    const size_t end = std::min(size, begin + pieceSize);
    const ssize_t n = ReadRange(fd.get(), buffer.data() + begin, end - begin, static_cast<off_t>(begin));
    if (n < 0) {
      error = errno;
    } else if (static_cast<size_t>(n) < end - begin) {
      // The file shrank while it was read: keep what was there.
      size_t expected = shortAt.load();
      const size_t at = begin + static_cast<size_t>(n);
      while (at < expected && !shortAt.compare_exchange_weak(expected, at)) {
      }
    }
  });
  if (error != 0) return FileResult::Failed(FileError(messages::kCannotRead, path, std::strerror(error)));
  if (shortAt < size && !buffer.Resize(shortAt)) {
    return FileResult::Failed(FileError(messages::kCannotRead, path, messages::kOutOfMemory));
  }
  bytes = std::move(buffer);
  return FileResult::Ok();
}

}  // namespace table
