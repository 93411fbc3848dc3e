#include "atomic_file_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "messages.h"

namespace table {
namespace {

// As many links as the kernel follows before it gives ELOOP.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A file nobody has write permission for counts as read-only even for root, whom the
// permission bits do not stop: its owner has plainly marked it so, and a save that quietly
// replaced it would undo that.
bool IsReadOnly(const std::string& path, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return true;
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EPERM || errno == EROFS;
}

// The kernel's rule for links in shared folders (protected_symlinks), kept here too where
// the kernel does not see it (the links are read and followed one by one, and a dangling one
// is only followed by the file made at its end): in a sticky folder that every user may write
// to, a link is followed only when it is the user's own or the folder owner's.
bool MayFollow(const std::string& link, const struct stat& linkStat) {
  if (linkStat.st_uid == geteuid()) return true;
  const std::string folder = FolderOf(link);
  struct stat st;
  if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
  const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
  return !shared || linkStat.st_uid == st.st_uid;
}

}  // namespace

FileResult ResolveSaveTarget(const std::string& path, SaveTarget& target) {
  const auto fail = [&](const char* reason) {
    return FileResult::Failed(FileError(messages::kCannotWrite, path, reason));
  };
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0) {
      if (errno == ELOOP) return fail(messages::kLinkLoop);
      if (errno != ENOENT) return fail(std::strerror(errno));
      // A new name, perhaps the one a dangling link points at; a missing folder shows when
      // the temporary file cannot be made there.
      target = {current, false, {}};
      return FileResult::Ok();
    }
    if (!S_ISLNK(st.st_mode)) {
      if (const char* reason = NotAFileReason(st.st_mode)) return fail(reason);
      if (IsReadOnly(current, st)) return FileResult::Failed(ReadOnlyError(path));
      target = {current, true, st};
      return FileResult::Ok();
    }
    if (links == kMaxLinks) return fail(messages::kLinkLoop);
    if (!MayFollow(current, st))
      return FileResult::Failed("\"" + path + "\" " + messages::kLinkOfAnotherUser);
    std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(current.c_str(), text.data(), text.size());
    if (n <= 0) return fail(std::strerror(n < 0 ? errno : ENOENT));
    if (static_cast<size_t>(n) >= text.size()) return fail(std::strerror(ENAMETOOLONG));
    const std::string next(text.data(), static_cast<size_t>(n));
    current = next.front() == '/' ? next : FolderOf(current) + next;
  }
}

std::string TemporaryName(std::string_view base, std::string_view tag) {
  const size_t fixed = 1 + 1 + tag.size() + 7;  // ".", ".", tag, "-XXXXXX"
  size_t keep = base.size();
  if (fixed + keep > NAME_MAX) {
    keep = NAME_MAX > fixed ? NAME_MAX - fixed : 0;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  }
  std::string name = ".";
  name.append(base.substr(0, keep));
  name += '.';
  name.append(tag);
  name += "-XXXXXX";
  return name;
}

}  // namespace table
