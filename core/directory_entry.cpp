/*
 * Reads file metadata with stat, which follows symbolic links, into a comparable entry.
 */
#include "directory_entry.h"

#include <sys/stat.h>

namespace table {

DirectoryEntry DirectoryEntryOf(const struct stat& st) {
  DirectoryEntry entry;
  entry.exists = true;
  entry.isDirectory = S_ISDIR(st.st_mode);
  entry.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  entry.size = static_cast<int64_t>(st.st_size);
  entry.mode = st.st_mode;
  return entry;
}

DirectoryEntry ReadDirectoryEntry(const std::string& path) {
  struct stat st;
  // An empty path or any failure of stat, not just a missing file, gives the default entry with
  // `exists` false.
  if (path.empty() || stat(path.c_str(), &st) != 0) return {};
  return DirectoryEntryOf(st);
}

bool IsExistingFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace table
