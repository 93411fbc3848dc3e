#include "file_result.h"

namespace table {

std::string FileError(const char* what, const std::string& path, const std::string& reason) {
  return std::string(what) + " \"" + path + "\": " + reason;
}

}  // namespace table
