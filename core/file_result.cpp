#include "file_result.h"

#include "messages.h"

namespace table {

std::string FileError(const char* what, const std::string& path, const std::string& reason) {
  return std::string(what) + " \"" + path + "\": " + reason;
}

std::string ReadOnlyError(const std::string& path) {
  return "\"" + path + "\" " + messages::kIsReadOnly;
}

}  // namespace table
