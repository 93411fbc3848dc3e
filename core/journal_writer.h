#pragma once

// The writer only adds to a memory buffer on the calls the window thread makes, and writes
// and syncs that buffer in Flush(), which another thread or a timer calls. A large block is
// only taken on the window thread (BlockCells: a copy of its handles and a hold on their texts)
// and encoded in Flush.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cell_store.h"
#include "file_result.h"
#include "journal_block.h"
#include "journal_format.h"
#include "table_shape.h"

namespace table {

// Appends changes to a journal file. Append* may be called from one thread while Flush runs
// on another; the Append calls never touch the file.
class JournalWriter {
 public:
  JournalWriter() = default;
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // Starts a new journal at `path` holding the header and what was appended so far,
  // replacing any file there. That reaches the disk whole or not at all (it is written beside
  // and renamed).
  [[nodiscard]] FileResult Create(const std::string& path, const JournalHeader& header);

  // A cell stored again before a flush replaces its earlier record, so that the keystrokes of
  // an edit cost one record between flushes.
  // `origin`: the row's (see the format above), 0 when not known.
  void AppendCell(int32_t col, int32_t storageRow, std::string_view bytes, uint64_t origin = 0);
  // Columns firstCol ... lastCol of the storage rows in `storageRows`, as they are in `cells`
  // now. Equal handles side by side are written once with their count, so a block emptied or
  // filled with one text costs a few bytes whatever its size. With `fileCells`, cells that
  // hold bytes of the loaded file are written as where they are in it (a few bytes a cell).
  // With `origins`, each row's origin goes with it (8 bytes a row). A block of kTakenCells or
  // more is only taken now (BlockCells, a few bytes a cell) and encoded by Flush, which then
  // reads its texts in `cells`: the store must outlive the writer or its next Flush.
  void AppendBlock(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                   const BlockRows& storageRows, bool fileCells, bool origins);
  // The same for a block every cell of which holds `text`: one run, whatever its size, and
  // the origins of the rows in `originsOf` when it is given.
  void AppendFilledBlock(int32_t firstCol, int32_t lastCol, const BlockRows& storageRows,
                         std::string_view text, const CellStore* originsOf = nullptr);
  void AppendShapeChange(const ShapeChange& change, std::string_view insertedTitle);
  void AppendTitle(int32_t col, std::string_view bytes);
  void AppendRowOrder(std::span<const int32_t> order);
  void AppendDisplayOrder(std::span<const int32_t> order);
  void AppendReencodedUtf8();
  void AppendSortOrder(std::string_view sortOrder);
  void AppendDelimiter(char delimiter);
  void AppendCodePage(AnsiCodePage page);
  void AppendRecord(const JournalRecord& record);

  // Writes what was appended since the last flush and syncs it to disk. False once a write,
  // a sync or an append failed (the journal then misses changes).
  [[nodiscard]] bool Flush();
  // Bytes appended and not yet flushed.
  size_t Pending() const;
  // Why the journal misses changes; empty while it does not.
  std::string Failure() const;

  // The most that may wait for a flush: a change bigger than this is not kept. A large block
  // (kTakenCells) waits as taken and is encoded a few records at a time, each at most this.
  static constexpr size_t kMaxPendingBytes = size_t{1} << 30;
  // Blocks of this many cells or more are encoded by Flush, not by AppendBlock.
  static constexpr uint64_t kTakenCells = uint64_t{1} << 18;
  static void SetMaxPendingBytesForTesting(size_t bytes);

 private:
  // Adds the record's encoding; nothing (memory ran out making it) marks the journal failed.
  void Append(const std::optional<JournalRecord>& record);
  // Marks the journal failed for `why`; bufferMutex_ is held.
  void Fail(std::string why);
  // Whether `more` bytes still fit below the pending limit; bufferMutex_ is held.
  bool Fits(size_t more) const;
  size_t PendingLocked() const;
  // A record as it waits for the disk. A large one may wait unsealed, its checksum still to
  // be worked out (Seal) by the thread that writes it, so that the window's thread does not;
  // a large block waits as taken, its handles copied by a thread of its own (`copier`, which
  // sets `copied` once they are) and its records still to be encoded by the thread that writes.
  struct TakenBlock {
    TakenBlock(BlockCells taken, bool file) : cells(std::move(taken)), fileCells(file) {}
    // Waits for the copy: the store may be going away.
    ~TakenBlock() { WaitForCopy(); }
    void WaitForCopy() {
      if (copier.joinable()) copier.join();
    }
    BlockCells cells;
    bool fileCells;
    std::thread copier;
    bool copied = false;
  };
  struct Piece {
    std::string bytes;
    bool sealed = true;
    std::unique_ptr<TakenBlock> block = nullptr;
  };
  static void Seal(Piece& piece);
  // Everything pending, in order, for writing; bufferMutex_ is held.
  std::vector<Piece> TakePendingLocked();
  // AppendBlock for a block of kTakenCells or more.
  void AppendTakenBlock(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                        const BlockRows& storageRows, bool fileCells, bool origins);
  // Writes the pieces to fd, sealing each first and encoding the taken blocks. Stops at the
  // first piece that cannot be written, false, or encoded, with why in `unkept`.
  static bool WritePieces(int fd, std::vector<Piece>& pieces, std::string& unkept);
  // Encodes a taken block and writes its records, a few at a time (kSlicesAtOnce at most);
  // `unkept` as above.
  static bool WriteTakenBlock(int fd, TakenBlock& block, std::string& unkept);
  static constexpr int kSlicesAtOnce = 8;
  // A row order record of `type` (RowOrder, DisplayOrder), written out without going through a
  // JournalRecord: a sort's order of many rows takes only a copy.
  void AppendOrder(JournalRecordType type, std::span<const int32_t> order);

  mutable std::mutex bufferMutex_;
  // What waits for the disk: the records of large blocks as they were made, then the small
  // records after them.
  std::vector<Piece> done_;
  std::string buffer_;
  // Where the last record in buffer_ starts when it is a cell record, and for which cell.
  size_t lastCellStart_ = std::string::npos;
  int32_t lastCellCol_ = 0;
  int32_t lastCellRow_ = 0;
  bool failed_ = false;
  std::string failure_;
  std::mutex fileMutex_;
  int fd_ = -1;
};

}  // namespace table
