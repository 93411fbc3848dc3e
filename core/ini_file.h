#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace table {

// An INI file held as its lines, read and changed by the private-profile rules: section and
// key names compare without regard to ASCII case; a value is read with the blanks around it
// and one pair of enclosing quotes removed; writing a key replaces its line, or adds it at
// the end of its section, or adds the section at the end. Lines it does not understand
// (no "=", comments, keys before any section) are kept as they are and never match. When a
// key appears twice, the first one counts.
class IniFile {
 public:
  IniFile() = default;
  // Parses `text` (CR LF or LF lines, any number of leading UTF-8 byte-order marks).
  explicit IniFile(std::string_view text);

  // The value of `key` in `section`, or nothing when the key is absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Writes `key` = `value`; line breaks in the value become blanks. A text that would not read
  // back as written (blanks or quotes at its ends) is written in quotes when `quoteText`.
  void Set(std::string_view section, std::string_view key, std::string_view value,
           bool quoteText = true);

  // The file's text, LF lines, without a byte-order mark.
  std::string Text() const;

 private:
  // Index of the line holding `key` in a `section`, or -1.
  long FindKey(std::string_view section, std::string_view key) const;
  // Lists where each section starts and each key is (IndexLines), once, so that a lookup does
  // not read the lines again.
  void IndexLines();
  // A line was inserted at `at`: the lines from there on moved down by one.
  void MovedDown(size_t at);

  std::vector<std::string> lines_;
  // By their names in lower case: the first header line of each section, and the line of
  // the first key of each name in a section of each name ("section\nkey").
  std::unordered_map<std::string, size_t> sections_;
  std::unordered_map<std::string, size_t> keys_;
  // Where a new key of a section goes, once a Set looked for it: after its last non-empty line.
  std::unordered_map<std::string, size_t> insertAt_;
};

}  // namespace table
