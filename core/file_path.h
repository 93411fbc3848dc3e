#pragma once

// The parts of a file's path, split at its last '/'. Only '/' separates: a name may hold any
// other byte, a backslash too.

#include <string>
#include <string_view>

namespace table {

struct PathParts {
  std::string folder;  // "" (the current folder) or ending in '/'
  std::string name;    // after the last '/'; "" for a path that ends in '/'
};

// "a/b/c.csv" gives {"a/b/", "c.csv"}, "c.csv" {"", "c.csv"}, "/c" {"/", "c"}.
PathParts SplitPath(std::string_view path);
// SplitPath's folder: "" or ending in '/'.
std::string FolderOf(std::string_view path);
// SplitPath's name.
std::string NameOf(std::string_view path);
// The folder as a name of its own, without the '/' that ends it ("/" stays "/"; "" when the
// path names no folder): what mkdir and stat take.
std::string ParentOf(std::string_view path);
// The absolute, cleaned folder that holds `path` (relative paths from the current folder),
// without the '/' that ends it; "" for an empty path. For a file dialog's starting folder.
std::string AbsoluteFolderOf(const std::string& path);

}  // namespace table
