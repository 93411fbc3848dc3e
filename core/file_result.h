#pragma once

#include <sys/types.h>

#include <string>

namespace table {

// The outcome of a file operation: ok, or the reason it failed, naming the file, ready to
// be shown to the user.
struct FileResult {
  bool ok = true;
  std::string error;

  static FileResult Ok() { return {}; }
  static FileResult Failed(std::string error) { return {false, std::move(error)}; }
};

// "<what> "<path>": <reason>", the one shape of every file error message.
std::string FileError(const char* what, const std::string& path, const std::string& reason);

// "\"<path>\" is read-only": a save refused because the user may not write the file.
std::string ReadOnlyError(const std::string& path);

// Why a file operation refuses an entry of this stat(2) type, or nullptr for a regular file.
const char* NotAFileReason(mode_t mode);

}  // namespace table
