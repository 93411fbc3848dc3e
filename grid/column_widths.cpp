#include "column_widths.h"

#include <algorithm>

#include "core/numbers.h"

namespace table {

std::string ColumnWidthsText(const std::vector<int>& widths) {
  std::string text;
  for (int w : widths) text += NumberToText(w) + "|";
  return text;
}

int ColumnWidthField(const std::string& text, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = text.find('|', start);
    if (start == std::string::npos) return 0;
    ++start;
  }
  const size_t end = text.find('|', start);
  if (end == std::string::npos) return 0;  // a field is only complete with its "|"
  return NumericValueInt32(text.substr(start, end - start));
}

namespace {

// The first `columns` fields, each read once: a text of n fields costs n, not n squared.
std::vector<int> Fields(const std::string& text, int columns) {
  std::vector<int> fields;
  fields.reserve(static_cast<size_t>(std::max(0, columns)));
  size_t start = 0;
  while (static_cast<int>(fields.size()) < columns) {
    const size_t end = text.find('|', start);
    if (end == std::string::npos) break;  // a field is only complete with its "|"
    fields.push_back(NumericValueInt32(std::string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  fields.resize(static_cast<size_t>(std::max(0, columns)), 0);
  return fields;
}

}  // namespace

std::vector<int> ZellomColumnWidths(const std::string& text, int columns) {
  std::vector<int> widths = Fields(text, columns);
  for (int& w : widths) w = w > 0 ? std::min(w, 10000) : 75;
  return widths;
}

std::vector<int> PlankwrightColumnWidths(const std::string& text, int columns) {
  std::vector<int> widths = Fields(text, columns);
  for (int& w : widths) w = std::clamp(w, 0, 10000);
  return widths;
}

}  // namespace table
