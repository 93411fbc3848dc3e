#include "journal_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace table {

JournalLock::Taken JournalLock::Take(const std::string& journalPath) {
  const std::string path = journalPath + ".lock";
  if (fd_ >= 0 && path == path_) return Taken::Yes;
  Release();
  // The holder removes the file as it lets go: a lock taken on a file that was removed
  // meanwhile holds nothing, and the next try makes a new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Taken::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? Taken::HeldElsewhere : Taken::Failed;
    }
    struct stat held;
    struct stat named;
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      path_ = path;
      return Taken::Yes;
    }
    ::close(fd);
  }
  return Taken::Failed;
}

void JournalLock::Release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace table
