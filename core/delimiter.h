#pragma once

#include <optional>
#include <string_view>

namespace table {

// The delimiter a file name's ending asks for: the last three characters, lower-cased,
// "csv" -> ',', "psv" -> '|', "tsv" -> TAB. No dot is required. Nothing for other endings.
std::optional<char> DelimiterForFileName(std::string_view fileName);

// For a file whose name has none of those endings: the one of comma, TAB and pipe that
// its title line holds most often (ties go in that order), or comma when it holds none.
char SniffDelimiter(std::string_view titleLine);

}  // namespace table
