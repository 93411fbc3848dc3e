#pragma once

// The subcommands of tabletool. Each takes the arguments after its name and returns the
// process exit code.

#include <optional>
#include <string>
#include <vector>

#include "grid/rules/find_pattern.h"

namespace table {
struct Table;
}

namespace tabletool {

using Args = std::vector<std::string>;

int Dump(const Args& args);
int Resave(const Args& args);
int Num(const Args& args);
int Str(const Args& args);
int Mask(const Args& args);
int Generate(const Args& args);
int Bench(const Args& args);
int Classify(const Args& args);
int Sort(const Args& args);
int Find(const Args& args);
int Filter(const Args& args);

// Prints "tabletool: <message>" to stderr and returns 2.
int Usage(const std::string& message);

// Takes "--delimiter CHAR" out of `args` (CHAR one character, or "TAB"), so that the file is
// read with CHAR in place of the delimiter the reader detects. False when CHAR is missing or
// no single character; `args` is then unchanged.
[[nodiscard]] bool TakeDelimiterOption(Args& args, std::optional<char>& delimiter);

// Whether `arg` is one of the switches of a search ("--case-sensitive", "--regex",
// "--whole-word"), which it then sets in `options`.
bool TakeFindSwitch(const std::string& arg, table::FindOptions& options);

// Loads `path` into t with `delimiter` (detected when none); on failure prints why to stderr.
[[nodiscard]] bool LoadTable(const std::string& path, std::optional<char> delimiter,
                             table::Table& t);

}  // namespace tabletool
