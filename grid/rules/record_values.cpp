/*
 * Carries one table row through an edit: its cells are read into a working copy, shown as UTF-8
 * with plain line feeds, changed field by field and written back. OpenRecordValues turns the
 * display row into a storage row once, and WriteBackRecord writes to that row. CommitFieldText
 * decides which bytes a field gets, with ValueBoxText as the test for an unchanged text and
 * EditedValue for an edited one.
 */
#include "grid/rules/record_values.h"

#include <algorithm>

#include "core/table.h"

namespace table {

// A committed value wins even when it is the empty string, since the optional tells a cleared
// field from one never committed. The field number is not checked here.
const std::string& RecordValues::Value(int32_t field) const {
  const auto& c = committed[static_cast<size_t>(field)];
  return c ? *c : stored[static_cast<size_t>(field)];
}

std::optional<RecordValues> OpenRecordValues(const Table& t, int32_t displayRow) {
  if (t.ColCount <= 0 || displayRow < 0 || displayRow >= ShownRowCount(t) ||
      static_cast<size_t>(displayRow) + 1 >= t.DX.size()) {
    return std::nullopt;
  }
  RecordValues r;
  // Entries of DX count from 1, so display row 0 reads DX[1]; the check above also keeps this
  // index inside the vector.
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
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// UTF-8 text with every line break (CR LF, CR, LF, U+2028, U+2029) one "\n", and the breaks
// as they stood, in order.
struct SplitBreaks {
  std::string text;
  std::vector<std::string_view> breaks;
};

SplitBreaks SplitAtBreaks(std::string_view utf8) {
  // The pair must stand before the lone CR, as the first form that fits is taken; otherwise a CR
  // LF would count as two breaks.
  static constexpr std::string_view kForms[] = {"\r\n", "\r", "\n", "\u2028", "\u2029"};
  SplitBreaks out;
  out.text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const std::string_view rest = utf8.substr(i);
    const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                   [&](std::string_view f) { return rest.starts_with(f); });
    if (form == std::end(kForms)) {
      out.text += utf8[i++];
      continue;
    }
    out.text += '\n';
    out.breaks.push_back(*form);
    i += form->size();
  }
  return out;
}

}  // namespace

std::string EditedValue(std::string_view current, std::string_view boxText, AnsiCodePage page) {
  const std::string currentUtf8 = ToUtf8(current, page);
  const SplitBreaks before = SplitAtBreaks(currentUtf8);
  const SplitBreaks after = SplitAtBreaks(boxText);
  const std::string& old = before.text;
  const std::string& now = after.text;
  // The part that changed lies between the longest common start and end.
  const size_t most = std::min(old.size(), now.size());
  size_t start = 0;
  while (start < most && old[start] == now[start]) ++start;
  // Bounding by what the common start left keeps the two parts from overlapping: for old "aa" and
  // new "aaa" the start is 2 and the end 0, so only the last letter counts as new.
  size_t end = 0;
  while (end < most - start && old[old.size() - 1 - end] == now[now.size() - 1 - end]) ++end;

  std::string text;
  text.reserve(now.size() + before.breaks.size());
  const size_t breaksAfter = after.breaks.size();
  size_t seen = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] != '\n') {
      text += now[i];
      continue;
    }
    if (i < start) {
      text += before.breaks[seen];
    } else if (i >= now.size() - end) {
      // Counted from the back, since the changed part may have gained or lost breaks: with 3
      // breaks before, 2 after and 1 seen, this takes index 3 - (2 - 1) = 2, the last old one.
      text += before.breaks[before.breaks.size() - (breaksAfter - seen)];
    } else {
      text += '\n';  // typed anew
    }
    ++seen;
  }
  return FromUtf8(text, page);
}

void CommitFieldText(RecordValues& r, int32_t field, std::string_view boxText) {
  if (field < 1 || field > r.FieldCount()) return;
  r.RecordChanged = true;
  const std::string& read = r.stored[static_cast<size_t>(field)];
  auto& slot = r.committed[static_cast<size_t>(field)];
  // The bytes first read are tried before the last commit, so typing the original text back
  // restores them exactly, even after another value was committed.
  if (ValueBoxText(read, r.codePage) == boxText) {
    slot = read;
  } else if (!slot || ValueBoxText(*slot, r.codePage) != boxText) {
    slot = EditedValue(slot ? *slot : read, boxText, r.codePage);
  }
}

std::string RecordSummary(std::string_view boxText) {
  const size_t lf = boxText.find('\n');
  if (lf == std::string_view::npos) return std::string(boxText);
  return std::string(boxText.substr(0, lf)) + " ...";
}

std::string FieldListText(std::string_view boxText, bool summary) {
  if (boxText.size() > kFieldListBytes) {
    // Cut before a whole character; a UTF-8 continuation byte is never one's first.
    size_t cut = kFieldListBytes;
    while (cut > 0 && (static_cast<unsigned char>(boxText[cut]) & 0xC0) == 0x80) --cut;
    const std::string_view shown = boxText.substr(0, cut);
    if (summary && shown.find('\n') != std::string_view::npos) return RecordSummary(shown);
    return std::string(shown) + " ...";
  }
  return summary ? RecordSummary(boxText) : std::string(boxText);
}

int32_t NextField(int32_t field, int32_t fieldCount) {
  return field + 1 > fieldCount ? 1 : field + 1;
}

bool WriteBackRecord(Table& t, const RecordValues& r) {
  bool allStored = true;
  const int32_t fields = std::min(r.FieldCount(), t.ColCount);
  for (int32_t col = 1; col <= fields; ++col) {
    const auto& c = r.committed[static_cast<size_t>(col)];
    // Equal bytes are skipped, so only cells that really differ are stored and noted.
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
