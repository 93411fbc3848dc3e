#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "atomic_file_target.h"
#include "messages.h"

namespace table {
namespace {

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

FileResult Fail(const std::string& path, int error) {
  return FileResult::Failed(
      FileError(messages::kCannotWrite, path,
                error == ENOMEM ? messages::kOutOfMemory : std::strerror(error)));
}

// The caller's write, with memory running out on the way a failed write (ENOMEM).
bool WriteContent(const std::function<bool(int fd)>& write, int fd) {
  try {
    return write(fd);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return false;
  }
}

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

void SyncFolder(const std::string& folder) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// Replaces the trailing XXXXXX of `name` with random letters.
void Randomise(std::string& name) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random(std::random_device{}());
  for (size_t i = name.size() - 6; i < name.size(); ++i)
    name[i] = kLetters[random() % (sizeof(kLetters) - 1)];
}

struct Place {
  std::string folder;  // "" or ending in "/"
  std::string base;
};

Place PlaceOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string FolderOrDot(const Place& place) { return place.folder.empty() ? "." : place.folder; }

enum class Kept { Yes, No, Error };

// Gives the new file the old one's owner, group, mode and extended attributes. No when one of
// them cannot be set by this user; Error (errno set) when something else fails.
Kept KeepAttributes(int fd, const SaveTarget& old) {
  struct stat now;
  if (fstat(fd, &now) != 0) return Kept::Error;
  if ((now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid) &&
      fchown(fd, old.st.st_uid, old.st.st_gid) != 0) {
    return Kept::No;
  }
  // After fchown, which clears the set-user and set-group bits.
  if (fchmod(fd, old.st.st_mode & 07777) != 0) return Kept::Error;

  const ssize_t size = llistxattr(old.path.c_str(), nullptr, 0);
  if (size <= 0) return Kept::Yes;  // none, or a file system without them
  std::vector<char> names(static_cast<size_t>(size));
  const ssize_t got = llistxattr(old.path.c_str(), names.data(), names.size());
  if (got < 0) return Kept::No;  // they changed meanwhile: write in place rather than lose them
  std::vector<char> value;
  for (size_t at = 0; at < static_cast<size_t>(got); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    // Security labels are the system's to give; a new file gets its own.
    if (std::strncmp(name, "security.", 9) == 0) continue;
    const ssize_t length = lgetxattr(old.path.c_str(), name, nullptr, 0);
    if (length < 0) return Kept::No;
    value.resize(static_cast<size_t>(length));
    const ssize_t read = lgetxattr(old.path.c_str(), name, value.data(), value.size());
    if (read < 0 || fsetxattr(fd, name, value.data(), static_cast<size_t>(read), 0) != 0)
      return Kept::No;
  }
  return Kept::Yes;
}

// Copies all of `from` into `to` from the start of both, leaving `to` as long as `from`.
bool CopyContent(int from, int to) {
  if (lseek(from, 0, SEEK_SET) != 0 || lseek(to, 0, SEEK_SET) != 0 || ftruncate(to, 0) != 0)
    return false;
  for (;;) {
    const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;
  }
  std::vector<char> buffer(size_t{1} << 20);
  for (;;) {
    const ssize_t n = read(from, buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(to, std::string_view(buffer.data(), static_cast<size_t>(n)))) return false;
  }
}

// Opens the existing file itself, refusing anything that took its place since it was checked.
int OpenSame(const SaveTarget& target, int flags) {
  const int fd = open(target.path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != target.st.st_dev ||
      st.st_ino != target.st.st_ino) {
    close(fd);
    errno = EAGAIN;
    return -1;
  }
  return fd;
}

// Writes the file in place, which keeps everything the file system holds for it (owner,
// links, attributes). A copy beside it, flushed before the file is touched, stands in for the
// atomic rename: it is copied back when the write fails, and stays when even that fails.
FileResult WriteInPlace(const std::string& path, const SaveTarget& target,
                        const std::function<bool(int fd)>& write) {
  const Place place = PlaceOf(target.path);
  const int source = OpenSame(target, O_RDONLY);
  if (source < 0) return Fail(path, errno);
  std::string backup = place.folder + TemporaryName(place.base, "backup");
  const int copy = mkostemp(backup.data(), O_CLOEXEC);
  if (copy < 0) {
    const int error = errno;
    close(source);
    return Fail(path, error);
  }
  int error = 0;
  if (!CopyContent(source, copy) || fsync(copy) != 0) error = ErrnoOr(EIO);
  close(source);
  if (error != 0) {
    close(copy);
    unlink(backup.c_str());
    return Fail(path, error);
  }
  SyncFolder(FolderOrDot(place));

  const int fd = OpenSame(target, O_WRONLY);
  if (fd < 0) {
    error = errno;
    close(copy);
    unlink(backup.c_str());
    return Fail(path, error);
  }
  errno = 0;
  if (ftruncate(fd, 0) != 0 || !WriteContent(write, fd)) error = ErrnoOr(EIO);
  if (error == 0 && fsync(fd) != 0) error = errno;
  bool restored = true;
  if (error != 0) restored = CopyContent(copy, fd) && fsync(fd) == 0;
  if (close(fd) != 0 && error == 0) {
    // Too late to copy the old content back: what the file now holds is unknown.
    error = errno;
    restored = false;
  }
  close(copy);
  if (error != 0 && !restored) {
    return FileResult::Failed(FileError(messages::kCannotWrite, path,
                                        std::string(std::strerror(error)) + "; " +
                                            messages::kBackupKeptIn + " \"" + backup + "\""));
  }
  unlink(backup.c_str());
  SyncFolder(FolderOrDot(place));
  return error == 0 ? FileResult::Ok() : Fail(path, error);
}

// /proc/self/fd lets an unnamed file be given a name without privileges.
bool CanNameUnnamedFiles() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

// The new file while it is written: unnamed (name empty) or named.
struct Temporary {
  int fd = -1;
  std::string name;
};

Temporary OpenTemporary(const Place& place, TemporaryFile kind) {
  if (kind == TemporaryFile::Unnamed && CanNameUnnamedFiles()) {
    const int fd = open(FolderOrDot(place).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) return {fd, ""};
  }
  Temporary t{-1, place.folder + TemporaryName(place.base, "saving")};
  t.fd = mkostemp(t.name.data(), O_CLOEXEC);
  return t;
}

// Gives an unnamed file a temporary name beside its target; rename cannot take an unnamed file
// and linkat cannot replace a name, so the last step is a rename in either case.
bool NameTemporary(Temporary& t, const Place& place) {
  const std::string proc = "/proc/self/fd/" + std::to_string(t.fd);
  std::string name = place.folder + TemporaryName(place.base, "saving");
  for (int attempt = 0; attempt < 100; ++attempt) {
    Randomise(name);
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      t.name = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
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

FileResult ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write,
                       TemporaryFile temporary) {
  if (path.empty()) return Fail(path, ENOENT);
  SaveTarget target;
  if (FileResult checked = ResolveSaveTarget(path, target); !checked.ok) return checked;
  if (target.exists && target.st.st_nlink > 1) return WriteInPlace(path, target, write);

  const Place place = PlaceOf(target.path);
  Temporary t = OpenTemporary(place, temporary);
  if (t.fd < 0) return Fail(path, errno);
  const auto discard = [&] {
    close(t.fd);
    if (!t.name.empty()) unlink(t.name.c_str());
  };

  int error = 0;
  if (target.exists) {
    const Kept kept = KeepAttributes(t.fd, target);
    if (kept == Kept::No) {
      discard();
      return WriteInPlace(path, target, write);
    }
    if (kept == Kept::Error) error = errno;
  } else if (fchmod(t.fd, NewFileMode()) != 0) {
    error = errno;
  }
  errno = 0;
  if (error == 0 && !WriteContent(write, t.fd)) error = ErrnoOr(EIO);
  if (error == 0 && fsync(t.fd) != 0) error = errno;
  if (error == 0 && t.name.empty() && !NameTemporary(t, place)) error = ErrnoOr(EIO);
  if (close(t.fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(t.name.c_str(), target.path.c_str()) != 0) error = errno;
  if (error != 0) {
    if (!t.name.empty()) unlink(t.name.c_str());
    return Fail(path, error);
  }
  // Make the rename itself durable.
  SyncFolder(FolderOrDot(place));
  return FileResult::Ok();
}

}  // namespace table
