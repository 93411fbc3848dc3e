#pragma once

#include <optional>
#include <string>
#include <string_view>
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

  std::vector<std::string> lines_;
};

}  // namespace table
