#include "plankwright/rules/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/directory_entry.h"
#include "core/file_path.h"
#include "core/messages.h"
#include "core/program_folder.h"

namespace plankwright {
namespace {

// Missing, or an empty regular file: taking it loses nothing.
bool IsFree(const std::string& path) {
  const table::DirectoryEntry entry = table::ReadDirectoryEntry(path);
  if (!entry.exists) {
    // A dangling link names a file elsewhere; creating through it is not ours to do.
    struct stat st;
    return lstat(path.c_str(), &st) != 0;
  }
  return S_ISREG(entry.mode) && entry.size == 0;
}

constexpr int kMostDefaultNames = 10000;

}  // namespace

std::string NewFileExtension(const std::string& currentFile) {
  if (table::IsExistingFile(currentFile) && currentFile.size() >= 4) {
    const std::string last = currentFile.substr(currentFile.size() - 4);
    if (last[0] == '.' && last.find('/') == std::string::npos) return last;
  }
  return ".csv";
}

std::string FreeNewFileName(const std::string& folder, const std::string& extension) {
  const std::string stem = folder + "files/default";
  if (IsFree(stem + extension)) return stem + extension;
  for (int n = 2; n <= kMostDefaultNames; ++n) {
    const std::string name = stem + "-" + std::to_string(n) + extension;
    if (IsFree(name)) return name;
  }
  return {};
}

table::FileResult CreateEmptyFile(const std::string& path) {
  const std::string folder = table::ParentOf(path);
  if (!table::EnsureFolder(folder)) {
    // Something that is not a folder may stand in its place.
    const int error = table::ReadDirectoryEntry(folder).exists ? ENOTDIR : errno;
    return table::FileResult::Failed(
        table::FileError(table::messages::kCannotWrite, folder, std::strerror(error)));
  }
  // O_EXCL: a file that appeared since it was found free is not emptied.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST && IsFree(path) && table::IsExistingFile(path)) return {};
    return table::FileResult::Failed(
        table::FileError(table::messages::kCannotWrite, path, std::strerror(error)));
  }
  close(fd);
  return {};
}

}  // namespace plankwright
