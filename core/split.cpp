#include "split.h"

namespace table {
namespace {

// The field starting at `start`; moves `start` past its separator, or to npos after the last.
std::string_view NextField(std::string_view text, char separator, size_t& start) {
  const size_t at = text.find(separator, start);
  const std::string_view field = text.substr(start, at == std::string_view::npos ? at : at - start);
  start = at == std::string_view::npos ? at : at + 1;
  return field;
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (size_t start = 0; start != std::string_view::npos;) {
    fields.push_back(NextField(text, separator, start));
  }
  return fields;
}

size_t FirstFields(std::string_view text, char separator, std::span<std::string_view> fields) {
  size_t found = 0;
  for (size_t start = 0; found < fields.size() && start != std::string_view::npos; ++found) {
    fields[found] = NextField(text, separator, start);
  }
  return found;
}

}  // namespace table
