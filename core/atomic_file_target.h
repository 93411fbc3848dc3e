#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "file_result.h"

namespace table {

// The file a save of a name really writes: symbolic links followed to their end.
struct SaveTarget {
  std::string path;  // the file itself; the name a dangling link points at when it is new
  bool exists = false;
  struct stat st {};  // of `path` when it exists
};

// Resolves `path` for a save and checks that it may be written: an existing regular file the
// user may write, or a new name. A link loop, a folder, a device, a named pipe or a socket is
// an error naming `path` and what it is; a file the user may not write gives ReadOnlyError.
[[nodiscard]] FileResult ResolveSaveTarget(const std::string& path, SaveTarget& target);

// ".<base>.<tag>-XXXXXX" for mkstemp, with `base` shortened (never inside a UTF-8 sequence) so
// the name stays within NAME_MAX bytes.
std::string TemporaryName(std::string_view base, std::string_view tag);

}  // namespace table
