/*
 * Keeps a working copy of one table row while its fields are edited as UTF-8 text, then puts the
 * committed fields back. Opening fixes the storage row and code page that later steps rely on, so
 * the write-back goes by storage row, not display position. Commits fill `committed` and leave
 * `stored` as read, which lets a later commit return to the original bytes.
 */
#include "record_values.h"

#include <algorithm>

#include "core/table.h"

namespace table {

// `field` is not range-checked here, so callers must pass 1 ... FieldCount().
const std::string& RecordValues::Value(int32_t field) const {
  const auto& c = committed[static_cast<size_t>(field)];
  return c ? *c : stored[static_cast<size_t>(field)];
}

std::optional<RecordValues> OpenRecordValues(const Table& t, int32_t displayRow) {
  // DX holds its first row at index 1, so display row 0 reads DX[1]; the last test keeps that read
  // in range.
  if (t.ColCount <= 0 || displayRow < 0 || displayRow >= t.RowCount ||
      static_cast<size_t>(displayRow) + 1 >= t.DX.size()) {
    return std::nullopt;
  }
  RecordValues r;
  r.storageRow = t.DX[static_cast<size_t>(displayRow) + 1];
  r.codePage = t.CodePage;
  r.stored.resize(static_cast<size_t>(t.ColCount) + 1);
  r.committed.resize(static_cast<size_t>(t.ColCount) + 1);
  for (int32_t col = 1; col <= t.ColCount; ++col) {
    r.stored[static_cast<size_t>(col)] = std::string(t.D.Cell(col, r.storageRow));
  }
  return r;
}

std::string ValueBoxText(std::string_view bytes, AnsiCodePage page) {
  const std::string text = ToUtf8(bytes, page);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Skipping the LF makes CR LF one break: "a\r\r\nb" becomes "a\n\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ValueFromBoxText(std::string_view boxText, AnsiCodePage page) {
  static constexpr std::string_view kLineSeparator = "\u2028";
  static constexpr std::string_view kParagraphSeparator = "\u2029";
  std::string text;
  text.reserve(boxText.size());
  for (size_t i = 0; i < boxText.size(); ++i) {
    const std::string_view rest = boxText.substr(i);
    if (rest.starts_with(kLineSeparator) || rest.starts_with(kParagraphSeparator)) {
      text += '\n';
      // Both separators take three UTF-8 bytes; this skips two and the loop's ++i the third.
      i += kLineSeparator.size() - 1;
    } else if (boxText[i] == '\r') {
      if (i + 1 < boxText.size() && boxText[i + 1] == '\n') ++i;
      text += '\n';
    } else {
      text += boxText[i];
    }
  }
  return FromUtf8(text, page);
}

void CommitFieldText(RecordValues& r, int32_t field, std::string_view boxText) {
  if (field < 1 || field > r.FieldCount()) return;
  r.RecordChanged = true;
  const std::string& read = r.stored[static_cast<size_t>(field)];
  auto& slot = r.committed[static_cast<size_t>(field)];
  // Compared in box form: bytes "a\r\nb" match box text "a\nb", so the CR LF survives.
  if (ValueBoxText(read, r.codePage) == boxText) {
    slot = read;
  } else if (!slot || ValueBoxText(*slot, r.codePage) != boxText) {
    slot = ValueFromBoxText(boxText, r.codePage);
  }
}

std::string RecordSummary(std::string_view boxText) {
  const size_t lf = boxText.find('\n');
  if (lf == std::string_view::npos) return std::string(boxText);
  return std::string(boxText.substr(0, lf)) + " ...";
}

int32_t NextField(int32_t field, int32_t fieldCount) {
  return field + 1 > fieldCount ? 1 : field + 1;
}

bool WriteBackRecord(Table& t, const RecordValues& r) {
  bool allStored = true;
  const int32_t fields = std::min(r.FieldCount(), t.ColCount);
  for (int32_t col = 1; col <= fields; ++col) {
    const auto& c = r.committed[static_cast<size_t>(col)];
    // Cells that already hold the value are neither stored nor noted as changed.
    if (!c || t.D.Cell(col, r.storageRow) == *c) continue;
    if (!t.D.SetCell(col, r.storageRow, *c)) {
      allStored = false;
      continue;
    }
    NoteCellChanged(t, col, r.storageRow);
  }
  t.Dirty = 1;
  return allStored;
}

}  // namespace table
