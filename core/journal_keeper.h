#pragma once

// Keeps the recovery journal (recovery_journal.h) of the one open table: every change the
// table reports (Table::Changes) is appended on the thread that makes it, and a thread of the
// keeper's own writes and syncs it to disk at least once a second, so that the window never
// waits for the disk. A large block is only taken when told (JournalWriter::AppendBlock) and
// encoded by that thread, so that the window does not wait for that either; the table must
// outlive the keeper or its next Restart or Discard. The journal file is made at the first change
// after a load or a save: a table without changes has none. A table that comes from no file has an
// untitled journal (untitled_journal.h), which starts with the whole table as it is at its first
// change.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "journal_lock.h"
#include "recovery_journal.h"
#include "table.h"

namespace table {

class JournalKeeper final : public TableChangeSink {
 public:
  // Journals live in `folder` (with a trailing '/'), made when the first one is written.
  explicit JournalKeeper(std::string folder);
  // Writes what is pending and leaves the journal in place, as a crash would, but whole.
  ~JournalKeeper() override;
  JournalKeeper(const JournalKeeper&) = delete;
  JournalKeeper& operator=(const JournalKeeper&) = delete;

  // Where the journal of the table file `tablePath` lives: the file's name and a hash of its
  // whole path, so that tables of the same name in other folders keep journals of their own.
  std::string JournalPathFor(const std::string& tablePath) const;

  // The table matches its file again (loaded or saved): the journal of the changes before is
  // removed, and the changes from now on go into a new one for t's file. A table that does
  // not come from a file (the sample) is not journaled. `loaded`: t was just loaded from the
  // file, so cells that hold its bytes can be journaled as where they are in it; after a save
  // they are not in the file at those places any more.
  void Restart(const Table& t, bool loaded = false);
  // As Restart, the new journal starting with `records`: the changes restored from the
  // journal that `header` began, which keeps its place until the new one replaces it.
  void Restart(const Table& t, const JournalHeader& header,
               std::span<const JournalRecord* const> records);
  // The table comes from no file (the sample): its changes go into an untitled journal of
  // this keeper's own, under a name no other window holds (JournalLock) and no leftover
  // journal has, starting with the whole of t at its first change. A Restart for a file
  // ends it, as it ends every journal before: a Save As that succeeded removes it.
  void RestartUntitled(const Table& t);
  // As RestartUntitled, going on in the untitled journal at `path` (from ClaimLeftUntitled)
  // that `header` began, the new journal starting with `records` (the restored changes, the
  // table's start first), which keep their place until the new one replaces them.
  void RestartUntitled(const std::string& path, const JournalHeader& header,
                       std::span<const JournalRecord* const> records);
  // With no journal kept (after Discard): takes the hold on the first untitled journal that a
  // window ended without removing (a crash's leftover) and no window holds now, and returns
  // its path; empty when there is none.
  std::string ClaimLeftUntitled();
  // Where untitled journal `slot` (from 1) lives, in this keeper's folder or in `folder`.
  std::string UntitledJournalPath(int slot) const { return UntitledJournalPath(folder_, slot); }
  static std::string UntitledJournalPath(const std::string& folder, int slot);
  // How many untitled journals the windows may keep at once.
  static constexpr int kUntitledSlots = 64;

  // The changes were given up: the journal is removed, and nothing is journaled until the
  // next Restart, which starts unsorted.
  void Discard();
  // Takes the hold on the journal of the file `tablePath` (JournalLock) that a Restart for it
  // takes too: false when another window holds it. That window has the file open and keeps
  // that journal: it is neither offered nor removed here, and a Restart for the file then
  // journals nothing.
  bool Claim(const std::string& tablePath);
  // Writes what is pending and waits for the disk. False when the journal misses changes.
  bool FlushNow();
  // How many changes the table has told of, journaled or not: whether it changed since.
  uint64_t ChangeCount() const { return changeCount_; }

  // Called once per journal, on the thread that flushes (the keeper's own, FlushNow's caller or
  // the destructor's), when the journal starts missing changes (a write failed, memory ran
  // out, a change too large): `why` says what went wrong. The keeper is locked meanwhile: the
  // handler passes the news on and never calls back into the keeper.
  void SetTroubleHandler(std::function<void(const std::string& why)> handler);

  // How often the keeper's thread looks for changes to write.
  static constexpr std::chrono::milliseconds kFlushInterval{250};

  // TableChangeSink
  void CellChanged(const Table& t, int32_t col, int32_t storageRow) override;
  void BlockChanged(const Table& t, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                    int32_t lastRow) override;
  void BlockFilled(const Table& t, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                   int32_t lastRow, std::string_view text) override;
  void RowOrderInEffect(const Table& t) override;
  void ShapeChanged(const ShapeChange& change, std::string_view insertedTitle) override;
  void TitleChanged(const Table& t, int32_t col) override;
  void RowsReordered(std::span<const int32_t> order) override;
  void ReencodedToUtf8() override;
  // Journaled with the changes: a sort alone makes no journal, and one made before the first
  // change is written just before it.
  void SortChanged(std::string_view sortOrder) override;
  void StoredCellsChanged(const Table& t, int32_t firstCol, int32_t lastCol,
                          const BlockRows& rows) override;
  void CodePageChanged(const Table& t) override;

 private:
  void FlushThread();
  // Makes the journal file at its first pending change, then writes and syncs what is
  // pending. lifeMutex_ is held.
  bool FlushLocked();
  void ReportLocked(const std::string& why);
  // Forgets the journal, removing its file when this keeper made it. lifeMutex_ is held.
  void DropLocked();
  void StartLocked(const Table& t, bool loaded, bool origins);
  // Claim with lifeMutex_ held.
  bool ClaimLocked(const std::string& journalPath);
  // The first change to an untitled table: its journal starts with the whole table as it is
  // now, this change included. True when it did.
  bool StartUntitledNow();
  // A change is about to be journaled: what was held back until now goes first (the delimiter,
  // then the sort).
  void WriteHeldRecords();
  void Wake();

  const std::string folder_;
  uint64_t changeCount_ = 0;
  std::function<void(const std::string&)> onTrouble_;

  // The window's thread alone sets writer_ (under lifeMutex_) and appends to it; the keeper's
  // thread flushes it under lifeMutex_.
  std::mutex lifeMutex_;
  JournalLock lock_;
  std::unique_ptr<JournalWriter> writer_;
  std::string path_;
  JournalHeader header_;
  bool created_ = false;
  // path_ still holds the journal the restored changes came from: until the new journal
  // replaces it, it is what a crash would leave, and it ends with the new one.
  bool inherited_ = false;
  bool reported_ = false;
  // Whether the table's loaded bytes are the bytes of the file the journal is for.
  bool fileCells_ = false;
  // Whether the rows' origins are records of the file as it was loaded (not after a save,
  // whose file holds the rows at other places): each change then carries them.
  bool origins_ = false;
  // The display order a replay of the journal has reached: the identity, a sort's order
  // (known by its fingerprint, OrderFingerprint), or not known (after a restore, whose replay
  // ends wherever the restored records left it). A row change in a sorted table writes the
  // order only when a sort changed it since: the row changes move the replay's order as they
  // move the table's.
  enum class JournaledOrder { Identity, Sorted, Unknown };
  JournaledOrder journaledOrder_ = JournaledOrder::Identity;
  uint64_t journaledFingerprint_ = 0;
  // The untitled table whose journal has not started yet: the first change starts it.
  const Table* untitledStart_ = nullptr;
  // The table of the row change under way, between RowOrderInEffect and ShapeChanged.
  const Table* rowChangeTable_ = nullptr;
  // The sort shown (the "SortOrder" text, as SortChanged told it), whether the journal still
  // lacks it, and whether the journal holds a change yet (before one, the sort is held back).
  // The window's thread alone uses them.
  std::string sortOrder_;
  bool sortHeld_ = false;
  bool holdsChange_ = false;
  // The delimiter the table of a file was read with, which its journal starts with.
  char delimiter_ = ',';
  bool delimiterHeld_ = false;

  std::condition_variable wake_;
  bool flushSoon_ = false;
  bool stop_ = false;
  std::thread flusher_;
};

}  // namespace table
