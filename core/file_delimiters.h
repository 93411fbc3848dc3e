#pragma once

// The delimiters the user chose for files ("Reopen with delimiter…", the Open dialog), kept in
// the settings so that each such file opens the same way next time. An entry is a text that
// names its file: "<delimiter>|<file name>", the delimiter written as DelimiterName writes it
// (";|/home/u/prices.csv", "TAB|/srv/x.csv"). An entry kept beside a recent file names that
// file too, so that a list reordered by a program that did not know the entries never gives one
// file another's delimiter.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// The delimiters the user can choose, in the order they are offered.
inline constexpr std::array<char, 4> kChoosableDelimiters = {',', ';', '\t', '|'};

// The entry text for `fileName` read with `delimiter`.
std::string FileDelimiterEntry(char delimiter, std::string_view fileName);

struct FileDelimiter {
  char delimiter = ',';
  std::string_view fileName;
};

// What an entry text says; nothing for an empty or damaged one, or one whose delimiter is not
// one of kChoosableDelimiters.
std::optional<FileDelimiter> ParseFileDelimiterEntry(std::string_view entry);

// The delimiter `entry` keeps for `fileName`; nothing when it names another file (or none).
std::optional<char> DelimiterOfEntry(std::string_view entry, std::string_view fileName);

// A list of entries, the most recently chosen first.
using FileDelimiterList = std::array<std::string, 10>;

// The delimiter chosen last for `fileName`, if one is kept.
std::optional<char> RememberedDelimiter(const FileDelimiterList& list, std::string_view fileName);

// Puts `fileName` with `delimiter` first: its older entry leaves its place; otherwise the last
// entry drops out.
void RememberDelimiter(FileDelimiterList& list, std::string_view fileName, char delimiter);

}  // namespace table
