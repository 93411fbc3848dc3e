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

// Names compare without regard to ASCII case: they are kept in lower case.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

void AppendFolded(std::string& out, std::string_view name) {
  for (char c : name) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string KeyName(std::string_view section, std::string_view key) {
  std::string name;
  name.reserve(section.size() + 1 + key.size());
  AppendFolded(name, section);
  name += '\n';
  AppendFolded(name, key);
  return name;
}

// The section a header line opens, or nothing when the line is no header.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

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
  IndexLines();
}

void IniFile::IndexLines() {
  std::optional<std::string> section;  // none before the first header
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (auto name = SectionOf(lines_[i])) {
      section = Folded(*name);
      sections_.emplace(*section, i);
      continue;
    }
    if (!section) continue;
    if (auto k = KeyOf(lines_[i])) keys_.emplace(*section + '\n' + Folded(*k), i);
  }
}

void IniFile::MovedDown(size_t at) {
  for (auto* index : {&sections_, &keys_, &insertAt_})
    for (auto& [name, line] : *index)
      if (line >= at) ++line;
}

long IniFile::FindKey(std::string_view section, std::string_view key) const {
  // Looked up for every setting: the name is made in one buffer, not allocated each time.
  thread_local std::string name;
  name.clear();
  AppendFolded(name, section);
  name += '\n';
  AppendFolded(name, key);
  const auto found = keys_.find(name);
  return found == keys_.end() ? -1 : static_cast<long>(found->second);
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
  std::string written(value);
  for (char& c : written) {
    if (c == '\r' || c == '\n') c = ' ';
  }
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
  const std::string folded = Folded(section);
  const auto sectionAt = sections_.find(folded);
  if (sectionAt == sections_.end()) {
    sections_.emplace(folded, lines_.size());
    lines_.push_back("[" + std::string(section) + "]");
    keys_.emplace(KeyName(section, key), lines_.size());
    lines_.push_back(std::move(line));
    insertAt_[folded] = lines_.size();
    return;
  }
  auto known = insertAt_.find(folded);
  if (known == insertAt_.end()) {
    size_t insertAt = sectionAt->second + 1;
    for (size_t i = insertAt; i < lines_.size() && !SectionOf(lines_[i]); ++i) {
      if (!Trim(lines_[i]).empty()) insertAt = i + 1;
    }
    known = insertAt_.emplace(folded, insertAt).first;
  }
  const size_t insertAt = known->second;
  // A key added at the end of the file moves nothing.
  if (insertAt < lines_.size()) MovedDown(insertAt);
  lines_.insert(lines_.begin() + static_cast<long>(insertAt), std::move(line));
  keys_.emplace(KeyName(section, key), insertAt);
  insertAt_[folded] = insertAt + 1;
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
