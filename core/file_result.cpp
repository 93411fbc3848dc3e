/*
 * Turns a failed file operation into the text shown to the user, and a stat mode into the reason
 * an entry is refused.
 */
#include "file_result.h"

#include <sys/stat.h>

#include "messages.h"

namespace table {

std::string FileError(const char* what, const std::string& path, const std::string& reason) {
  return std::string(what) + " \"" + path + "\": " + reason;
}

std::string ReadOnlyError(const std::string& path) {
  return "\"" + path + "\" " + messages::kIsReadOnly;
}

const char* NotAFileReason(mode_t mode) {
  // A std::string cannot be built from this null, so regular files are ruled out before the result
  // goes to FileError.
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return messages::kIsDirectory;
  if (S_ISCHR(mode)) return messages::kIsCharacterDevice;
  if (S_ISBLK(mode)) return messages::kIsBlockDevice;
  if (S_ISFIFO(mode)) return messages::kIsNamedPipe;
  if (S_ISSOCK(mode)) return messages::kIsSocket;
  return messages::kIsNotAFile;
}

}  // namespace table
