// Where an installed program finds its data, told apart from a build tree or a portable copy.

#include "core/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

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

// Sets an environment variable for the scope, or unsets it for nullopt.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StateAndUserDataFolders, FollowTheBaseDirectoryVariablesElseTheHome) {
  const ScopedEnv home("HOME", "/home/u");
  const struct {
    std::optional<std::string> value;
    std::string state;
    std::string data;
  } cases[] = {
      {"/x/base", "/x/base/zellom/", "/x/base/zellom/"},
      {"/x/base/", "/x/base/zellom/", "/x/base/zellom/"},
      // Not absolute: passed over, as the base directory rules say.
      {"relative", "/home/u/.local/state/zellom/", "/home/u/.local/share/zellom/"},
      {"", "/home/u/.local/state/zellom/", "/home/u/.local/share/zellom/"},
      {std::nullopt, "/home/u/.local/state/zellom/", "/home/u/.local/share/zellom/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    const ScopedEnv state("XDG_STATE_HOME", c.value);
    const ScopedEnv data("XDG_DATA_HOME", c.value);
    EXPECT_EQ(table::StateFolder("zellom"), c.state);
    EXPECT_EQ(table::UserDataFolder("zellom"), c.data);
  }
}

// The tests run from the build tree, whose folder is writable: journals and new files stay
// beside the settings, and there is no earlier place to move journals from.
TEST(DefaultProgramPaths, ABuildTreeKeepsJournalsAndNewFilesBesideTheSettings) {
  const table::ProgramPaths paths = table::DefaultProgramPaths("zellom", "");
  EXPECT_EQ(paths.programFolder, table::ExecutableFolder());
  EXPECT_EQ(paths.JournalFolder(), paths.programFolder + "recovery/");
  EXPECT_EQ(paths.oldJournalFolder, "");
  EXPECT_EQ(paths.NewFileFolder(), paths.programFolder);
}

}  // namespace
