#pragma once

// Where the changes of a recovery journal go in a table file changed since the journal began:
// a change to cells is made only to the records it was made on, found again by their origins
// (recovery_journal.h), and cells named by their place in the loaded file only where the
// bytes there still hash as they did. A change that cannot be placed so is left out, never
// written elsewhere; and an undo left out takes the change it undid with it.

#include <cstdint>
#include <utility>
#include <vector>

#include "cell_store.h"
#include "recovery_journal.h"

namespace table {

// The storage rows of a freshly loaded table by the hash of their records. Rows whose
// records are alike cannot be told apart and are found as none.
class RecordIndex {
 public:
  // Throws std::bad_alloc when memory runs out.
  explicit RecordIndex(const CellStore& cells);
  // The storage row whose record hashes to `origin`; 0 for none (or more than one).
  int32_t Find(uint64_t origin) const;

 private:
  std::vector<std::pair<uint64_t, int32_t>> rows_;
};

// The storage rows where a block's listed rows are found, as runs in the order listed; false
// when one is not found (or the block knows no origins). Throws std::bad_alloc.
bool PlaceBlockRows(const RecordIndex& index, const JournalRecord& block,
                    std::vector<JournalRowRun>& rows);

// Whether every cell of the block named by its place in the file still reads there as when it
// was journaled.
bool FileCellsStillThere(const CellStore& cells, const JournalRecord& block);

// For each record, whether it can be restored onto the changed table: cell changes whose rows
// are all found and whose file cells still hash as they did, titles, column changes and the
// conversion to UTF-8 (these are tried and may still not fit). Row shape changes and row
// orders name rows by place and are never placed; display orders are not changes. The slices
// of a block that restores file cells go together, and when they cannot, the change before
// them that they undo (over some of the same cells) is not placed either. Throws
// std::bad_alloc.
std::vector<char> PlaceableRecords(const CellStore& cells, const RecordIndex& index,
                                   const std::vector<JournalRecord>& records);

}  // namespace table
