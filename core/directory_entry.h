#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace table {

// What the file system says about a file: enough to notice that it changed on disk.
struct DirectoryEntry {
  bool exists = false;
  bool isDirectory = false;
  int64_t modifiedNs = 0;  // last modification, nanoseconds since the epoch
  int64_t size = 0;
  uint32_t mode = 0;  // permission and type bits as stat(2) gives them
  // The file itself and its last change of any kind (content, name, owner, time): another
  // file renamed into its place, or a rewrite whose time was set back, shows here.
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t changedNs = 0;

  bool operator==(const DirectoryEntry&) const = default;
};

// Whether `now` is the very file `then` described, as it was: the same file (device and
// inode), size, and times of modification and change to the nanosecond.
bool SameFileAsBefore(const DirectoryEntry& then, const DirectoryEntry& now);

// The entry that a stat(2) or fstat(2) of an existing file gave.
DirectoryEntry DirectoryEntryOf(const struct stat& st);

// The entry for `path`, following symbolic links; `exists` is false when there is none.
DirectoryEntry ReadDirectoryEntry(const std::string& path);

// True when `path` names an existing regular file (or a link to one).
bool IsExistingFile(const std::string& path);

}  // namespace table
