// Any bytes read as a recovery journal: the reader never crashes, what it accepts encodes
// back to a journal that reads the same, and replaying it onto a small table, records that
// do not fit skipped, leaves the table consistent.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/recovery_journal.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Shape changes that stay small, so that replay does not spend the run growing the table.
bool SmallEnough(const table::JournalRecord& r) {
  if (r.type != table::JournalRecordType::Shape) return true;
  return r.shape.count <= 64 && r.shape.first <= 1024 && r.shape.to <= 1024;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const table::JournalContents j = table::ParseJournal(bytes);
  if (!j.headerValid) {
    Check(j.records.empty());
    return 0;
  }
  std::string again = table::EncodeJournalHeader(j.header);
  for (const table::JournalRecord& r : j.records) again += table::EncodeJournalRecord(r);
  const table::JournalContents reread = table::ParseJournal(again);
  Check(reread.state == table::JournalState::Valid && reread.header == j.header &&
        reread.records == j.records);
  // Whatever was accepted came from the input: a valid journal encodes back to its own bytes.
  if (j.state == table::JournalState::Valid) Check(again == bytes);

  table::JournalContents small = j;
  std::erase_if(small.records, [](const table::JournalRecord& r) { return !SmallEnough(r); });
  table::Table t;
  if (!t.D.Reset(3, 4)) return 0;
  t.RowCount = 4;
  t.ColCount = 3;
  t.HeaderTitles = {"", "A", "B", "C"};
  table::ResetRowOrder(t);
  t.CodePage = j.header.codePage;
  table::ReplayJournal(t, small, {.tableFileChanged = true, .acceptRecordsBeforeDamage = true});
  std::string why;
  Check(table::TableIsConsistent(t, &why));
  return 0;
}
