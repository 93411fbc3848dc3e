#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "file_result.h"

namespace table {

// Writes a block of bytes to an open descriptor; false with errno set on failure.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// How ReplaceFile holds the new file before it takes the old one's place.
enum class TemporaryFile {
  // Without a name (O_TMPFILE), so a save that is killed leaves nothing behind; a file system
  // without it gets a named one instead.
  Unnamed,
  // Always as ".NAME.saving-XXXXXX" in the same folder.
  Named,
};

// Replaces the file at `path` without ever leaving it half written: `write` fills a new
// temporary file in the same folder, which is flushed to disk and renamed over `path`, so the
// name always holds the old or the new file. The new file keeps the old one's owner, group,
// permissions and extended attributes, and a symbolic link is written through (a dangling one
// gets its target made). Where a new file could not keep them (another owner that cannot be
// given back, or a file with several hard links) the file is written in place instead, after a
// complete copy of it is on disk beside it; a failure copies the old content back.
//
// Only a regular file or a new name is written: a link loop, a folder, a device, a named pipe
// or a socket is an error naming `path` and what it is, and a file the user may not write gives
// ReadOnlyError (so does a file without any write permission, even for root). When anything
// fails the old file is as it was, no temporary file is left and the error names `path`.
//
// `write` gets the descriptor and returns false with errno set when a write fails; a
// std::bad_alloc it throws is a failed save whose reason is "not enough memory".
[[nodiscard]] FileResult ReplaceFile(const std::string& path,
                                     const std::function<bool(int fd)>& write,
                                     TemporaryFile temporary = TemporaryFile::Unnamed);

}  // namespace table
