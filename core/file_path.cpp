/*
 * Cuts paths at their last '/' as plain text; only AbsoluteFolderOf also needs the current folder,
 * to complete a relative path.
 */
#include "file_path.h"

#include <filesystem>
#include <system_error>

namespace table {

PathParts SplitPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

std::string FolderOf(std::string_view path) { return SplitPath(path).folder; }

std::string NameOf(std::string_view path) { return SplitPath(path).name; }

std::string ParentOf(std::string_view path) {
  std::string folder = FolderOf(path);
  // A folder that isn't empty ends in '/', so "a/b/" becomes "a/b".
  if (folder.size() > 1) folder.pop_back();
  return folder;
}

std::string AbsoluteFolderOf(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  // Each ".." is resolved in the text, without following links: "/a/x/../c.csv" gives "/a".
  return absolute.lexically_normal().parent_path().string();
}

}  // namespace table
