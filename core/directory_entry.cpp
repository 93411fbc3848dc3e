/*
 * Condenses stat results into plain values that can be kept and compared later to notice a changed
 * file.
 */
#include "directory_entry.h"

#include <sys/stat.h>

namespace table {

DirectoryEntry DirectoryEntryOf(const struct stat& st) {
  DirectoryEntry entry;
  entry.exists = true;
  entry.isDirectory = S_ISDIR(st.st_mode);
  // Widened before multiplying, so the product is computed in 64 bits.
  entry.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  entry.size = static_cast<int64_t>(st.st_size);
  entry.mode = st.st_mode;
  entry.device = static_cast<uint64_t>(st.st_dev);
  entry.inode = static_cast<uint64_t>(st.st_ino);
  entry.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return entry;
}

bool SameFileAsBefore(const DirectoryEntry& then, const DirectoryEntry& now) {
  // The mode is not compared, but changing permissions moves the change time and so still counts.
  // Two entries for absent files match.
  return then.exists == now.exists && then.device == now.device && then.inode == now.inode &&
         then.size == now.size && then.modifiedNs == now.modifiedNs &&
         then.changedNs == now.changedNs;
}

DirectoryEntry ReadDirectoryEntry(const std::string& path) {
  struct stat st;
  // Any stat failure, such as a denied folder, reads as absent.
  if (path.empty() || stat(path.c_str(), &st) != 0) return {};
  return DirectoryEntryOf(st);
}

bool IsExistingFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace table
