#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace table {

// What a program's command line asks for: `PROGRAM [FILE]`, `--help` or `--version`.
struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  // The file to open at start-up instead of the stored one: absolute, or empty for none.
  std::string file;
  // For Refuse: what was wrong, for the line before the usage.
  std::string error;
};

// Reads the arguments after the program's name. A relative FILE is taken from
// `currentFolder`; "--" ends the options, so a file may start with "-". An unknown option or
// a second file gives Refuse.
CommandLine ReadCommandLine(const std::vector<std::string>& args, const std::string& currentFolder);

// The working folder in the file system's bytes, whether or not they are valid UTF-8; "/" when
// it is gone.
std::string CurrentFolder();

// "usage: PROGRAM [FILE]" and what the options do, ending with a line break.
std::string UsageText(std::string_view program);

// --help and --version need no display: prints the usage or `versionLine` to standard
// output and returns true. False for any other action, with nothing printed.
bool AnswerWithoutWindow(const CommandLine& line, std::string_view program,
                         std::string_view versionLine);

}  // namespace table
