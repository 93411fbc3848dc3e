#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace table {

// The names of keys read or written together, found without regard to ASCII case. A program
// makes the table of its keys once, so that a pass over a file's lines finds each line's key
// in it at once. The names must be distinct, ASCII case aside.
class IniKeys {
 public:
  explicit IniKeys(std::span<const std::string_view> names);

  size_t size() const { return names_.size(); }
  const std::string& operator[](size_t i) const { return names_[i]; }
  // The index of the name `key` is, or nothing.
  std::optional<size_t> Find(std::string_view key) const;

 private:
  struct Name {
    std::string folded;  // in lower case
    size_t index;
  };

  std::vector<std::string> names_;
  // By length, then by the bytes of the folded name: most comparisons of a search end at the
  // length, and the others compare whole names at once.
  std::vector<Name> byName_;
  size_t longest_ = 0;
};

// A value to write. A text that would not read back as written (blanks or quotes at its ends)
// is written in quotes when `quoteText`.
struct IniValue {
  std::string_view text;
  bool quoteText = true;
};

// An INI file held as its text, read and changed by the private-profile rules: section and
// key names compare without regard to ASCII case; a value is read with the blanks around it
// and one pair of enclosing quotes removed; writing a key replaces its line, or adds it at
// the end of its section, or adds the section at the end. Lines it does not understand
// (no "=", comments, keys before any section) are kept as they are and never match. When a
// key appears twice, the first one counts. A section's keys are read or written in one pass
// over the lines (GetAll, SetAll); Get and Set are that pass for one key.
class IniFile {
 public:
  IniFile() = default;
  // Parses `text` (CR LF or LF lines, any number of leading UTF-8 byte-order marks).
  explicit IniFile(std::string_view text);

  // The value of `key` in `section`, or nothing when the key is absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // The value of each of `keys` in `section` as Get gives it, into `values` (one per key, in
  // the same order). The views point into this file and hold until it changes.
  void GetAll(std::string_view section, const IniKeys& keys,
              std::span<std::optional<std::string_view>> values) const;

  // Writes `key` = `value`; line breaks in the value become blanks.
  void Set(std::string_view section, std::string_view key, std::string_view value,
           bool quoteText = true);
  // Writes each of `keys` that has a value in `values` (one per key, in the same order), as
  // Set would one key after another.
  void SetAll(std::string_view section, const IniKeys& keys,
              std::span<const std::optional<IniValue>> values);

  // The file's text, LF lines, without a byte-order mark.
  std::string Text() const& { return text_; }
  std::string Text() && { return std::move(text_); }

 private:
  // The lines as Text gives them: each one ends in a LF.
  std::string text_;
};

}  // namespace table
