#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "byte_buffer.h"
#include "directory_entry.h"
#include "file_result.h"
#include "work_watch.h"

namespace table {

// What a caller of ReadFileBytes may want beyond the bytes.
struct FileReadDetails {
  // The read failed for lack of memory, needing about `neededBytes`.
  bool outOfMemory = false;
  uint64_t neededBytes = 0;
  // The file as it was when its bytes were read.
  DirectoryEntry stamp;
  // The watch asked the read to stop; `bytes` were left as they were.
  bool stopped = false;
};

// Reads the whole regular file at `path` into private memory (never a mapping of the file).
// Large files are read by several threads at once. A folder, a device, a pipe or a socket
// is refused without being opened for reading (a pipe would block), naming what it is.
// A file that changes while it is read (its size or modification time moves, or it reads
// short) is read again, up to 3 times, and then refused as "<path> changed while it was
// being read". With a `watch`, the bytes read are reported to it as they come, and a stop
// it asks for fails the read (details->stopped).
[[nodiscard]] FileResult ReadFileBytes(const std::string& path, ByteBuffer& bytes,
                                       FileReadDetails* details = nullptr,
                                       WorkWatch* watch = nullptr);

// Whether `path` is a regular file that can be opened for reading, without reading it (and
// without opening a pipe): what ReadFileBytes would refuse it for, or Ok.
[[nodiscard]] FileResult CheckReadableFile(const std::string& path);

// Runs `hook` after each read of the bytes and before they are checked against the file,
// so tests can change the file at that moment. Null turns it off.
void SetReadHookForTesting(std::function<void()> hook);

// Runs `hook` after the file's size is taken and before its bytes are read, each time. Null
// turns it off.
void SetBeforeReadHookForTesting(std::function<void()> hook);

}  // namespace table
