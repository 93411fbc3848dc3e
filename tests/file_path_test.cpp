/*
 * Checks the text split of a path into folder, name and parent against fixed strings, then the
 * absolute folder, whose last expected value is the process's working directory.
 */
#include "core/file_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace table {
namespace {

TEST(FilePath, SplitsAtTheLastSlashOnly) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* parent;
  };
  // Folder plus name always gives the path back; parent is the folder without its final slash,
  // except that "/" stays, so "/a/b/" has parent "/a/b", not "/a".
  const Case cases[] = {
      {"a/b/c.csv", "a/b/", "c.csv", "a/b"},
      {"c.csv", "", "c.csv", ""},
      {"/c.csv", "/", "c.csv", "/"},
      {"/a/b/", "/a/b/", "", "/a/b"},
      {"", "", "", ""},
      // A backslash is part of a name here.
      {"a\\b/c\\d.csv", "a\\b/", "c\\d.csv", "a\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(NameOf(c.path), c.name);
    EXPECT_EQ(ParentOf(c.path), c.parent);
  }
}

TEST(FilePath, TheAbsoluteFolderIsCleaned) {
  EXPECT_EQ(AbsoluteFolderOf(""), "");
  EXPECT_EQ(AbsoluteFolderOf("/a/./b/../c.csv"), "/a");
  char here[4096];
  // A failed getcwd must end the test here, before the buffer is read as a string.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(AbsoluteFolderOf("c.csv"), std::string(here));
}

}  // namespace
}  // namespace table
