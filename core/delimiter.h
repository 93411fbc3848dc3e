#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// The delimiter a file name's ending asks for: the last three characters, lower-cased,
// "csv" -> ',', "psv" -> '|', "tsv" -> TAB. No dot is required. Nothing for other endings.
std::optional<char> DelimiterForFileName(std::string_view fileName);

// The delimiter a file whose bytes start with `bytes` is read with. Many programs write
// ".csv" files with ";" or TAB between the fields, so the ending alone would split them wrong.
// The title line and the first records (up to kRecordsJudged of them, in the first
// kBytesJudged bytes past the title line; empty lines say nothing and are skipped) are split
// outside quotes, a double quote toggling them as the reader's quotes do. `ending` is kept
// when it splits every one of those lines into the same number of fields, more than one; so
// every file that reads well with its ending's delimiter reads as before. Otherwise the first
// of ";", TAB, "|" and "," that does so is taken, and when none does, `ending`. Without an
// `ending` (a name with another ending) it is the one of ",", TAB and "|" that the title
// line holds most often outside quotes (ties in that order), or ",".
char DetectDelimiter(std::string_view bytes, std::optional<char> ending);

inline constexpr int kRecordsJudged = 100;
inline constexpr size_t kBytesJudged = size_t{1} << 20;

// The delimiter Save As from `oldName` to `newName` offers in place of the table's own `own`:
// the new name's ending's, when that is another ending than the old name's and asks for
// another delimiter than `own`. Nothing otherwise: the table is written with its own.
std::optional<char> OfferedDelimiter(char own, std::string_view oldName, std::string_view newName);

// How a delimiter is named to the user: "TAB" for a tab, the character itself otherwise.
std::string DelimiterName(char delimiter);

}  // namespace table
