#include "ini_file.h"

#include <algorithm>
#include <cassert>

namespace table {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Names compare without regard to ASCII case.
char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void Fold(std::string& name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

bool ShorterOrBefore(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The section a header line opens, or nothing when the line is no header.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// A line that is no header, split at its first "=": the key, or nothing when it has none.
struct KeyLine {
  std::optional<std::string_view> key;
  std::string_view rest;  // after the "="
};

KeyLine SplitKeyLine(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return {Trim(line.substr(0, eq)), line.substr(eq + 1)};
}

// A key's value as read: the blanks around it and one pair of enclosing quotes removed.
std::string_view ValueOf(std::string_view rest) {
  std::string_view value = Trim(rest);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Calls visit(line, at) for each line of a text as IniFile holds it, without its LF; `at` is
// where the line starts in the text.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    visit(text.substr(at, end - at), at);
    at = end + 1;
  }
}

// Calls visit(key, rest, line, at) for each key line in a section named `section`, `rest`
// being what follows its "=".
template <typename Visit>
void ForEachKeyLine(std::string_view text, std::string_view section, Visit&& visit) {
  bool inSection = false;  // none before the first header
  ForEachLine(text, [&](std::string_view line, size_t at) {
    if (const auto name = SectionOf(line)) {
      inSection = SameName(*name, section);
    } else if (inSection) {
      if (const KeyLine split = SplitKeyLine(line); split.key)
        visit(*split.key, split.rest, line, at);
    }
  });
}

// Finds the keys of a section's lines one after another. Files the programs wrote hold them in
// the table's order, so the key after the last one found is tried first.
class KeyFinder {
 public:
  explicit KeyFinder(const IniKeys& keys) : keys_(keys) {}

  std::optional<size_t> operator()(std::string_view key) {
    if (next_ < keys_.size() && keys_[next_] == key) return next_++;
    const std::optional<size_t> found = keys_.Find(key);
    if (found) next_ = *found + 1;
    return found;
  }

 private:
  const IniKeys& keys_;
  size_t next_ = 0;
};

// Where a new key of `section` goes: after the last non-empty line of the first section of
// that name (a header line ends a section), as an offset into `text`; npos when there is no
// such section.
size_t NewKeysAt(std::string_view text, std::string_view section) {
  size_t insertAt = std::string_view::npos;
  bool inFirst = false;
  ForEachLine(text, [&](std::string_view line, size_t at) {
    const size_t next = at + line.size() + 1;
    if (const auto name = SectionOf(line)) {
      inFirst = insertAt == std::string_view::npos && SameName(*name, section);
      if (inFirst) insertAt = next;
    } else if (inFirst && !Trim(line).empty()) {
      insertAt = next;
    }
  });
  return insertAt;
}

// A key line as Set writes it: line breaks in the value become blanks, and a value that would
// not read back as written is quoted when it may be.
class WrittenLine {
 public:
  WrittenLine(std::string_view key, IniValue value) : key_(key), text_(value.text) {
    const auto blank = [](char c) { return IsBlank(c) || c == '\r' || c == '\n'; };
    const auto quote = [](char c) { return c == '"' || c == '\''; };
    quoted_ = value.quoteText && !text_.empty() &&
              (blank(text_.front()) || blank(text_.back()) || quote(text_.front()) ||
               quote(text_.back()));
  }

  size_t size() const { return key_.size() + text_.size() + (quoted_ ? 4 : 2); }

  // Writes the line and its LF at `to`; returns where it ends.
  char* WriteTo(char* to) const {
    to = std::copy(key_.begin(), key_.end(), to);
    *to++ = '=';
    if (quoted_) *to++ = '"';
    char* const value = to;
    to = std::copy(text_.begin(), text_.end(), to);
    if (text_.find('\r') != std::string_view::npos || text_.find('\n') != std::string_view::npos)
      std::replace_if(
          value, to, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (quoted_) *to++ = '"';
    *to++ = '\n';
    return to;
  }

 private:
  std::string_view key_;
  std::string_view text_;
  bool quoted_;
};

}  // namespace

IniKeys::IniKeys(std::span<const std::string_view> names) : names_(names.begin(), names.end()) {
  byName_.reserve(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) {
    byName_.push_back({names_[i], i});
    Fold(byName_.back().folded);
    longest_ = std::max(longest_, names_[i].size());
  }
  std::sort(byName_.begin(), byName_.end(),
            [](const Name& a, const Name& b) { return ShorterOrBefore(a.folded, b.folded); });
  assert(std::adjacent_find(byName_.begin(), byName_.end(), [](const Name& a, const Name& b) {
           return a.folded == b.folded;
         }) == byName_.end());
}

std::optional<size_t> IniKeys::Find(std::string_view key) const {
  if (key.size() > longest_) return std::nullopt;
  // Folded once, into a buffer that is kept, then compared whole with each name.
  thread_local std::string folded;
  folded.assign(key);
  Fold(folded);
  const auto at = std::lower_bound(
      byName_.begin(), byName_.end(), folded,
      [](const Name& name, const std::string& k) { return ShorterOrBefore(name.folded, k); });
  if (at == byName_.end() || at->folded != folded) return std::nullopt;
  return at->index;
}

IniFile::IniFile(std::string_view text) {
  // Editors that add a byte-order mark without looking may have added several.
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Most files are LF lines already, the programs' own among them.
  if (!text.empty() && text.back() == '\n' && text.find('\r') == std::string_view::npos) {
    text_ = text;
    return;
  }
  text_.reserve(text.size() + 1);
  // The line end of the last line ends the file; it starts no empty line after it.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text_ += line;
    text_ += '\n';
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  std::optional<std::string_view> value;
  GetAll(section, IniKeys({&key, 1}), {&value, 1});
  if (!value) return std::nullopt;
  return std::string(*value);
}

void IniFile::GetAll(std::string_view section, const IniKeys& keys,
                     std::span<std::optional<std::string_view>> values) const {
  assert(values.size() == keys.size());
  std::fill(values.begin(), values.end(), std::nullopt);
  KeyFinder find(keys);
  ForEachKeyLine(text_, section,
                 [&](std::string_view key, std::string_view rest, std::string_view, size_t) {
                   const auto index = find(key);
                   if (index && !values[*index]) values[*index] = ValueOf(rest);
                 });
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value,
                  bool quoteText) {
  const std::optional<IniValue> written = IniValue{value, quoteText};
  SetAll(section, IniKeys({&key, 1}), {&written, 1});
}

void IniFile::SetAll(std::string_view section, const IniKeys& keys,
                     std::span<const std::optional<IniValue>> values) {
  assert(values.size() == keys.size());
  // The first line of each key written, in the order of the file.
  struct Replaced {
    size_t at;
    size_t end;  // past its LF
    size_t key;
  };
  std::vector<Replaced> replaced;
  replaced.reserve(keys.size());
  std::vector<unsigned char> found(keys.size());
  KeyFinder find(keys);
  ForEachKeyLine(text_, section,
                 [&](std::string_view key, std::string_view, std::string_view line, size_t at) {
                   const auto index = find(key);
                   if (!index || found[*index]) return;
                   found[*index] = 1;
                   if (values[*index]) replaced.push_back({at, at + line.size() + 1, *index});
                 });
  // Only a section of that name holds keys: without one, there is nothing to replace, and the
  // section goes at the end when it gets a key.
  const size_t newKeysAt = NewKeysAt(text_, section);
  const bool newSection = newKeysAt == std::string_view::npos;
  size_t newKeysSize = 0;
  for (size_t i = 0; i < keys.size(); ++i)
    if (values[i] && !found[i]) newKeysSize += WrittenLine(keys[i], *values[i]).size();
  if (newSection && newKeysSize > 0) newKeysSize += section.size() + 3;

  size_t size = text_.size() + newKeysSize;
  for (const Replaced& line : replaced)
    size += WrittenLine(keys[line.key], *values[line.key]).size() - (line.end - line.at);
  // The new text is made in one piece.
  std::string out(size, '\0');
  char* to = out.data();
  size_t copied = 0;
  const auto copyTo = [&](size_t at) {
    to = std::copy(text_.begin() + static_cast<long>(copied), text_.begin() + static_cast<long>(at),
                   to);
    copied = at;
  };
  const auto writeNewKeys = [&] {
    if (newSection && newKeysSize > 0) {
      *to++ = '[';
      to = std::copy(section.begin(), section.end(), to);
      to = std::copy_n("]\n", 2, to);
    }
    for (size_t i = 0; i < keys.size(); ++i)
      if (values[i] && !found[i]) to = WrittenLine(keys[i], *values[i]).WriteTo(to);
  };
  bool newKeysWritten = false;
  for (const Replaced& line : replaced) {
    if (!newKeysWritten && newKeysAt <= line.at) {
      copyTo(newKeysAt);
      writeNewKeys();
      newKeysWritten = true;
    }
    copyTo(line.at);
    to = WrittenLine(keys[line.key], *values[line.key]).WriteTo(to);
    copied = line.end;
  }
  if (!newKeysWritten) {
    copyTo(newSection ? text_.size() : newKeysAt);
    writeNewKeys();
  }
  copyTo(text_.size());
  assert(to == out.data() + out.size());
  text_ = std::move(out);
}

}  // namespace table
