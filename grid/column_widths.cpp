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

std::vector<int> ZellomColumnWidths(const std::string& text, int columns) {
  std::vector<int> widths;
  for (int i = 0; i < columns; ++i) {
    const int w = ColumnWidthField(text, static_cast<size_t>(i));
    widths.push_back(w > 0 ? std::min(w, 10000) : 75);
  }
  return widths;
}

std::vector<int> PlankwrightColumnWidths(const std::string& text, int columns) {
  std::vector<int> widths;
  for (int i = 0; i < columns; ++i) widths.push_back(std::clamp(ColumnWidthField(text, static_cast<size_t>(i)), 0, 10000));
  return widths;
}

}  // namespace table
