#pragma once

// Replays a recovery journal (journal_format.h) onto a table.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "journal_format.h"
#include "table.h"

namespace table {

struct ReplayOptions {
  // The table file changed since the journal was started: a change to cells is made to the
  // records it was made on, found again by their origins, and file cells are used where the
  // bytes there still hash as they did; a change that cannot be placed so is skipped, and so
  // is the change before it when it undid that change. Row shape changes and row orders,
  // which name rows by place, are skipped, and so are other records that no longer fit
  // (titles outside the table, column changes out of range).
  bool tableFileChanged = false;
  // Replay the whole records before the damage of a truncated or corrupt journal. Without
  // it a damaged journal is refused and nothing is applied.
  bool acceptRecordsBeforeDamage = false;
};

enum class ReplayResult {
  Done,
  Refused,        // the journal is damaged, of another version or unreadable: nothing applied
  OtherCodePage,  // the journal is for a table in another code page: nothing applied
  RecordMisfit,   // a record did not fit the table; those before it were applied
  OutOfMemory,    // a change could not get memory; those before it were applied
};

struct ReplayOutcome {
  ReplayResult result = ReplayResult::Done;
  size_t applied = 0;
  size_t skipped = 0;
  // The indices in `records` of the records applied (a block onto a changed file counts
  // when any of its cells was).
  std::vector<size_t> appliedRecords;
  // The sort shown when the journal ends, as its last sort record gave it ("SortOrder" text),
  // its columns moved by the column changes replayed after it; pairs whose column is gone, or
  // names no column of the table, or whose direction means nothing, are left out. Nothing when
  // the journal has no sort record (it is older, or no sort was ever made).
  std::optional<std::string> sortOrder;
};

// Applies the journal's records to `t` in order, through the table-shape operations and
// SetCell, telling nobody (t.Changes is not called). Marks the table changed when a record
// was applied, and ends with the rows in storage order. On RecordMisfit or OutOfMemory the
// table holds the records before the failing one: the caller reloads the file.
ReplayOutcome ReplayJournal(Table& t, const JournalContents& journal,
                            const ReplayOptions& options = {});

// The delimiter the journal's table was read with (its delimiter record); nothing for a journal
// without one (older, or of a table without a file). Its changes fit only the file read with it.
std::optional<char> JournalDelimiter(const JournalContents& journal);

}  // namespace table
