#include "ini_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>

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

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A line as the rules read it.
struct Line {
  enum class Kind { Blank, Header, Key, Other };
  Kind kind = Kind::Other;
  std::string_view name;  // the section a header opens, or the key
  std::string_view rest;  // what follows a key line's "="
};

// The first non-blank character tells a header; a line that is none is a key line when it has
// a "=". Lines are read once each, so this takes no more steps than it must.
Line Parse(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && IsBlank(*p)) ++p;
  if (p == end) return {Line::Kind::Blank, {}, {}};
  if (*p == '[') {
    if (const auto* close = static_cast<const char*>(std::memchr(p, ']', end - p)))
      return {Line::Kind::Header, Trim({p + 1, close}), {}};
  }
  if (const auto* eq = static_cast<const char*>(std::memchr(p, '=', end - p)))
    return {Line::Kind::Key, TrimEnd({p, eq}), {eq + 1, end}};
  return {Line::Kind::Other, {}, {}};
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
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; at != end;) {
    const auto* lf = static_cast<const char*>(std::memchr(at, '\n', end - at));  // never null
    visit(std::string_view(at, lf), static_cast<size_t>(at - begin));
    at = lf + 1;
  }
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

// A key line as Set writes it: line breaks in the value become blanks, and a value that would
// not read back as written is quoted when it may be. The default is no line.
class WrittenLine {
 public:
  WrittenLine() = default;
  WrittenLine(std::string_view key, IniValue value) : key_(key), text_(value.text), present_(true) {
    const auto blank = [](char c) { return IsBlank(c) || c == '\r' || c == '\n'; };
    const auto quote = [](char c) { return c == '"' || c == '\''; };
    quoted_ = value.quoteText && !text_.empty() &&
              (blank(text_.front()) || blank(text_.back()) || quote(text_.front()) ||
               quote(text_.back()));
    breaks_ =
        text_.find('\r') != std::string_view::npos || text_.find('\n') != std::string_view::npos;
  }

  bool present() const { return present_; }
  size_t size() const { return present_ ? key_.size() + text_.size() + (quoted_ ? 4 : 2) : 0; }

  // Writes the line and its LF at `to`; returns where it ends.
  char* WriteTo(char* to) const {
    if (!present_) return to;
    to = std::copy(key_.begin(), key_.end(), to);
    *to++ = '=';
    if (quoted_) *to++ = '"';
    char* const value = to;
    to = std::copy(text_.begin(), text_.end(), to);
    if (breaks_)
      std::replace_if(
          value, to, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (quoted_) *to++ = '"';
    *to++ = '\n';
    return to;
  }

 private:
  std::string_view key_;
  std::string_view text_;
  bool present_ = false;
  bool quoted_ = false;
  bool breaks_ = false;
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
  bool inSection = false;  // none before the first header
  ForEachLine(text_, [&](std::string_view text, size_t) {
    const Line line = Parse(text);
    if (line.kind == Line::Kind::Header) {
      inSection = SameName(line.name, section);
    } else if (inSection && line.kind == Line::Kind::Key) {
      const auto index = find(line.name);
      if (index && !values[*index]) values[*index] = ValueOf(line.rest);
    }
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
  std::vector<WrittenLine> written(keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
    if (values[i]) written[i] = WrittenLine(keys[i], *values[i]);

  // The first line of each key written, in the order of the file; the others go after the
  // last non-empty line of the first section of that name (a header ends a section).
  struct Replaced {
    size_t at;
    size_t end;  // past its LF
    size_t key;
  };
  std::vector<Replaced> replaced;
  std::vector<unsigned char> found(keys.size());
  size_t newKeysAt = std::string_view::npos;
  KeyFinder find(keys);
  bool inSection = false;
  bool inFirstSection = false;
  ForEachLine(text_, [&](std::string_view text, size_t at) {
    const Line line = Parse(text);
    const size_t end = at + text.size() + 1;
    if (line.kind == Line::Kind::Header) {
      inSection = SameName(line.name, section);
      inFirstSection = inSection && newKeysAt == std::string_view::npos;
      if (inFirstSection) newKeysAt = end;
      return;
    }
    if (inFirstSection && line.kind != Line::Kind::Blank) newKeysAt = end;
    if (!inSection || line.kind != Line::Kind::Key) return;
    const auto index = find(line.name);
    if (!index || found[*index]) return;
    found[*index] = 1;
    if (written[*index].present()) replaced.push_back({at, end, *index});
  });

  // Without a section of that name there is nothing to replace: the section goes at the end
  // when it gets a key.
  const bool newSection = newKeysAt == std::string_view::npos;
  size_t newKeysSize = 0;
  for (size_t i = 0; i < keys.size(); ++i)
    if (!found[i]) newKeysSize += written[i].size();
  if (newSection && newKeysSize > 0) newKeysSize += section.size() + 3;
  size_t size = text_.size() + newKeysSize;
  for (const Replaced& line : replaced) size += written[line.key].size() - (line.end - line.at);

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
      if (!found[i]) to = written[i].WriteTo(to);
  };
  bool newKeysWritten = false;
  for (const Replaced& line : replaced) {
    if (!newKeysWritten && newKeysAt <= line.at) {
      copyTo(newKeysAt);
      writeNewKeys();
      newKeysWritten = true;
    }
    copyTo(line.at);
    to = written[line.key].WriteTo(to);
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
