#include "journal_keeper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include "file_path.h"
#include "parallel.h"
#include "program_folder.h"
#include "untitled_journal.h"

namespace table {
namespace {

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool IsIdentity(const std::vector<int32_t>& dx) {
  for (size_t i = 1; i < dx.size(); ++i)
    if (dx[i] != static_cast<int32_t>(i)) return false;
  return true;
}

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A 64-bit fingerprint of a row order: each place and the row it shows mixed on their own and
// summed, so that two orders share one only by a chance of about 2^-64.
// A sum, so that the slices of a long order are summed on several threads.
uint64_t OrderFingerprint(const std::vector<int32_t>& dx) {
  constexpr size_t kRowsPerSlice = size_t{1} << 20;
  const int slices = ThreadsFor(dx.size(), kRowsPerSlice);
  std::vector<uint64_t> sums(static_cast<size_t>(slices), 0);
  RunParallel(slices, [&](int k) {
    const size_t from =
        std::max<size_t>(1, dx.size() * static_cast<size_t>(k) / static_cast<size_t>(slices));
    const size_t to = dx.size() * static_cast<size_t>(k + 1) / static_cast<size_t>(slices);
    uint64_t sum = 0;
    for (size_t i = from; i < to; ++i)
      sum += Mix((static_cast<uint64_t>(i) << 32) | static_cast<uint32_t>(dx[i]));
    sums[static_cast<size_t>(k)] = sum;
  });
  uint64_t sum = Mix(dx.size());
  for (const uint64_t part : sums) sum += part;
  return sum;
}

}  // namespace

JournalKeeper::JournalKeeper(std::string folder)
    : folder_(std::move(folder)), flusher_([this] { FlushThread(); }) {}

JournalKeeper::~JournalKeeper() {
  {
    std::lock_guard lock(lifeMutex_);
    stop_ = true;
  }
  wake_.notify_all();
  flusher_.join();
  std::lock_guard lock(lifeMutex_);
  FlushLocked();
}

std::string JournalKeeper::JournalPathFor(const std::string& tablePath) const {
  // Long enough to tell the files apart at a glance, short enough for any file system.
  const std::string name = NameOf(tablePath).substr(0, 100);
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(tablePath)));
  return folder_ + name + "." + hash + ".journal";
}

void JournalKeeper::SetTroubleHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(lifeMutex_);
  onTrouble_ = std::move(handler);
}

void JournalKeeper::DropLocked() {
  if (created_ || inherited_) ::unlink(path_.c_str());
  writer_.reset();
  created_ = false;
  inherited_ = false;
  reported_ = false;
  journaledOrder_ = JournaledOrder::Identity;
  untitledStart_ = nullptr;
  rowChangeTable_ = nullptr;
  // The new journal has no change yet; the sort shown, if any, waits for the first.
  holdsChange_ = false;
  sortHeld_ = !sortOrder_.empty();
  delimiterHeld_ = false;
}

bool JournalKeeper::ClaimLocked(const std::string& journalPath) {
  // Without a folder for the lock there is none for the journal either: that is told when
  // the journal is written.
  if (!EnsurePrivateFolder(folder_)) return true;
  return lock_.Take(journalPath) != JournalLock::Taken::HeldElsewhere;
}

bool JournalKeeper::Claim(const std::string& tablePath) {
  std::lock_guard lock(lifeMutex_);
  return ClaimLocked(JournalPathFor(tablePath));
}

void JournalKeeper::StartLocked(const Table& t, bool loaded, bool origins) {
  DropLocked();
  fileCells_ = loaded;
  origins_ = origins;
  if (t.FileName.empty() || !t.FileStamp.exists) {
    lock_.Release();
    return;
  }
  path_ = JournalPathFor(t.FileName);
  if (!ClaimLocked(path_)) return;
  // A restore reads the file with it again, whatever the file would say of itself then.
  delimiter_ = t.Delimiter;
  delimiterHeld_ = true;
  header_ = {.tablePath = t.FileName,
             .tableSize = t.FileStamp.size,
             .tableModifiedNs = t.FileStamp.modifiedNs,
             .codePage = t.CodePage,
             .startedNs = NowNs(),
             .tableDevice = t.FileStamp.device,
             .tableInode = t.FileStamp.inode,
             .tableChangedNs = t.FileStamp.changedNs};
  writer_ = std::make_unique<JournalWriter>();
}

void JournalKeeper::Restart(const Table& t, bool loaded) {
  std::lock_guard lock(lifeMutex_);
  // A table just loaded is shown unsorted; one just saved goes on in the order shown.
  if (loaded) sortOrder_.clear();
  StartLocked(t, loaded, loaded);
}

void JournalKeeper::Restart(const Table& t, const JournalHeader& header,
                            std::span<const JournalRecord* const> records) {
  {
    std::lock_guard lock(lifeMutex_);
    // The restored table is shown unsorted until the window sorts it as the journal says.
    sortOrder_.clear();
    // Onto a file changed since, the journal's file cells would name other bytes. The rows'
    // origins are the loaded file's records either way: a restore finds them by their bytes.
    StartLocked(t, JournalMatchesFile(header, t.FileStamp), true);
    if (!writer_) return;
    header_ = header;
    inherited_ = true;
    if (!records.empty()) WriteHeldRecords();
    for (const JournalRecord* record : records) writer_->AppendRecord(*record);
    // The restored table may have left the sort's order behind; the next row change says so.
    journaledOrder_ = JournaledOrder::Unknown;
  }
  Wake();
}

std::string JournalKeeper::UntitledJournalPath(const std::string& folder, int slot) {
  return folder + "untitled-" + std::to_string(slot) + ".journal";
}

void JournalKeeper::RestartUntitled(const Table& t) {
  std::lock_guard lock(lifeMutex_);
  sortOrder_.clear();
  DropLocked();
  fileCells_ = false;
  origins_ = false;
  path_.clear();
  for (int slot = 1; slot <= kUntitledSlots && path_.empty(); ++slot) {
    const std::string path = UntitledJournalPath(slot);
    // A journal there is another window's, live, or a leftover that waits for the next start.
    if (ClaimLocked(path) && !ReadDirectoryEntry(path).exists) path_ = path;
  }
  if (path_.empty()) {
    lock_.Release();
    ReportLocked("every untitled journal in " + folder_ + " is in use");
    return;
  }
  header_ = JournalHeader{};
  header_.codePage = t.CodePage;
  header_.startedNs = NowNs();
  writer_ = std::make_unique<JournalWriter>();
  untitledStart_ = &t;
}

void JournalKeeper::RestartUntitled(const std::string& path, const JournalHeader& header,
                                    std::span<const JournalRecord* const> records) {
  {
    std::lock_guard lock(lifeMutex_);
    sortOrder_.clear();
    DropLocked();
    fileCells_ = false;
    origins_ = false;
    path_ = path;
    if (!ClaimLocked(path_)) return;
    header_ = header;
    inherited_ = true;
    holdsChange_ = !records.empty();
    writer_ = std::make_unique<JournalWriter>();
    for (const JournalRecord* record : records) writer_->AppendRecord(*record);
    journaledOrder_ = JournaledOrder::Unknown;
  }
  Wake();
}

std::string JournalKeeper::ClaimLeftUntitled() {
  std::lock_guard lock(lifeMutex_);
  for (int slot = 1; slot <= kUntitledSlots; ++slot) {
    const std::string path = UntitledJournalPath(slot);
    if (ReadDirectoryEntry(path).exists && ClaimLocked(path)) return path;
  }
  lock_.Release();
  return {};
}

void JournalKeeper::WriteHeldRecords() {
  holdsChange_ = true;
  if (!writer_) return;
  if (delimiterHeld_) writer_->AppendDelimiter(delimiter_);
  delimiterHeld_ = false;
  if (!sortHeld_) return;
  writer_->AppendSortOrder(sortOrder_);
  sortHeld_ = false;
}

void JournalKeeper::SortChanged(std::string_view sortOrder) {
  if (sortOrder == sortOrder_) return;
  sortOrder_.assign(sortOrder);
  sortHeld_ = true;
  // Between changes the sort is written at once, so that it keeps its place among them: the
  // column changes after it move its columns.
  if (holdsChange_ && untitledStart_ == nullptr) WriteHeldRecords();
}

bool JournalKeeper::StartUntitledNow() {
  if (untitledStart_ == nullptr) return false;
  // Under the lock, so that the file is never made with a part of the table's start.
  std::lock_guard lock(lifeMutex_);
  const Table& t = *untitledStart_;
  untitledStart_ = nullptr;
  // A conversion to UTF-8 may be the first change.
  header_.codePage = t.CodePage;
  AppendUntitledStart(*writer_, t);
  WriteHeldRecords();
  return true;
}

void JournalKeeper::Discard() {
  std::lock_guard lock(lifeMutex_);
  // The sort shown was the table's whose changes were given up: the next table starts unsorted.
  sortOrder_.clear();
  DropLocked();
  lock_.Release();
}

bool JournalKeeper::FlushNow() {
  std::lock_guard lock(lifeMutex_);
  return FlushLocked();
}

void JournalKeeper::Wake() {
  {
    std::lock_guard lock(lifeMutex_);
    flushSoon_ = true;
  }
  wake_.notify_all();
}

void JournalKeeper::FlushThread() {
  std::unique_lock lock(lifeMutex_);
  while (!stop_) {
    wake_.wait_for(lock, kFlushInterval, [this] { return stop_ || flushSoon_; });
    flushSoon_ = false;
    if (!stop_) FlushLocked();
  }
}

void JournalKeeper::ReportLocked(const std::string& why) {
  if (reported_) return;
  reported_ = true;
  if (onTrouble_) onTrouble_(why);
}

bool JournalKeeper::FlushLocked() {
  if (!writer_) return true;
  if (!created_) {
    if (writer_->Pending() == 0) {
      if (!writer_->Failure().empty()) ReportLocked(writer_->Failure());
      return writer_->Failure().empty();
    }
    if (!EnsurePrivateFolder(folder_)) {
      ReportLocked("cannot make the folder " + folder_);
      return false;
    }
    const FileResult made = writer_->Create(path_, header_);
    if (!made.ok) {
      ReportLocked(made.error);
      return false;
    }
    created_ = true;
  }
  const bool flushed = writer_->Flush();
  if (!flushed) ReportLocked(writer_->Failure());
  return flushed;
}

void JournalKeeper::CellChanged(const Table& t, int32_t col, int32_t storageRow) {
  ++changeCount_;
  if (StartUntitledNow()) return;
  WriteHeldRecords();
  if (writer_)
    writer_->AppendCell(col, storageRow, t.D.Cell(col, storageRow),
                        origins_ ? RowOrigin(t.D, storageRow) : 0);
}

namespace {

// A block's columns and storage rows, clamped into the table.
struct StoredBlock {
  int32_t firstCol;
  int32_t lastCol;
  BlockRows rows;
};

// Nothing when no cell of the block is in the table: what a command wrote is inside it, but
// the block it was given may reach past it. A block over every row shown is every row stored,
// listed in storage order however the rows are sorted.
std::optional<StoredBlock> StoredBlockOf(const Table& t, int32_t firstCol, int32_t lastCol,
                                         int32_t firstRow, int32_t lastRow) {
  firstCol = std::max(firstCol, 1);
  firstRow = std::max(firstRow, 1);
  lastCol = std::min(lastCol, t.ColCount);
  lastRow = std::min(lastRow, t.RowCount);
  if (firstCol > lastCol || firstRow > lastRow) return std::nullopt;
  const size_t count = static_cast<size_t>(lastRow - firstRow + 1);
  return StoredBlock{firstCol, lastCol,
                     count == static_cast<size_t>(t.RowCount)
                         ? BlockRows::Range(1, count)
                         : BlockRows(std::span<const int32_t>(t.DX).subspan(
                               static_cast<size_t>(firstRow), count))};
}

}  // namespace

void JournalKeeper::BlockChanged(const Table& t, int32_t firstCol, int32_t lastCol,
                                 int32_t firstRow, int32_t lastRow) {
  ++changeCount_;
  if (!writer_ || StartUntitledNow()) return;
  WriteHeldRecords();
  if (const auto block = StoredBlockOf(t, firstCol, lastCol, firstRow, lastRow))
    writer_->AppendBlock(t.D, block->firstCol, block->lastCol, block->rows, fileCells_, origins_);
}

void JournalKeeper::BlockFilled(const Table& t, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                                int32_t lastRow, std::string_view text) {
  ++changeCount_;
  if (!writer_ || StartUntitledNow()) return;
  WriteHeldRecords();
  const auto block = StoredBlockOf(t, firstCol, lastCol, firstRow, lastRow);
  if (!block) return;
  // A large block's origins take a pass over every row: it goes the way of a changed block,
  // whose handles a thread of its own takes and the writer's thread encodes. Its cells share
  // one handle now, so it costs as few bytes as a filled one.
  const uint64_t cells = uint64_t(block->lastCol - block->firstCol + 1) * block->rows.size();
  if (origins_ && cells >= JournalWriter::kTakenCells) {
    writer_->AppendBlock(t.D, block->firstCol, block->lastCol, block->rows, fileCells_, origins_);
    return;
  }
  writer_->AppendFilledBlock(block->firstCol, block->lastCol, block->rows, text,
                             origins_ ? &t.D : nullptr);
}

void JournalKeeper::RowOrderInEffect(const Table& t) {
  // An untitled table's start, made after the change, is in the order the change left.
  if (!writer_ || untitledStart_ != nullptr) return;
  WriteHeldRecords();
  rowChangeTable_ = &t;
  // Only a sort's order is written out; the identity is a marker of no size.
  if (IsIdentity(t.DX)) {
    if (journaledOrder_ != JournaledOrder::Identity) writer_->AppendDisplayOrder({});
    journaledOrder_ = JournaledOrder::Identity;
    return;
  }
  const uint64_t fingerprint = OrderFingerprint(t.DX);
  if (journaledOrder_ == JournaledOrder::Sorted && fingerprint == journaledFingerprint_) return;
  writer_->AppendDisplayOrder(std::span<const int32_t>(t.DX).subspan(1));
  journaledOrder_ = JournaledOrder::Sorted;
  journaledFingerprint_ = fingerprint;
}

void JournalKeeper::ShapeChanged(const ShapeChange& change, std::string_view insertedTitle) {
  ++changeCount_;
  if (!writer_ || StartUntitledNow()) return;
  WriteHeldRecords();
  writer_->AppendShapeChange(change, insertedTitle);
  // The replay makes the same change to the same order, and so reaches the table's order.
  // Unsorted, a row change leaves the identity as it is.
  if (change.kind != ShapeChange::Kind::InsertColumns &&
      change.kind != ShapeChange::Kind::DeleteColumns && rowChangeTable_ != nullptr &&
      journaledOrder_ == JournaledOrder::Sorted)
    journaledFingerprint_ = OrderFingerprint(rowChangeTable_->DX);
  rowChangeTable_ = nullptr;
}

void JournalKeeper::TitleChanged(const Table& t, int32_t col) {
  ++changeCount_;
  if (StartUntitledNow()) return;
  WriteHeldRecords();
  if (writer_) writer_->AppendTitle(col, t.HeaderTitles[static_cast<size_t>(col)]);
}

void JournalKeeper::RowsReordered(std::span<const int32_t> order) {
  ++changeCount_;
  if (!writer_ || StartUntitledNow()) return;
  WriteHeldRecords();
  writer_->AppendRowOrder(order.subspan(1));
  // The replay of a kept order ends unsorted, as the table does.
  journaledOrder_ = JournaledOrder::Identity;
}

void JournalKeeper::StoredCellsChanged(const Table& t, int32_t firstCol, int32_t lastCol,
                                       const BlockRows& rows) {
  ++changeCount_;
  if (!writer_ || StartUntitledNow()) return;
  writer_->AppendBlock(t.D, firstCol, lastCol, rows, fileCells_, origins_);
}

void JournalKeeper::CodePageChanged(const Table& t) {
  ++changeCount_;
  if (StartUntitledNow()) return;
  if (writer_) writer_->AppendCodePage(t.CodePage);
}

void JournalKeeper::ReencodedToUtf8() {
  ++changeCount_;
  if (StartUntitledNow()) return;
  WriteHeldRecords();
  if (writer_) writer_->AppendReencodedUtf8();
}

}  // namespace table
