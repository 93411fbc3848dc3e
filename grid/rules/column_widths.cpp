#include "grid/rules/column_widths.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/split.h"

namespace table {

std::string ColumnWidthsText(const std::vector<int>& widths) {
  std::string text;
  for (int w : widths) text += NumberToText(w) + "|";
  return text;
}

namespace {

// The first `columns` fields, each read once: a text of n fields costs n, not n squared.
std::vector<int> Fields(const std::string& text, int columns) {
  const size_t wanted = static_cast<size_t>(std::max(0, columns));
  const std::vector<std::string_view> pieces = SplitFields(text, '|');
  // A field is only complete with its "|", so the piece after the last one never counts.
  const size_t complete = std::min(wanted, pieces.size() - 1);
  std::vector<int> fields(wanted, 0);
  for (size_t i = 0; i < complete; ++i) fields[i] = NumericValueInt32(pieces[i]);
  return fields;
}

}  // namespace

int ColumnWidthField(const std::string& text, size_t index) {
  const std::vector<std::string_view> pieces = SplitFields(text, '|');
  return index + 1 < pieces.size() ? NumericValueInt32(pieces[index]) : 0;  // complete fields only
}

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
