/*
 * Turns program arguments into one action with at most one file, and answers the actions that need
 * no window. Arguments are read left to right, and the first help, version or error decides the
 * result, so later ones are not looked at.
 */
#include "command_line.h"

#include <cstdio>
#include <filesystem>

namespace table {

CommandLine ReadCommandLine(const std::vector<std::string>& args,
                            const std::string& currentFolder) {
  CommandLine line;
  const auto refuse = [&](std::string error) {
    line.action = CommandLine::Action::Refuse;
    // `error` is built before the file is cleared, and a refused line carries no file.
    line.error = std::move(error);
    line.file.clear();
    return line;
  };
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      return CommandLine{CommandLine::Action::ShowHelp, {}, {}};
    } else if (!optionsEnded && arg == "--version") {
      return CommandLine{CommandLine::Action::ShowVersion, {}, {}};
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to count as an option and is taken as a file name.
      return refuse("unknown option " + arg);
    } else if (!line.file.empty()) {
      return refuse("only one file can be opened: " + arg);
    } else if (!arg.empty()) {
      // An absolute argument replaces the folder when joined. Dots are resolved in the text alone,
      // without the disk: "/home/a" and "../b.csv" give "/home/b.csv".
      line.file = (std::filesystem::path(currentFolder) / arg).lexically_normal().string();
    }
  }
  return line;
}

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string("/") : folder.string();
}

std::string UsageText(std::string_view program) {
  std::string text = "usage: ";
  text.append(program);
  text +=
      " [FILE]\n"
      "Opens FILE (.csv, .psv or .tsv), or the file that was open last.\n"
      "  --help     show this text\n"
      "  --version  show the program's version\n";
  return text;
}

bool AnswerWithoutWindow(const CommandLine& line, std::string_view program,
                         std::string_view versionLine) {
  if (line.action == CommandLine::Action::ShowHelp) {
    std::fputs(UsageText(program).c_str(), stdout);
    return true;
  }
  if (line.action == CommandLine::Action::ShowVersion) {
    // The length is passed along because a string_view need not end in a null character.
    std::printf("%.*s\n", static_cast<int>(versionLine.size()), versionLine.data());
    return true;
  }
  return false;
}

}  // namespace table
