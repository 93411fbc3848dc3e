#pragma once

// The block records of the recovery journal (recovery_journal.h): the cells a command wrote
// over a block, as runs of equal texts and runs of cells that hold bytes of the loaded file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cell_store.h"

namespace table {

// The block records of columns firstCol ... lastCol over `storageRows`, as the cells are now:
// one record for each slice of rows, the slices of a large block encoded on several threads.
// With `fileCells`, cells holding bytes of the loaded file are written as where those bytes
// are. Throws std::length_error when the records would take more than `limit` bytes and
// std::bad_alloc when memory runs out.
std::vector<std::string> EncodeBlockRecords(const CellStore& cells, int32_t firstCol,
                                            int32_t lastCol, std::span<const int32_t> storageRows,
                                            bool fileCells, size_t limit);

}  // namespace table
