// Where an installed program finds its data, told apart from a build tree or a portable copy.

#include "core/program_folder.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using table::testing::TempFolder;

TEST(InstalledDataFolder, OnlyABinFolderWithTheProgramsShareFolderIsAnInstall) {
  TempFolder temp;
  ASSERT_TRUE(table::EnsureFolder(temp.File("bin")));
  ASSERT_TRUE(table::EnsureFolder(temp.File("share/zellom")));
  ASSERT_TRUE(table::EnsureFolder(temp.File("other")));
  const struct {
    std::string exeFolder;
    std::string program;
    std::string expected;
  } cases[] = {
      {temp.File("bin/"), "zellom", temp.File("bin/../share/zellom/")},
      {temp.File("bin"), "zellom", temp.File("bin/../share/zellom/")},
      {temp.File("bin/"), "plankwright", ""},  // no data of its own there
      {temp.File("other/"), "zellom", ""},     // a build tree's or a portable copy's folder
      {"/", "zellom", ""},
      {"", "zellom", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table::InstalledDataFolder(c.exeFolder, c.program), c.expected)
        << c.exeFolder << " " << c.program;
  }
}

}  // namespace
