// tabletool: the table engine on the command line, for users, tests and benchmarks.

#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "core/process_signals.h"

namespace tabletool {

// Returning the exit code lets a command end with "return Usage(...)" as soon as it finds its
// arguments wrong.
int Usage(const std::string& message) {
  std::fprintf(stderr, "tabletool: %s\n", message.c_str());
  return 2;
}

}  // namespace tabletool

namespace {

// The adjacent literals join into one string, which main prints as it stands. Nothing ties it to
// the commands that main compares or to their own usage messages, so a new command or switch has
// to be added here by hand.
constexpr const char* kHelp =
    "usage: tabletool COMMAND ARGS\n"
    "  dump FILE [--delimiter CHAR]\n"
    "                       the table as JSON (each byte one code point U+0000-U+00FF)\n"
    "                       and the delimiter it was read with\n"
    "  resave IN OUT [--delimiter CHAR]\n"
    "                       load IN and save it as OUT, with OUT's delimiter when its\n"
    "                       ending is another than IN's\n"
    "  num TEXT...          the numeric value of each text\n"
    "  str VALUE...         the number-to-text form of each value\n"
    "  mask MASK VALUE...   each value under a number mask\n"
    "  generate ROWS OUT    a file of ROWS rows of 10 mixed columns\n"
    "  bench FILE           time loading, typing, sorting and saving FILE\n"
    "  classify FILE [--plankwright] [--delimiter CHAR]\n"
    "                       each column's type code, key width and blank flag\n"
    "  sort FILE ORDER [--plankwright] [--case-sensitive] [--delimiter CHAR]\n"
    "                       the row order for ORDER (column|direction|...), one row a line\n"
    "  --delimiter CHAR reads the file with CHAR (one character, or TAB) in place of the\n"
    "  delimiter found from the file and its ending\n"
    "  find FILE TEXT [--regex] [--whole-word] [--case-sensitive] [--count]\n"
    "       [--sort ORDER] [--delimiter CHAR] [--time]\n"
    "                       ROW COLUMN of the first cell that matches TEXT; exit 1 when\n"
    "                       none does. --regex: TEXT is a PCRE2 pattern; --whole-word:\n"
    "                       no letter, digit or _ beside a match; --count: the number of\n"
    "                       matching cells; --sort: sorted first, ORDER as for sort\n"
    "  filter FILE TEXT [--column N] [--regex] [--whole-word] [--case-sensitive]\n"
    "       [--delimiter CHAR] [--time]\n"
    "                       the number of rows a row filter on TEXT shows (in any\n"
    "                       column, or column N from 1); exit 1 when no row matches\n";

}  // namespace

// Picks the command by its exact name and passes its return value on as the exit code. What 1
// means depends on the command: for find and filter it is "nothing matches", while dump, resave,
// classify and sort return it when the file cannot be loaded.
int main(int argc, char** argv) {
  // Comes first, so that it is in force before a command writes a file.
  table::IgnoreFileSizeSignal();
  // argc is tested before argv[1] is read, since without arguments argv[1] is null. Help that was
  // asked for is a result, on stdout with exit 0; help for a missing command is an error, on
  // stderr with exit 2.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kHelp, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string command = argv[1];
  // Drops the program's name and the command's. With argc 2 both pointers are equal and the list
  // is empty, which each command checks for itself.
  const tabletool::Args args(argv + 2, argv + argc);
  if (command == "dump") return tabletool::Dump(args);
  if (command == "resave") return tabletool::Resave(args);
  if (command == "num") return tabletool::Num(args);
  if (command == "str") return tabletool::Str(args);
  if (command == "mask") return tabletool::Mask(args);
  if (command == "generate") return tabletool::Generate(args);
  if (command == "bench") return tabletool::Bench(args);
  if (command == "classify") return tabletool::Classify(args);
  if (command == "sort") return tabletool::Sort(args);
  if (command == "find") return tabletool::Find(args);
  if (command == "filter") return tabletool::Filter(args);
  // The help goes first, so that the message naming the unknown command is the last thing on the
  // screen.
  std::fputs(kHelp, stderr);
  return tabletool::Usage("unknown command " + command);
}
