/*
 * Keeps an INI text as a list of lines and reads or replaces single values in it, so that
 * comments, blank lines and unknown keys keep their text and order. The constructor splits the
 * text, Get and Set both find a key's line through FindKey, and Text joins the lines again, ending
 * each with a plain newline. No index is kept: a lookup scans the lines from the top.
 */
#include "ini_file.h"

#include "split.h"

namespace table {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The section a header line opens, or nothing when the line is no header.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // In "[ab] x" the bracket closes at 3, so two characters from index 1 give "ab"; what follows
  // the bracket is ignored.
  return Trim(line.substr(1, close - 1));
}

// Comment lines get no special treatment: "; a=1" yields the key "; a", which does not match "a".
std::optional<std::string_view> KeyOf(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  // Editors that add a byte-order mark without looking may have added several.
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines = SplitFields(text, '\n');
  // The line end of the last line ends the file; it starts no empty line after it.
  if (lines.back().empty()) lines.pop_back();
  for (std::string_view line : lines) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
  }
}

// Sections repeating a name are searched as one, and the first matching key wins. Keys above the
// first header are not found.
long IniFile::FindKey(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (auto name = SectionOf(lines_[i])) {
      inSection = SameName(*name, section);
      continue;
    }
    if (!inSection) continue;
    if (auto k = KeyOf(lines_[i]); k && SameName(*k, key)) return static_cast<long>(i);
  }
  return -1;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const long at = FindKey(section, key);
  if (at < 0) return std::nullopt;
  const std::string& line = lines_[static_cast<size_t>(at)];
  std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value,
                  bool quoteText) {
  // A line break inside the value would become a separate line when the text is loaded again.
  std::string written(value);
  for (char& c : written) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // Get trims blanks and strips one pair of quotes, so such values need an outer pair to come back
  // unchanged.
  const bool needsQuotes =
      quoteText && !written.empty() &&
      (IsBlank(written.front()) || IsBlank(written.back()) || written.front() == '"' ||
       written.front() == '\'' || written.back() == '"' || written.back() == '\'');
  if (needsQuotes) written = "\"" + written + "\"";
  std::string line = std::string(key) + "=" + written;

  if (const long at = FindKey(section, key); at >= 0) {
    lines_[static_cast<size_t>(at)] = std::move(line);
    return;
  }
  // Append after the last non-empty line of the first section of that name.
  long sectionAt = -1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (auto name = SectionOf(lines_[i]); name && SameName(*name, section)) {
      sectionAt = static_cast<long>(i);
      break;
    }
  }
  if (sectionAt < 0) {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(line));
    return;
  }
  // With the header at 4, a key at 5, a blank at 6 and the next header at 7, insertAt ends as 6,
  // keeping the blank line between the sections.
  size_t insertAt = static_cast<size_t>(sectionAt) + 1;
  for (size_t i = insertAt; i < lines_.size() && !SectionOf(lines_[i]); ++i) {
    if (!Trim(lines_[i]).empty()) insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<long>(insertAt), std::move(line));
}

std::string IniFile::Text() const {
  std::string out;
  for (const std::string& line : lines_) {
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace table
