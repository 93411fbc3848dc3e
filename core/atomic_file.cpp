#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "messages.h"

namespace table {
namespace {

std::string ResolveLink(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(path.c_str(), resolved) != nullptr) {
    return resolved;
  }
  return path;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

FileResult Fail(const std::string& path, int error) {
  return FileResult::Failed(FileError(messages::kCannotWrite, path, std::strerror(error)));
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

FileResult ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write) {
  if (path.empty()) return Fail(path, ENOENT);
  const std::string target = ResolveLink(path);
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    return FileResult::Failed(FileError(messages::kCannotWrite, path, messages::kIsDirectory));
  }

  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(path, errno);

  int error = 0;
  if (exists) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner's group may be kept by an ordinary user; the mode still is.
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  } else if (fchmod(fd, NewFileMode()) != 0) {
    error = errno;
  }
  if (error == 0 && !write(fd)) error = errno != 0 ? errno : EIO;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return Fail(path, error);
  }
  // Make the rename itself durable.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return FileResult::Ok();
}

}  // namespace table
