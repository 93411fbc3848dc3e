/*
 * Runs argument lists through the command line reader with /home/u as the working folder,
 * comparing the action and the resolved file, and requiring an error text exactly when the
 * arguments are refused.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

namespace table {
namespace {

TEST(ReadCommandLine, FileHelpVersionAndRefusals) {
  using enum CommandLine::Action;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    CommandLine::Action action;
    std::string file;
  };
  // A relative name is joined to the folder, then normalised: /home/u/../x/./t.csv becomes
  // /home/x/t.csv. After a bare -- even --help is taken as a file name.
  const Case cases[] = {
      {"nothing", {}, Run, ""},
      {"relative file", {"t.csv"}, Run, "/home/u/t.csv"},
      {"relative with dots", {"../x/./t.csv"}, Run, "/home/x/t.csv"},
      {"absolute file", {"/data/t.tsv"}, Run, "/data/t.tsv"},
      {"a file that starts with a dash", {"--", "-t.csv"}, Run, "/home/u/-t.csv"},
      {"a lone dash is a name", {"-"}, Run, "/home/u/-"},
      {"help", {"--help"}, ShowHelp, ""},
      {"short help after a file", {"t.csv", "-h"}, ShowHelp, ""},
      {"version", {"--version"}, ShowVersion, ""},
      {"unknown option", {"--frobnicate"}, Refuse, ""},
      {"two files", {"a.csv", "b.csv"}, Refuse, ""},
      {"help after --- is a file", {"--", "--help"}, Run, "/home/u/--help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = ReadCommandLine(c.args, "/home/u");
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.error.empty(), c.action != Refuse) << line.error;
  }
  EXPECT_EQ(ReadCommandLine({"--bad"}, "/").error, "unknown option --bad");
  // A backward search from position 0 can match only at the start, making this a prefix test.
  EXPECT_EQ(UsageText("zellom").rfind("usage: zellom [FILE]\n", 0), 0u);
}

}  // namespace
}  // namespace table
