#pragma once

// The block records of the recovery journal (recovery_journal.h): the cells a command wrote
// over a block, as runs of equal texts and runs of cells that hold bytes of the loaded file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "block_rows.h"
#include "cell_store.h"

namespace table {

// The block records of columns firstCol ... lastCol over `storageRows`, as the cells are now:
// one record for each slice of rows, the slices of a large block encoded on several threads.
// With `fileCells`, cells holding bytes of the loaded file are written as where those bytes
// are; with `origins`, each row's origin (RecordHash of CellStore::OriginBytes) goes with it.
// Throws std::length_error when the records would take more than `limit` bytes and
// std::bad_alloc when memory runs out.
std::vector<std::string> EncodeBlockRecords(const CellStore& cells, int32_t firstCol,
                                            int32_t lastCol, BlockRows storageRows, bool fileCells,
                                            bool origins, size_t limit);

// The origin of storage row `row`: the RecordHash of the record it was read from, 0 for none.
uint64_t RowOrigin(const CellStore& cells, int32_t row);
// The origins of `rows`, those of many rows hashed on several threads. Throws std::bad_alloc.
std::vector<uint64_t> RowOrigins(const CellStore& cells, const BlockRows& rows);

}  // namespace table
