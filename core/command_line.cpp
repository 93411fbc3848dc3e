#include "command_line.h"

#include <filesystem>

namespace table {

CommandLine ReadCommandLine(const std::vector<std::string>& args,
                            const std::string& currentFolder) {
  CommandLine line;
  const auto refuse = [&](std::string error) {
    line.action = CommandLine::Action::Refuse;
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
      return refuse("unknown option " + arg);
    } else if (!line.file.empty()) {
      return refuse("only one file can be opened: " + arg);
    } else if (!arg.empty()) {
      line.file = (std::filesystem::path(currentFolder) / arg).lexically_normal().string();
    }
  }
  return line;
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

}  // namespace table
