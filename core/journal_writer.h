#pragma once

// The writer only adds to a memory buffer on the calls the window thread makes, and writes
// and syncs that buffer in Flush(), which another thread or a timer calls.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
  // With `origins`, each row's origin goes with it (8 bytes a row).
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

  // The most that may wait for a flush: a change bigger than this is not kept.
  static constexpr size_t kMaxPendingBytes = size_t{1} << 30;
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
  // be worked out (Seal) by the thread that writes it, so that the window's thread does not.
  struct Piece {
    std::string bytes;
    bool sealed = true;
  };
  static void Seal(Piece& piece);
  // Everything pending, in order, for writing; bufferMutex_ is held.
  std::vector<Piece> TakePendingLocked();
  // Writes the pieces to fd, sealing each first.
  static bool WritePieces(int fd, std::vector<Piece>& pieces);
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
