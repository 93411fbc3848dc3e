#pragma once

#include <string>

#include "byte_buffer.h"
#include "file_result.h"

namespace table {

// Reads the whole regular file at `path` into private memory (never a mapping of the file).
// Large files are read by several threads at once. A folder, a device or a pipe is refused.
[[nodiscard]] FileResult ReadFileBytes(const std::string& path, ByteBuffer& bytes);

}  // namespace table
