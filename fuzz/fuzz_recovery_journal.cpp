// Any bytes read as a recovery journal: the reader never crashes, what it accepts encodes
// back to a journal that reads the same, and replaying it onto a small table read from bytes,
// as its own file and as a changed one, leaves the table consistent and hands on a sort that
// names only its columns.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/reader.h"
#include "core/recovery_journal.h"
#include "core/split.h"
#include "core/table.h"
#include "core/table_shape.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Shape changes that stay small, so that replay does not spend the run growing the table.
bool SmallEnough(const table::JournalRecord& r) {
  if (r.type != table::JournalRecordType::Shape) return true;
  return r.shape.count <= 64 && r.shape.first <= 1024 && r.shape.to <= 1024;
}

// Whether a "SortOrder" text is column, direction pairs with columns in 1 ... `columns` and
// directions 0 or 1.
bool SortNamesColumnsOf(std::string_view sortOrder, int32_t columns) {
  const std::vector<std::string_view> fields = table::SplitFields(sortOrder, '|');
  if (sortOrder.empty()) return true;
  if (fields.size() % 2 != 0) return false;
  for (size_t i = 0; i < fields.size(); i += 2) {
    const int32_t column = table::NumericValueInt32(fields[i]);
    const int32_t direction = table::NumericValueInt32(fields[i + 1]);
    if (column < 1 || column > columns || (direction != 0 && direction != 1)) return false;
  }
  return true;
}

// Three columns over four rows, one of them quoted, as a file holds them.
constexpr std::string_view kTableBytes = "A,B,C\r\na1,b1,c1\r\n\"a,2\",,\r\n,,c3\r\na4,b4,c4\r\n";

table::ByteBuffer Copy(std::string_view bytes) {
  table::ByteBuffer buffer(bytes.size());
  if (!buffer.Valid()) __builtin_trap();
  std::memcpy(buffer.data(), bytes.data(), bytes.size());
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const table::JournalContents j = table::ParseJournal(bytes);
  if (!j.headerValid) {
    Check(j.records.empty());
    return 0;
  }
  // A valid header is at least magic and version long; versions 1 and 2 are still read.
  const uint32_t version = static_cast<uint8_t>(bytes[8]);
  std::string again = table::EncodeJournalHeader(j.header, version);
  for (const table::JournalRecord& r : j.records) again += table::EncodeJournalRecord(r, version);
  const table::JournalContents reread = table::ParseJournal(again);
  Check(reread.state == table::JournalState::Valid && reread.header == j.header &&
        reread.records == j.records);
  // Whatever was accepted came from the input: a valid journal encodes back to its own bytes.
  if (j.state == table::JournalState::Valid) Check(again == bytes);

  table::JournalContents small = j;
  std::erase_if(small.records, [](const table::JournalRecord& r) { return !SmallEnough(r); });
  // Onto a table read from bytes, so that cells name the loaded bytes as a file's do: as the
  // file the journal was made for (records that do not fit stop the replay) and as a changed
  // one (they are skipped).
  for (const bool changed : {false, true}) {
    table::Table t;
    if (!table::ParseTable(t, Copy(kTableBytes), ',').ok) __builtin_trap();
    t.CodePage = j.header.codePage;
    const table::ReplayOutcome replayed = table::ReplayJournal(
        t, small, {.tableFileChanged = changed, .acceptRecordsBeforeDamage = true});
    std::string why;
    Check(table::TableIsConsistent(t, &why));
    // The sort a replay hands on names only columns of the table it left, in valid pairs.
    if (replayed.result == table::ReplayResult::Done && replayed.sortOrder)
      Check(SortNamesColumnsOf(*replayed.sortOrder, t.ColCount));
  }
  return 0;
}
