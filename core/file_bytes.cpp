#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "messages.h"
#include "parallel.h"

namespace table {

namespace {

// Reads after the first, when the file keeps changing under the reader.
constexpr int kRereads = 3;

std::function<void()> readHookForTesting;
std::function<void()> beforeReadHookForTesting;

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

FileResult NotAFile(const std::string& path, mode_t mode) {
  const char* reason = S_ISFIFO(mode) ? messages::kIsNamedPipeToOpen : NotAFileReason(mode);
  return FileResult::Failed(FileError(messages::kCannotOpen, path, reason));
}

FileResult OutOfMemory(const std::string& path, uint64_t needed, FileReadDetails* details) {
  if (details != nullptr) {
    details->outOfMemory = true;
    details->neededBytes = needed;
  }
  return FileResult::Failed(FileError(messages::kCannotRead, path, messages::kOutOfMemory));
}

// Reads `length` bytes at `offset` in steps that it reports to `watch`. Returns what
// ReadRange returns; a stop leaves the rest unread and sets `stopped`.
ssize_t ReadWatched(int fd, char* to, size_t length, off_t offset, WorkWatch& watch,
                    std::atomic<bool>& stopped) {
  constexpr size_t kStep = size_t{8} << 20;
  size_t done = 0;
  while (done < length) {
    if (!watch.GoOn()) {
      stopped = true;
      break;
    }
    const size_t step = std::min(kStep, length - done);
    const ssize_t n = ReadRange(fd, to + done, step, offset + static_cast<off_t>(done));
    if (n < 0) return -1;
    done += static_cast<size_t>(n);
    (void)watch.Advance(static_cast<uint64_t>(n));
    if (static_cast<size_t>(n) < step) break;
  }
  return static_cast<ssize_t>(done);
}

// Reads `size` bytes from the start of fd into `buffer` on several threads. Returns 0 and
// sets `complete` when every byte came, or an errno value.
int ReadAll(int fd, ByteBuffer& buffer, size_t size, bool& complete, WorkWatch* watch,
            bool& stopped) {
  // Page faults and copying dominate a read from the page cache; spreading them over
  // threads is what makes a large read fast. Filled with small pages (ByteBuffer), a file of
  // a hundred MB already reads faster on a dozen threads than on a few.
  constexpr size_t kPiece = size_t{8} << 20;
  const int threads = ThreadsFor(size, kPiece);
  const size_t pieceSize = size / static_cast<size_t>(threads) + 1;
  std::atomic<int> error{0};
  std::atomic<bool> shortRead{false};
  std::atomic<bool> stop{false};
  RunParallel(threads, [&](int i) {
    const size_t begin = std::min(size, pieceSize * static_cast<size_t>(i));
    const size_t end = std::min(size, begin + pieceSize);
    const ssize_t n = watch == nullptr ? ReadRange(fd, buffer.data() + begin, end - begin,
                                                   static_cast<off_t>(begin))
                                       : ReadWatched(fd, buffer.data() + begin, end - begin,
                                                     static_cast<off_t>(begin), *watch, stop);
    if (n < 0) {
      error = errno;
    } else if (static_cast<size_t>(n) < end - begin) {
      shortRead = true;
    }
  });
  stopped = stop;
  complete = !shortRead && !stopped;
  return error;
}

// Opens the regular file at `path` for reading into `fd`, with its stat record in `st`.
FileResult OpenRegularFile(const std::string& path, std::unique_ptr<Descriptor>& fd,
                           struct stat& st) {
  // The kind of file is checked before it is opened: opening a named pipe for reading
  // waits for a writer, and a socket cannot be opened at all.
  if (stat(path.c_str(), &st) != 0) {
    return FileResult::Failed(FileError(messages::kCannotOpen, path, std::strerror(errno)));
  }
  if (!S_ISREG(st.st_mode)) return NotAFile(path, st.st_mode);
  // Non-blocking in case it was swapped for a pipe since: the check after the open sees it.
  fd = std::make_unique<Descriptor>(
      open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd->get() < 0)
    return FileResult::Failed(FileError(messages::kCannotOpen, path, std::strerror(errno)));
  if (fstat(fd->get(), &st) != 0) {
    return FileResult::Failed(FileError(messages::kCannotRead, path, std::strerror(errno)));
  }
  if (!S_ISREG(st.st_mode)) return NotAFile(path, st.st_mode);
  return {};
}

}  // namespace

FileResult CheckReadableFile(const std::string& path) {
  std::unique_ptr<Descriptor> fd;
  struct stat st;
  return OpenRegularFile(path, fd, st);
}

FileResult ReadFileBytes(const std::string& path, ByteBuffer& bytes, FileReadDetails* details,
                         WorkWatch* watch) {
  std::unique_ptr<Descriptor> descriptor;
  struct stat st;
  if (FileResult opened = OpenRegularFile(path, descriptor, st); !opened.ok) return opened;
  const Descriptor& fd = *descriptor;

  for (int read = 0; read <= kRereads; ++read) {
    const size_t size = static_cast<size_t>(st.st_size);
    if (size > MemoryForTables()) return OutOfMemory(path, size, details);
    ByteBuffer buffer(size);
    if (!buffer.Valid()) return OutOfMemory(path, size, details);
    bool complete = false;
    bool stopped = false;
    if (beforeReadHookForTesting) beforeReadHookForTesting();
    const int error = ReadAll(fd.get(), buffer, size, complete, watch, stopped);
    if (stopped) {
      if (details != nullptr) details->stopped = true;
      return FileResult::Failed(FileError(messages::kCannotRead, path, messages::kStopped));
    }
    if (error != 0) {
      return FileResult::Failed(FileError(messages::kCannotRead, path, std::strerror(error)));
    }
    if (readHookForTesting) readHookForTesting();
    struct stat after;
    if (fstat(fd.get(), &after) != 0) {
      return FileResult::Failed(FileError(messages::kCannotRead, path, std::strerror(errno)));
    }
    const bool same = complete && after.st_size == st.st_size &&
                      after.st_mtim.tv_sec == st.st_mtim.tv_sec &&
                      after.st_mtim.tv_nsec == st.st_mtim.tv_nsec;
    if (same) {
      bytes = std::move(buffer);
      if (details != nullptr) details->stamp = DirectoryEntryOf(after);
      return FileResult::Ok();
    }
    st = after;
  }
  return FileResult::Failed(path + " " + messages::kChangedWhileRead);
}

void SetReadHookForTesting(std::function<void()> hook) { readHookForTesting = std::move(hook); }

void SetBeforeReadHookForTesting(std::function<void()> hook) {
  beforeReadHookForTesting = std::move(hook);
}

}  // namespace table
