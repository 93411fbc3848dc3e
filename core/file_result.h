#pragma once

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

}  // namespace table
