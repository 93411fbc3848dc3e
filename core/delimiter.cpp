/*
 * Picks a delimiter from a file name's ending or, failing that, by counting candidates in the
 * title line.
 */
#include "delimiter.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace table {

std::optional<char> DelimiterForFileName(std::string_view fileName) {
  if (fileName.size() < 3) return std::nullopt;
  std::string ending(fileName.substr(fileName.size() - 3));
  // std::tolower is undefined for negative values other than EOF, hence the unsigned cast.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == "csv") return ',';
  if (ending == "psv") return '|';
  if (ending == "tsv") return '\t';
  return std::nullopt;
}

char SniffDelimiter(std::string_view titleLine) {
  const char candidates[] = {',', '\t', '|'};
  char best = ',';
  long bestCount = 0;
  for (char c : candidates) {
    const long count = std::count(titleLine.begin(), titleLine.end(), c);
    // Strictly greater, so a tie keeps the earlier candidate.
    if (count > bestCount) {
      best = c;
      bestCount = count;
    }
  }
  return best;
}

}  // namespace table
