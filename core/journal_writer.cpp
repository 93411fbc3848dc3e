#include "journal_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "atomic_file.h"
#include "journal_block.h"
#include "journal_encoding.h"

namespace table {

namespace {

using journal_encoding::PatchU32;

size_t maxPendingBytes = JournalWriter::kMaxPendingBytes;

// A record of `type` filled in by `fill`, or nothing when memory runs out on the way.
template <typename Fill>
std::optional<JournalRecord> MakeRecord(JournalRecordType type, Fill fill) {
  try {
    JournalRecord r;
    r.type = type;
    fill(r);
    return r;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

constexpr const char* kOutOfMemory = "not enough memory to keep the change";
constexpr const char* kTooLarge = "a change was too large to keep";

// Orders of this many rows or more wait for their checksum until they are written.
constexpr size_t kUnsealedOrderRows = size_t{1} << 16;

char* PutLittleEndian(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<char>((v >> (8 * i)) & 0xFF);
  return p;
}

}  // namespace

void JournalWriter::SetMaxPendingBytesForTesting(size_t bytes) { maxPendingBytes = bytes; }

JournalWriter::~JournalWriter() {
  if (fd_ >= 0) ::close(fd_);
}

FileResult JournalWriter::Create(const std::string& path, const JournalHeader& header) {
  std::scoped_lock lock(fileMutex_);
  std::string head;
  std::string unkept;
  std::vector<Piece> taken;
  try {
    head = EncodeJournalHeader(header);
    std::lock_guard bufferLock(bufferMutex_);
    taken = TakePendingLocked();
  } catch (const std::bad_alloc&) {
    return FileResult::Failed(FileError("Cannot write", path, "out of memory"));
  }
  const FileResult written = ReplaceFile(
      path, [&](int fd) { return WriteAll(fd, head) && WritePieces(fd, taken, unkept); },
      // A kill while the first write runs leaves nothing behind in the journals' folder.
      TemporaryFile::Unnamed);
  const int fd = written.ok ? ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
  std::lock_guard bufferLock(bufferMutex_);
  if (!written.ok || fd < 0) {
    // Nothing of it reached the journal: it waits in front of what came meanwhile.
    try {
      taken.insert(taken.end(), std::make_move_iterator(done_.begin()),
                   std::make_move_iterator(done_.end()));
      done_ = std::move(taken);
    } catch (const std::bad_alloc&) {
      Fail(kOutOfMemory);
    }
    if (!written.ok) return written;
    return FileResult::Failed(FileError("Cannot open", path, std::strerror(errno)));
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  // What could not be encoded is missing: the journal holds what came before it.
  if (!unkept.empty()) Fail(unkept);
  return FileResult::Ok();
}

void JournalWriter::Seal(Piece& piece) {
  if (piece.sealed) return;
  const size_t crcAt = piece.bytes.size() - 4;
  PatchU32(piece.bytes, crcAt, Crc32(std::string_view(piece.bytes).substr(0, crcAt)));
  piece.sealed = true;
}

bool JournalWriter::WriteTakenBlock(int fd, TakenBlock& block, std::string& unkept) {
  block.WaitForCopy();
  if (!block.copied) {
    unkept = kOutOfMemory;
    return true;
  }
  // A few slices at a time, so that a block whose records take more than may wait for a flush
  // is kept all the same, one part after the other: as many as about half of that holds.
  const int slices = BlockSliceCount(block.cells);
  int atOnce = std::min(slices, kSlicesAtOnce / 2);
  for (int first = 0; first < slices;) {
    std::vector<std::string> records;
    try {
      records = EncodeBlockSlices(block.cells, block.fileCells, first, atOnce, maxPendingBytes);
    } catch (const std::bad_alloc&) {
      unkept = kOutOfMemory;
    } catch (const std::length_error&) {
      unkept = kTooLarge;
    }
    if (!unkept.empty()) {
      if (atOnce == 1) return true;
      // Too much at once: one slice at a time.
      unkept.clear();
      atOnce = 1;
      continue;
    }
    size_t bytes = 0;
    for (std::string& record : records) {
      if (!WriteAll(fd, record)) return false;
      bytes += record.size();
      std::string().swap(record);
    }
    first += static_cast<int>(records.size());
    const size_t perSlice = std::max<size_t>(1, bytes / std::max<size_t>(1, records.size()));
    atOnce = static_cast<int>(
        std::clamp<size_t>(maxPendingBytes / 2 / perSlice, 1, static_cast<size_t>(kSlicesAtOnce)));
  }
  return true;
}

bool JournalWriter::WritePieces(int fd, std::vector<Piece>& pieces, std::string& unkept) {
  for (Piece& piece : pieces) {
    if (piece.block) {
      if (!WriteTakenBlock(fd, *piece.block, unkept)) return false;
      if (!unkept.empty()) return true;
      continue;
    }
    Seal(piece);
    if (!WriteAll(fd, piece.bytes)) return false;
  }
  return true;
}

std::vector<JournalWriter::Piece> JournalWriter::TakePendingLocked() {
  std::vector<Piece> taken = std::move(done_);
  done_.clear();
  if (!buffer_.empty()) taken.push_back({std::move(buffer_)});
  buffer_.clear();
  // What is taken is no longer replaced by a later store of the same cell.
  lastCellStart_ = std::string::npos;
  return taken;
}

void JournalWriter::Fail(std::string why) {
  if (failed_) return;
  failed_ = true;
  failure_ = std::move(why);
}

size_t JournalWriter::PendingLocked() const {
  size_t bytes = buffer_.size();
  // A taken block counts as no bytes yet: its limit is applied once it is encoded.
  for (const Piece& piece : done_) bytes += piece.block ? 1 : piece.bytes.size();
  return bytes;
}

bool JournalWriter::Fits(size_t more) const { return PendingLocked() + more <= maxPendingBytes; }

void JournalWriter::Append(const std::optional<JournalRecord>& record) {
  std::lock_guard lock(bufferMutex_);
  if (failed_) return;
  if (!record) {
    Fail(kOutOfMemory);
    return;
  }
  try {
    const size_t start = buffer_.size();
    const std::string encoded = EncodeJournalRecord(*record);
    if (!Fits(encoded.size())) {
      Fail(kTooLarge);
      return;
    }
    buffer_ += encoded;
    lastCellStart_ = std::string::npos;
    if (record->type == JournalRecordType::Cell) {
      lastCellStart_ = start;
      lastCellCol_ = record->col;
      lastCellRow_ = record->row;
    }
  } catch (const std::bad_alloc&) {
    Fail(kOutOfMemory);
  }
}

void JournalWriter::AppendCell(int32_t col, int32_t storageRow, std::string_view bytes,
                               uint64_t origin) {
  {
    std::lock_guard lock(bufferMutex_);
    if (lastCellStart_ != std::string::npos && lastCellCol_ == col && lastCellRow_ == storageRow)
      buffer_.resize(lastCellStart_);
  }
  Append(MakeRecord(JournalRecordType::Cell, [&](JournalRecord& r) {
    r.col = col;
    r.row = storageRow;
    r.origin = origin;
    r.bytes.assign(bytes);
  }));
}

void JournalWriter::AppendTakenBlock(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                                     const BlockRows& storageRows, bool fileCells, bool origins) {
  {
    std::lock_guard lock(bufferMutex_);
    if (failed_) return;
  }
  // Taken here with holds on the store, copied on a thread of its own while the store's thread
  // goes on (it waits only if it changes the store before the copy is made), and encoded by the
  // thread that writes it.
  std::unique_ptr<TakenBlock> block;
  try {
    block = std::make_unique<TakenBlock>(
        BlockCells(cells, firstCol, lastCol, storageRows, origins, true), fileCells);
  } catch (const std::bad_alloc&) {
    std::lock_guard lock(bufferMutex_);
    Fail(kOutOfMemory);
    return;
  }
  TakenBlock* taken = block.get();
  const auto copy = [taken] {
    try {
      taken->cells.CopyHandles();
      taken->copied = true;
    } catch (const std::bad_alloc&) {
      // Not copied: the journal misses the block from there on.
    }
  };
  try {
    taken->copier = std::thread(copy);
  } catch (const std::system_error&) {
    copy();  // no thread for it: copied here
  }
  std::lock_guard lock(bufferMutex_);
  if (failed_) return;
  try {
    done_.reserve(done_.size() + 2);
    if (!buffer_.empty()) done_.push_back({std::move(buffer_)});
    buffer_.clear();
    done_.push_back({{}, true, std::move(block)});
    lastCellStart_ = std::string::npos;
  } catch (const std::bad_alloc&) {
    Fail(kOutOfMemory);
  }
}

void JournalWriter::AppendBlock(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                                const BlockRows& storageRows, bool fileCells, bool origins) {
  if (storageRows.empty() || firstCol > lastCol) return;
  if (static_cast<uint64_t>(lastCol - firstCol + 1) * storageRows.size() >= kTakenCells) {
    AppendTakenBlock(cells, firstCol, lastCol, storageRows, fileCells, origins);
    return;
  }
  std::lock_guard lock(bufferMutex_);
  if (failed_) return;
  try {
    const size_t pending = PendingLocked();
    std::vector<std::string> records =
        EncodeBlockRecords(cells, firstCol, lastCol, storageRows, fileCells, origins,
                           pending < maxPendingBytes ? maxPendingBytes - pending : 0);
    // Large records wait as they were made, so that nothing is copied again.
    done_.reserve(done_.size() + records.size() + 1);
    if (!buffer_.empty()) done_.push_back({std::move(buffer_)});
    buffer_.clear();
    for (std::string& record : records) done_.push_back({std::move(record)});
    lastCellStart_ = std::string::npos;
  } catch (const std::bad_alloc&) {
    Fail(kOutOfMemory);
  } catch (const std::length_error&) {
    Fail(kTooLarge);
  }
}

void JournalWriter::AppendFilledBlock(int32_t firstCol, int32_t lastCol,
                                      const BlockRows& storageRows, std::string_view text,
                                      const CellStore* originsOf) {
  if (storageRows.empty() || firstCol > lastCol) return;
  Append(MakeRecord(JournalRecordType::Block, [&](JournalRecord& r) {
    r.col = firstCol;
    r.cols = lastCol - firstCol + 1;
    for (size_t i = 0; i < storageRows.size();) {
      size_t j = i + 1;
      while (j < storageRows.size() && storageRows[j] == storageRows[j - 1] + 1) ++j;
      r.rows.push_back({storageRows[i], static_cast<int32_t>(j - i)});
      i = j;
    }
    r.texts.push_back(
        {.repeat = static_cast<uint64_t>(r.cols) * storageRows.size(), .bytes = std::string(text)});
    if (originsOf != nullptr) r.origins = RowOrigins(*originsOf, storageRows);
  }));
}

void JournalWriter::AppendShapeChange(const ShapeChange& change, std::string_view insertedTitle) {
  Append(MakeRecord(JournalRecordType::Shape, [&](JournalRecord& r) {
    r.shape = change;
    r.bytes.assign(insertedTitle);
  }));
}

void JournalWriter::AppendTitle(int32_t col, std::string_view bytes) {
  Append(MakeRecord(JournalRecordType::Title, [&](JournalRecord& r) {
    r.col = col;
    r.bytes.assign(bytes);
  }));
}

void JournalWriter::AppendOrder(JournalRecordType type, std::span<const int32_t> order) {
  // The record's bytes as EncodeJournalRecord makes them: type, length, count, the rows, CRC.
  const uint64_t payload = 4 + uint64_t{order.size()} * 4;
  std::lock_guard lock(bufferMutex_);
  if (failed_) return;
  if (payload > UINT32_MAX || !Fits(payload + 9)) {
    Fail(kTooLarge);
    return;
  }
  try {
    Piece piece{{}, false};
    std::string& bytes = piece.bytes;
    // Each byte written once: the rows are most of it.
    bytes.reserve(static_cast<size_t>(payload) + 9);
    char head[9];
    head[0] = static_cast<char>(type);
    PutLittleEndian(PutLittleEndian(head + 1, static_cast<uint32_t>(payload)),
                    static_cast<uint32_t>(order.size()));
    bytes.append(head, sizeof head);
    if constexpr (std::endian::native == std::endian::little) {
      bytes.append(reinterpret_cast<const char*>(order.data()), order.size() * 4);
    } else {
      char row[4];
      for (const int32_t r : order)
        bytes.append(row, PutLittleEndian(row, static_cast<uint32_t>(r)));
    }
    bytes.append(4, '\0');  // the checksum, once sealed
    // A small one is sealed now and joins the small records.
    if (order.size() < kUnsealedOrderRows) {
      Seal(piece);
      buffer_ += piece.bytes;
    } else {
      done_.reserve(done_.size() + 2);
      if (!buffer_.empty()) done_.push_back({std::move(buffer_)});
      buffer_.clear();
      done_.push_back(std::move(piece));
    }
    lastCellStart_ = std::string::npos;
  } catch (const std::bad_alloc&) {
    Fail(kOutOfMemory);
  }
}

void JournalWriter::AppendRowOrder(std::span<const int32_t> order) {
  AppendOrder(JournalRecordType::RowOrder, order);
}

void JournalWriter::AppendDisplayOrder(std::span<const int32_t> order) {
  AppendOrder(JournalRecordType::DisplayOrder, order);
}

void JournalWriter::AppendReencodedUtf8() {
  Append(MakeRecord(JournalRecordType::ReencodedUtf8, [](JournalRecord&) {}));
}

void JournalWriter::AppendSortOrder(std::string_view sortOrder) {
  Append(MakeRecord(JournalRecordType::SortOrder,
                    [&](JournalRecord& r) { r.bytes.assign(sortOrder); }));
}

void JournalWriter::AppendDelimiter(char delimiter) {
  Append(MakeRecord(JournalRecordType::Delimiter,
                    [&](JournalRecord& r) { r.bytes.assign(1, delimiter); }));
}

void JournalWriter::AppendCodePage(AnsiCodePage page) {
  Append(MakeRecord(JournalRecordType::CodePage,
                    [&](JournalRecord& r) { r.col = static_cast<int32_t>(page); }));
}

void JournalWriter::AppendRecord(const JournalRecord& record) {
  Append(MakeRecord(record.type, [&](JournalRecord& r) { r = record; }));
}

bool JournalWriter::Flush() {
  std::lock_guard fileLock(fileMutex_);
  std::vector<Piece> pending;
  {
    std::lock_guard lock(bufferMutex_);
    if (failed_ || fd_ < 0) return false;
    pending = TakePendingLocked();
  }
  if (pending.empty()) return true;
  std::string unkept;
  const bool written = WritePieces(fd_, pending, unkept);
  if (written && !unkept.empty()) {
    // The journal holds what came before the change it could not keep, synced below.
    std::lock_guard lock(bufferMutex_);
    Fail(unkept);
  }
  if (!written) {
    const std::string why = std::strerror(errno);
    std::lock_guard lock(bufferMutex_);
    // A partial write leaves a torn record; nothing after it could be trusted anyway.
    Fail(why);
    return false;
  }
  if (::fdatasync(fd_) != 0) {
    const std::string why = std::strerror(errno);
    std::lock_guard lock(bufferMutex_);
    Fail(why);
    return false;
  }
  return unkept.empty();
}

size_t JournalWriter::Pending() const {
  std::lock_guard lock(bufferMutex_);
  return PendingLocked();
}

std::string JournalWriter::Failure() const {
  std::lock_guard lock(bufferMutex_);
  return failure_;
}

}  // namespace table
