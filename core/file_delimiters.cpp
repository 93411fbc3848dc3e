/*
 * Turns a file's delimiter into text and back, and keeps a fixed-size list of such texts, newest
 * first, where lookup and update both match through DelimiterOfEntry and so agree on a file's
 * entry.
 */
#include "file_delimiters.h"

#include <algorithm>

#include "delimiter.h"

namespace table {

std::string FileDelimiterEntry(char delimiter, std::string_view fileName) {
  std::string entry = DelimiterName(delimiter);
  entry += '|';
  entry += fileName;
  return entry;
}

std::optional<FileDelimiter> ParseFileDelimiterEntry(std::string_view entry) {
  for (const char delimiter : kChoosableDelimiters) {
    const std::string prefix = DelimiterName(delimiter) + '|';
    // A prefix with no name after it is no entry. The name returned is a view into `entry`, so it
    // holds only as long as that text.
    if (entry.size() > prefix.size() && entry.starts_with(prefix))
      return FileDelimiter{delimiter, entry.substr(prefix.size())};
  }
  return std::nullopt;
}

std::optional<char> DelimiterOfEntry(std::string_view entry, std::string_view fileName) {
  const std::optional<FileDelimiter> parsed = ParseFileDelimiterEntry(entry);
  if (!parsed || fileName.empty() || parsed->fileName != fileName) return std::nullopt;
  return parsed->delimiter;
}

std::optional<char> RememberedDelimiter(const FileDelimiterList& list, std::string_view fileName) {
  for (const std::string& entry : list) {
    if (const std::optional<char> delimiter = DelimiterOfEntry(entry, fileName)) return delimiter;
  }
  return std::nullopt;
}

void RememberDelimiter(FileDelimiterList& list, std::string_view fileName, char delimiter) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const std::string& entry) {
    return DelimiterOfEntry(entry, fileName).has_value();
  });
  // A match at index 3 is overwritten as entries 0 to 2 move to 1 to 3; without one, 0 to 8 move
  // to 1 to 9 over the last.
  const auto end = found != list.end() ? found : list.end() - 1;
  std::move_backward(list.begin(), end, end + 1);
  list.front() = FileDelimiterEntry(delimiter, fileName);
}

}  // namespace table
