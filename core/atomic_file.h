#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "file_result.h"

namespace table {

// Writes a block of bytes to an open descriptor; false with errno set on failure.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// Replaces the file at `path` without ever leaving it half written: `write` fills a new
// temporary file in the same folder, which is flushed to disk and renamed over `path`. The
// new file keeps the old one's permissions (a new file gets the usual ones), and a
// symbolic link is written through, not replaced. When anything fails the old file is as it
// was, the temporary file is gone and the error names `path`.
//
// `write` gets the descriptor and returns false with errno set when a write fails.
[[nodiscard]] FileResult ReplaceFile(const std::string& path, const std::function<bool(int fd)>& write);

}  // namespace table
