// num, str and mask: the number helpers on texts and values.

#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "core/numbers.h"

namespace tabletool {

// Runs the number helpers on each argument and prints one result a line; 17 significant digits are
// enough to restore a double exactly.
int Num(const Args& args) {
  for (const std::string& text : args) std::printf("%.17g\n", table::NumericValue(text));
  return 0;
}

int Str(const Args& args) {
  for (const std::string& value : args) {
    std::printf("%s\n", table::NumberToText(std::strtod(value.c_str(), nullptr)).c_str());
  }
  return 0;
}

int Mask(const Args& args) {
  if (args.empty()) return Usage("mask takes MASK and values");
  // Values start at index 1, after the mask; a mask alone prints nothing and succeeds.
  for (size_t i = 1; i < args.size(); ++i) {
    std::printf("%s\n",
                table::FormatWithMask(std::strtod(args[i].c_str(), nullptr), args[0]).c_str());
  }
  return 0;
}

}  // namespace tabletool
