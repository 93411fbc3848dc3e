#pragma once

// The block records of the recovery journal (recovery_journal.h): the cells a command wrote
// over a block, as runs of equal texts and runs of cells that hold bytes of the loaded file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "block_rows.h"
#include "cell_store.h"

namespace table {

// The cells of a block as they were when it was taken: the block's handles row by row, the
// storage rows it lists, each row's kept record (for its origin) and where the texts are read.
// Taken at once, or in two steps so that the thread that changes the store (the window's) does
// not wait for the copies: taken there with holds on the store (CellStore::HoldHandles,
// HoldTexts), then copied on any one thread (CopyHandles), which ends the hold on the handles;
// from then on it may be encoded there while the store goes on changing, the texts held where
// they are. The store must not be destroyed meanwhile.
class BlockCells {
 public:
  // Columns firstCol ... lastCol of the storage rows `rows`; with `origins`, each row's origin
  // goes with it. With `held`, only the rows are copied now, and the holds taken. Throws
  // std::bad_alloc.
  BlockCells(const CellStore& cells, int32_t firstCol, int32_t lastCol, const BlockRows& rows,
             bool origins, bool held);
  // Copies the handles and the rows' records, on several threads for a large block, and ends
  // the hold on them. Throws std::bad_alloc, the hold ended all the same.
  void CopyHandles();

  int32_t FirstCol() const { return firstCol_; }
  int32_t LastCol() const { return lastCol_; }
  size_t Cols() const { return static_cast<size_t>(lastCol_ - firstCol_ + 1); }
  size_t Rows() const { return rowCount_; }
  bool HasOrigins() const { return origins_; }
  uint64_t CellCount() const { return static_cast<uint64_t>(Cols()) * Rows(); }
  // The storage row the block's i-th row is.
  int32_t Row(size_t i) const { return listed_ ? listed_[i] : firstRow_ + static_cast<int32_t>(i); }
  // The handles of the block's i-th row, Cols() of them.
  std::span<const CellHandle> Handles(size_t i) const {
    return {handles_.get() + i * Cols(), Cols()};
  }
  // The origin of the block's i-th row (RowOrigin as it was taken).
  uint64_t Origin(size_t i) const;
  std::string_view Text(CellHandle h) const { return texts_ ? texts_->Text(h) : store_->Text(h); }
  const char* Content() const { return content_; }
  // The memory the copies take.
  size_t Bytes() const {
    return CellCount() * sizeof(CellHandle) +
           Rows() * ((origins_ ? sizeof(CellStore::RecordSpan) : 0) + (listed_ ? 4 : 0));
  }

 private:
  int32_t firstCol_;
  int32_t lastCol_;
  size_t rowCount_;
  int32_t firstRow_ = 1;
  // Not ByteBuffers: copies that live for a moment are made sooner in small pages, which the
  // system finds at once, than in huge ones, which it may first have to make room for.
  std::unique_ptr<int32_t[]> listed_;  // none for a range of rows from firstRow_
  bool origins_;
  std::unique_ptr<CellHandle[]> handles_;
  std::unique_ptr<CellStore::RecordSpan[]> spans_;  // one per row, with origins
  const CellStore* store_;
  CellStore::HandleHold handleHold_;
  // Where the texts are read: through the hold, or (taken at once) in the store.
  std::optional<CellStore::TextHold> texts_;
  const char* content_;
};

// The block records of `block`: one record for each slice of rows (BlockSliceCount of them),
// the slices of a large block encoded on several threads. With `fileCells`, cells holding bytes
// of the loaded file are written as where those bytes are. Throws std::length_error when the
// records would take more than `limit` bytes and std::bad_alloc when memory runs out.
std::vector<std::string> EncodeBlockRecords(const BlockCells& block, bool fileCells, size_t limit);
int BlockSliceCount(const BlockCells& block);
// The records of slices first ... first + count - 1 alone, as EncodeBlockRecords makes them: a
// large block is encoded and written a few slices at a time.
std::vector<std::string> EncodeBlockSlices(const BlockCells& block, bool fileCells, int first,
                                           int count, size_t limit);
// The same for columns firstCol ... lastCol over `storageRows` as the cells are now.
std::vector<std::string> EncodeBlockRecords(const CellStore& cells, int32_t firstCol,
                                            int32_t lastCol, BlockRows storageRows, bool fileCells,
                                            bool origins, size_t limit);

// The origin of storage row `row`: the RecordHash of the record it was read from, 0 for none.
uint64_t RowOrigin(const CellStore& cells, int32_t row);
// The origins of `rows`, those of many rows hashed on several threads. Throws std::bad_alloc.
std::vector<uint64_t> RowOrigins(const CellStore& cells, const BlockRows& rows);

}  // namespace table
