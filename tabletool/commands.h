#pragma once

// The subcommands of tabletool. Each takes the arguments after its name and returns the
// process exit code.

#include <string>
#include <vector>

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

// Prints "tabletool: <message>" to stderr and returns 2.
int Usage(const std::string& message);

}  // namespace tabletool
