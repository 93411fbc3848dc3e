#pragma once

// The Edit Record dialog's working copy of one row, and the rules for what reaches the table.
//
// A field keeps the bytes it was read with until the user commits a value for it, so a field
// that was only looked at goes back byte for byte, whatever an editor widget would have made of
// its line breaks. The Value box works on UTF-8 text in which every line break is "\n".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_page.h"

namespace table {

struct Table;

struct RecordValues {
  int32_t storageRow = 0;
  AnsiCodePage codePage = AnsiCodePage::Utf8;
  // Fields 1 ... ColCount; element 0 is never used.
  std::vector<std::string> stored;
  std::vector<std::optional<std::string>> committed;
  // A value was committed or cleared since the dialog opened or since the last "No".
  bool RecordChanged = false;

  int32_t FieldCount() const { return static_cast<int32_t>(stored.size()) - 1; }
  // The bytes field `field` would be written back with.
  const std::string& Value(int32_t field) const;
};

// The working copy of the row shown at 0-based display row `displayRow`; nothing when the
// table has no such row or no columns.
std::optional<RecordValues> OpenRecordValues(const Table& t, int32_t displayRow);

// A cell's bytes as the Value box shows them: UTF-8, each CR LF, lone CR and lone LF a "\n".
std::string ValueBoxText(std::string_view bytes, AnsiCodePage page);

// The cell bytes of the Value box's text `boxText` for a field that held `current`: the line
// breaks before and after the part the user changed keep their stored form (CR LF, a lone CR,
// LF), a break typed anew is a LF, and a character the code page cannot hold a "?".
std::string EditedValue(std::string_view current, std::string_view boxText, AnsiCodePage page);

// Commits the Value box's text as field `field` and marks the record changed. A text that is
// what the box showed for the field's present value keeps that value's bytes, line breaks
// included; an edited text keeps the breaks it did not touch (EditedValue).
void CommitFieldText(RecordValues& r, int32_t field, std::string_view boxText);

// The field list's form of a value: the text before its first line break followed by " ..."
// when it has one, else the whole text. `boxText` is in the Value box's form.
std::string RecordSummary(std::string_view boxText);

// The field list's text of a value: its summary (`summary`, Zellom) or its whole text
// (Plankwright), cut after kFieldListBytes bytes with " ..." behind. A list row shows no more,
// and laying out a longer text would hold up the dialog. `boxText` is in the Value box's form.
inline constexpr size_t kFieldListBytes = 2000;
std::string FieldListText(std::string_view boxText, bool summary);

// The field after `field`, the first after the last.
int32_t NextField(int32_t field, int32_t fieldCount);

// Writes the committed fields into the table (the others already hold their bytes) and marks
// the table changed. False when a cell could not be stored (out of memory): that cell keeps its
// text, the other fields are still written.
[[nodiscard]] bool WriteBackRecord(Table& t, const RecordValues& r);

}  // namespace table
