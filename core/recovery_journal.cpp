#include "recovery_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "atomic_file.h"
#include "byte_buffer.h"
#include "code_page_conversion.h"
#include "file_bytes.h"

namespace table {
namespace {

constexpr std::string_view kMagic = "TBLJRNL\n";
constexpr size_t kRecordOverhead = 1 + 4 + 4;

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }

// Reads little-endian numbers from a bounded span; every read checks what is left.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - at_; }
  size_t At() const { return at_; }
  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool U64(uint64_t& v) {
    int64_t i = 0;
    if (!I64(i)) return false;
    v = static_cast<uint64_t>(i);
    return true;
  }
  bool I64(int64_t& v) {
    if (Left() < 8) return false;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
      u |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
    at_ += 8;
    v = static_cast<int64_t>(u);
    return true;
  }
  bool Bytes(size_t n, std::string_view& v) {
    if (Left() < n) return false;
    v = bytes_.substr(at_, n);
    at_ += n;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

bool ValidShapeKind(int32_t kind) {
  return kind >= static_cast<int32_t>(ShapeChange::Kind::InsertRows) &&
         kind <= static_cast<int32_t>(ShapeChange::Kind::MoveRow);
}

// A block's payload. Every count is believed only as far as the bytes really hold it: a run
// takes 8 bytes, a run of texts at least 12.
bool DecodeBlock(Cursor& in, JournalRecord& record) {
  record.type = JournalRecordType::Block;
  uint32_t runs = 0;
  if (!in.I32(record.col) || !in.I32(record.cols) || !in.U32(runs) ||
      in.Left() < static_cast<size_t>(runs) * 8)
    return false;
  record.rows.resize(runs);
  for (JournalRowRun& run : record.rows) {
    in.I32(run.first);
    in.I32(run.count);
  }
  while (in.Left() > 0) {
    JournalTextRun text;
    uint32_t length = 0;
    std::string_view bytes;
    if (!in.U64(text.repeat) || !in.U32(length) || !in.Bytes(length, bytes)) return false;
    text.bytes.assign(bytes);
    record.texts.push_back(std::move(text));
  }
  return true;
}

// The record in `payload`, or false when it makes no sense for its type.
bool DecodePayload(uint8_t type, std::string_view payload, JournalRecord& record) {
  Cursor in(payload);
  switch (type) {
    case static_cast<uint8_t>(JournalRecordType::Cell): {
      record.type = JournalRecordType::Cell;
      std::string_view text;
      if (!in.I32(record.col) || !in.I32(record.row) || !in.Bytes(in.Left(), text)) return false;
      record.bytes.assign(text);
      return true;
    }
    case static_cast<uint8_t>(JournalRecordType::Shape): {
      record.type = JournalRecordType::Shape;
      int32_t kind = 0;
      std::string_view title;
      if (!in.I32(kind) || !ValidShapeKind(kind) || !in.I32(record.shape.first) ||
          !in.I32(record.shape.count) || !in.I32(record.shape.to) || !in.Bytes(in.Left(), title))
        return false;
      record.shape.kind = static_cast<ShapeChange::Kind>(kind);
      record.bytes.assign(title);
      return true;
    }
    case static_cast<uint8_t>(JournalRecordType::Title): {
      record.type = JournalRecordType::Title;
      std::string_view text;
      if (!in.I32(record.col) || !in.Bytes(in.Left(), text)) return false;
      record.bytes.assign(text);
      return true;
    }
    case static_cast<uint8_t>(JournalRecordType::RowOrder): {
      record.type = JournalRecordType::RowOrder;
      uint32_t count = 0;
      // The count is believed only when the payload really holds that many rows.
      if (!in.U32(count) || in.Left() != static_cast<size_t>(count) * 4) return false;
      record.order.resize(count);
      for (auto& r : record.order) in.I32(r);
      return true;
    }
    case static_cast<uint8_t>(JournalRecordType::ReencodedUtf8):
      record.type = JournalRecordType::ReencodedUtf8;
      return payload.empty();
    case static_cast<uint8_t>(JournalRecordType::DisplayOrder): {
      record.type = JournalRecordType::DisplayOrder;
      uint32_t count = 0;
      if (!in.U32(count) || in.Left() != static_cast<size_t>(count) * 4) return false;
      record.order.resize(count);
      for (auto& r : record.order) in.I32(r);
      return true;
    }
    case static_cast<uint8_t>(JournalRecordType::Block):
      return DecodeBlock(in, record);
    default:
      return false;
  }
}

// Storage row i becomes what storage row order[i - 1] was; DX becomes the identity. False,
// with the table as it was, when `order` is not a permutation of its rows or memory runs out.
enum class OrderResult { Done, Misfit, OutOfMemory };

// DX[1 ...] as `order`, when it is a permutation of the rows.
bool ReadOrder(const Table& t, const std::vector<int32_t>& order, std::vector<int32_t>& dx) {
  if (order.size() != static_cast<size_t>(t.RowCount)) return false;
  std::vector<char> seen(order.size() + 1, 0);
  for (int32_t r : order) {
    if (r < 1 || r > t.RowCount || seen[static_cast<size_t>(r)]) return false;
    seen[static_cast<size_t>(r)] = 1;
  }
  dx.assign(1, 0);
  dx.insert(dx.end(), order.begin(), order.end());
  return true;
}

OrderResult ApplyRowOrder(Table& t, const std::vector<int32_t>& order) {
  try {
    std::vector<int32_t> dx;
    if (!ReadOrder(t, order, dx)) return OrderResult::Misfit;
    // Rows move as handles, as the sort that made the order moved them.
    if (!t.D.ReorderRows(dx)) return OrderResult::OutOfMemory;
  } catch (const std::bad_alloc&) {
    return OrderResult::OutOfMemory;
  }
  ResetRowOrder(t);
  return OrderResult::Done;
}

OrderResult ApplyDisplayOrder(Table& t, const std::vector<int32_t>& order) {
  if (order.empty()) {
    ResetRowOrder(t);
    return OrderResult::Done;
  }
  try {
    std::vector<int32_t> dx;
    if (!ReadOrder(t, order, dx)) return OrderResult::Misfit;
    t.DX = std::move(dx);
  } catch (const std::bad_alloc&) {
    return OrderResult::OutOfMemory;
  }
  return OrderResult::Done;
}

enum class BlockResult { Done, NoneFit, Misfit, OutOfMemory };

// Whether the runs name each storage row at most once, as a block of a table does. Runs that
// overlap would make one record cost the table's size once per run.
bool RunsAreDistinct(const std::vector<JournalRowRun>& runs) {
  std::vector<JournalRowRun> sorted = runs;
  std::sort(sorted.begin(), sorted.end(),
            [](const JournalRowRun& a, const JournalRowRun& b) { return a.first < b.first; });
  int64_t next = 1;
  for (const JournalRowRun& run : sorted) {
    if (run.first < 1 || run.count < 1 || run.first < next) return false;
    next = int64_t{run.first} + run.count;
    if (next - 1 > INT32_MAX) return false;
  }
  return true;
}

// Writes a block's cells. Onto a changed file (`skipOutside`) the cells outside the table are
// left out; otherwise such a block is a misfit and nothing of it is written. Only the cells
// inside the table are visited, however many the block claims.
BlockResult ApplyBlock(Table& t, const JournalRecord& record, bool skipOutside) {
  if (record.col < 1 || record.cols < 1) return BlockResult::Misfit;
  const int64_t lastCol = int64_t{record.col} + record.cols - 1;
  bool any = false;
  try {
    if (!RunsAreDistinct(record.rows)) return BlockResult::Misfit;
    // Distinct rows of int32 numbers: at most 2^31 of them, so no count here overflows.
    uint64_t rows = 0;
    bool inside = lastCol <= t.ColCount;
    for (const JournalRowRun& run : record.rows) {
      rows += static_cast<uint64_t>(run.count);
      if (int64_t{run.first} + run.count - 1 > t.RowCount) inside = false;
    }
    const uint64_t cells = rows * static_cast<uint64_t>(record.cols);
    uint64_t written = 0;
    for (const JournalTextRun& text : record.texts) {
      if (text.repeat > cells - written) return BlockResult::Misfit;
      written += text.repeat;
    }
    if (written != cells) return BlockResult::Misfit;
    if (!inside && !skipOutside) return BlockResult::Misfit;

    // The texts are listed cell by cell over the runs in their order, each run row by row:
    // `base` is where the run's first cell is in that list, `textEnd` where the text in hand
    // ends.
    const int32_t endCol = static_cast<int32_t>(std::min<int64_t>(lastCol, t.ColCount));
    size_t text = 0;
    uint64_t textEnd = record.texts.empty() ? 0 : record.texts[0].repeat;
    CellHandle h = 0;
    bool added = false;
    uint64_t base = 0;
    for (const JournalRowRun& run : record.rows) {
      const int64_t endRow = std::min<int64_t>(int64_t{run.first} + run.count - 1, t.RowCount);
      for (int64_t row = run.first; row <= endRow; ++row) {
        for (int32_t col = record.col; col <= endCol; ++col) {
          const uint64_t at =
              base + static_cast<uint64_t>(row - run.first) * static_cast<uint64_t>(record.cols) +
              static_cast<uint64_t>(col - record.col);
          while (at >= textEnd) {
            textEnd += record.texts[++text].repeat;
            added = false;
          }
          if (!added) {
            h = t.D.AddText(record.texts[text].bytes);
            added = true;
          }
          t.D.SetHandle(col, static_cast<int32_t>(row), h);
          any = true;
        }
      }
      base += static_cast<uint64_t>(run.count) * static_cast<uint64_t>(record.cols);
    }
    return any || cells == 0 ? BlockResult::Done : BlockResult::NoneFit;
  } catch (const std::bad_alloc&) {
    return BlockResult::OutOfMemory;
  }
}

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  crc = ~crc;
  for (char ch : bytes) crc = table[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string EncodeJournalHeader(const JournalHeader& header, uint32_t version) {
  std::string out(kMagic);
  PutU32(out, version);
  PutU32(out, header.codePage == AnsiCodePage::Utf8 ? 0 : 1252);
  PutU64(out, static_cast<uint64_t>(header.tableSize));
  PutU64(out, static_cast<uint64_t>(header.tableModifiedNs));
  PutU64(out, static_cast<uint64_t>(header.startedNs));
  PutU32(out, static_cast<uint32_t>(header.tablePath.size()));
  out += header.tablePath;
  PutU32(out, Crc32(out));
  return out;
}

std::string EncodeJournalRecord(const JournalRecord& record) {
  std::string payload;
  switch (record.type) {
    case JournalRecordType::Cell:
      PutI32(payload, record.col);
      PutI32(payload, record.row);
      payload += record.bytes;
      break;
    case JournalRecordType::Shape:
      PutI32(payload, static_cast<int32_t>(record.shape.kind));
      PutI32(payload, record.shape.first);
      PutI32(payload, record.shape.count);
      PutI32(payload, record.shape.to);
      payload += record.bytes;
      break;
    case JournalRecordType::Title:
      PutI32(payload, record.col);
      payload += record.bytes;
      break;
    case JournalRecordType::RowOrder:
      PutU32(payload, static_cast<uint32_t>(record.order.size()));
      for (int32_t r : record.order) PutI32(payload, r);
      break;
    case JournalRecordType::ReencodedUtf8:
      break;
    case JournalRecordType::DisplayOrder:
      PutU32(payload, static_cast<uint32_t>(record.order.size()));
      for (int32_t r : record.order) PutI32(payload, r);
      break;
    case JournalRecordType::Block:
      PutI32(payload, record.col);
      PutI32(payload, record.cols);
      PutU32(payload, static_cast<uint32_t>(record.rows.size()));
      for (const JournalRowRun& run : record.rows) {
        PutI32(payload, run.first);
        PutI32(payload, run.count);
      }
      for (const JournalTextRun& text : record.texts) {
        PutU64(payload, text.repeat);
        PutU32(payload, static_cast<uint32_t>(text.bytes.size()));
        payload += text.bytes;
      }
      break;
  }
  std::string out;
  out.reserve(payload.size() + kRecordOverhead);
  out.push_back(static_cast<char>(record.type));
  PutU32(out, static_cast<uint32_t>(payload.size()));
  out += payload;
  PutU32(out, Crc32(out));
  return out;
}

JournalContents ParseJournal(std::string_view bytes) {
  JournalContents result;
  try {
    if (bytes.size() < kMagic.size()) {
      result.state =
          kMagic.starts_with(bytes) ? JournalState::Truncated : JournalState::NotAJournal;
      return result;
    }
    if (bytes.substr(0, kMagic.size()) != kMagic) {
      result.state = JournalState::NotAJournal;
      return result;
    }
    Cursor in(bytes);
    std::string_view skip;
    in.Bytes(kMagic.size(), skip);
    uint32_t version = 0;
    if (!in.U32(version)) {
      result.state = JournalState::Truncated;
      return result;
    }
    if (version != kJournalVersion) {
      result.state = JournalState::OtherVersion;
      return result;
    }
    uint32_t codePage = 0, pathLength = 0, crc = 0;
    std::string_view path;
    if (!in.U32(codePage) || !in.I64(result.header.tableSize) ||
        !in.I64(result.header.tableModifiedNs) || !in.I64(result.header.startedNs) ||
        !in.U32(pathLength) || !in.Bytes(pathLength, path)) {
      result.state = JournalState::Truncated;
      return result;
    }
    const size_t headerEnd = in.At();
    if (!in.U32(crc)) {
      result.state = JournalState::Truncated;
      return result;
    }
    if (crc != Crc32(bytes.substr(0, headerEnd)) || (codePage != 0 && codePage != 1252)) {
      result.state = JournalState::Corrupt;
      return result;
    }
    result.header.codePage = codePage == 0 ? AnsiCodePage::Utf8 : AnsiCodePage::Windows1252;
    result.header.tablePath.assign(path);
    result.headerValid = true;

    while (in.Left() > 0) {
      const size_t start = in.At();
      uint8_t type = 0;
      uint32_t length = 0;
      std::string_view payload;
      if (!in.U8(type) || !in.U32(length) || !in.Bytes(length, payload) || !in.U32(crc)) {
        result.state = JournalState::Truncated;
        return result;
      }
      JournalRecord record;
      if (crc != Crc32(bytes.substr(start, in.At() - 4 - start)) ||
          !DecodePayload(type, payload, record)) {
        result.state = JournalState::Corrupt;
        return result;
      }
      result.records.push_back(std::move(record));
    }
    result.state = JournalState::Valid;
  } catch (const std::bad_alloc&) {
    result.state = JournalState::Unreadable;
    result.records.clear();
    result.error = "not enough memory to read the journal";
  }
  return result;
}

JournalContents ReadJournal(const std::string& path) {
  ByteBuffer bytes;
  const FileResult read = ReadFileBytes(path, bytes);
  if (!read.ok) {
    JournalContents result;
    result.state = JournalState::Unreadable;
    result.error = read.error;
    return result;
  }
  return ParseJournal(std::string_view(bytes.data(), bytes.size()));
}

bool JournalMatchesFile(const JournalHeader& header, const DirectoryEntry& file) {
  return file.exists && !file.isDirectory && file.size == header.tableSize &&
         file.modifiedNs == header.tableModifiedNs;
}

namespace {

// Nobody hears of the replay's changes while it runs: they were heard when they were made.
class ChangesSilenced {
 public:
  explicit ChangesSilenced(Table& t) : t_(t), sink_(t.Changes) { t.Changes = nullptr; }
  ~ChangesSilenced() { t_.Changes = sink_; }
  ChangesSilenced(const ChangesSilenced&) = delete;
  ChangesSilenced& operator=(const ChangesSilenced&) = delete;

 private:
  Table& t_;
  TableChangeSink* sink_;
};

ReplayOutcome ReplayRecords(Table& t, const JournalContents& journal, const ReplayOptions& options);

}  // namespace

ReplayOutcome ReplayJournal(Table& t, const JournalContents& journal,
                            const ReplayOptions& options) {
  const ChangesSilenced silenced(t);
  ReplayOutcome outcome = ReplayRecords(t, journal, options);
  // The display order only served the row changes; the rows are shown as they are stored.
  ResetRowOrder(t);
  return outcome;
}

namespace {

ReplayOutcome ReplayRecords(Table& t, const JournalContents& journal,
                            const ReplayOptions& options) {
  ReplayOutcome outcome;
  const bool damaged =
      journal.state == JournalState::Truncated || journal.state == JournalState::Corrupt;
  if (!journal.headerValid ||
      (journal.state != JournalState::Valid && !(damaged && options.acceptRecordsBeforeDamage))) {
    outcome.result = ReplayResult::Refused;
    return outcome;
  }
  if (journal.header.codePage != t.CodePage) {
    outcome.result = ReplayResult::OtherCodePage;
    return outcome;
  }
  // A misfit stops a replay onto the file the journal was made for, since the edits after it
  // would land in the wrong places; onto a changed file it is skipped.
  auto misfit = [&]() {
    if (options.tableFileChanged) {
      ++outcome.skipped;
      return false;
    }
    outcome.result = ReplayResult::RecordMisfit;
    return true;
  };
  for (const JournalRecord& record : journal.records) {
    switch (record.type) {
      case JournalRecordType::Cell:
        if (record.col < 1 || record.col > t.ColCount || record.row < 1 ||
            record.row > t.RowCount) {
          if (misfit()) return outcome;
          continue;
        }
        if (!t.D.SetCell(record.col, record.row, record.bytes)) {
          outcome.result = ReplayResult::OutOfMemory;
          return outcome;
        }
        break;
      case JournalRecordType::Shape: {
        const ShapeResult r = ApplyShapeChange(t, record.shape, record.bytes);
        if (r == ShapeResult::OutOfMemory) {
          outcome.result = ReplayResult::OutOfMemory;
          return outcome;
        }
        if (r != ShapeResult::Done) {
          if (misfit()) return outcome;
          continue;
        }
        break;
      }
      case JournalRecordType::Title:
        if (record.col < 1 || record.col > t.ColCount) {
          if (misfit()) return outcome;
          continue;
        }
        try {
          t.HeaderTitles[static_cast<size_t>(record.col)] = record.bytes;
        } catch (const std::bad_alloc&) {
          outcome.result = ReplayResult::OutOfMemory;
          return outcome;
        }
        break;
      case JournalRecordType::RowOrder: {
        const OrderResult r = ApplyRowOrder(t, record.order);
        if (r == OrderResult::OutOfMemory) {
          outcome.result = ReplayResult::OutOfMemory;
          return outcome;
        }
        if (r == OrderResult::Misfit) {
          if (misfit()) return outcome;
          continue;
        }
        break;
      }
      case JournalRecordType::ReencodedUtf8:
        if (!ConvertToUtf8(t)) {
          outcome.result = ReplayResult::OutOfMemory;
          return outcome;
        }
        break;
      case JournalRecordType::DisplayOrder: {
        const OrderResult r = ApplyDisplayOrder(t, record.order);
        if (r == OrderResult::OutOfMemory) {
          outcome.result = ReplayResult::OutOfMemory;
          return outcome;
        }
        if (r == OrderResult::Misfit) {
          if (misfit()) return outcome;
          continue;
        }
        // Not a change of the table: the records after it need it.
        outcome.appliedRecords.push_back(static_cast<size_t>(&record - journal.records.data()));
        continue;
      }
      case JournalRecordType::Block: {
        const BlockResult r = ApplyBlock(t, record, options.tableFileChanged);
        if (r == BlockResult::OutOfMemory) {
          outcome.result = ReplayResult::OutOfMemory;
          return outcome;
        }
        if (r == BlockResult::Misfit || r == BlockResult::NoneFit) {
          if (misfit()) return outcome;
          continue;
        }
        break;
      }
    }
    ++outcome.applied;
    outcome.appliedRecords.push_back(static_cast<size_t>(&record - journal.records.data()));
    t.Dirty = 1;
  }
  return outcome;
}

}  // namespace

namespace {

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

}  // namespace

void JournalWriter::SetMaxPendingBytesForTesting(size_t bytes) { maxPendingBytes = bytes; }

JournalWriter::~JournalWriter() {
  if (fd_ >= 0) ::close(fd_);
}

FileResult JournalWriter::Create(const std::string& path, const JournalHeader& header) {
  std::string head;
  size_t taken = 0;
  std::scoped_lock lock(fileMutex_);
  try {
    head = EncodeJournalHeader(header);
    std::lock_guard bufferLock(bufferMutex_);
    head += buffer_;
    taken = buffer_.size();
    // What goes with the header is no longer replaced by a later store of the same cell.
    lastCellStart_ = std::string::npos;
  } catch (const std::bad_alloc&) {
    return FileResult::Failed(FileError("Cannot write", path, "out of memory"));
  }
  const FileResult written = ReplaceFile(
      path, [&](int fd) { return WriteAll(fd, head); }, TemporaryFile::Named);
  if (!written.ok) return written;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return FileResult::Failed(FileError("Cannot open", path, std::strerror(errno)));
  std::lock_guard bufferLock(bufferMutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  // What was written with the header; appends made meanwhile stay for the next flush.
  buffer_.erase(0, taken);
  if (lastCellStart_ != std::string::npos) lastCellStart_ -= taken;
  return FileResult::Ok();
}

void JournalWriter::Fail(std::string why) {
  if (failed_) return;
  failed_ = true;
  failure_ = std::move(why);
}

bool JournalWriter::Fits(size_t more) {
  if (buffer_.size() + more <= maxPendingBytes) return true;
  Fail(kTooLarge);
  return false;
}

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
    if (!Fits(encoded.size())) return;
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

void JournalWriter::AppendCell(int32_t col, int32_t storageRow, std::string_view bytes) {
  {
    std::lock_guard lock(bufferMutex_);
    if (lastCellStart_ != std::string::npos && lastCellCol_ == col && lastCellRow_ == storageRow)
      buffer_.resize(lastCellStart_);
  }
  Append(MakeRecord(JournalRecordType::Cell, [&](JournalRecord& r) {
    r.col = col;
    r.row = storageRow;
    r.bytes.assign(bytes);
  }));
}

void JournalWriter::AppendBlock(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                                std::span<const int32_t> storageRows) {
  AppendBlockRows(cells, firstCol, lastCol, storageRows.size(),
                  [storageRows](size_t i) { return storageRows[i]; });
}

void JournalWriter::AppendBlock(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                                int32_t firstRow, int32_t lastRow) {
  if (firstRow > lastRow) return;
  AppendBlockRows(cells, firstCol, lastCol, static_cast<size_t>(lastRow - firstRow) + 1,
                  [firstRow](size_t i) { return firstRow + static_cast<int32_t>(i); });
}

template <typename RowAt>
void JournalWriter::AppendBlockRows(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                                    size_t rows, RowAt rowAt) {
  std::lock_guard lock(bufferMutex_);
  if (failed_) return;
  const size_t start = buffer_.size();
  try {
    buffer_.push_back(static_cast<char>(JournalRecordType::Block));
    PutU32(buffer_, 0);  // the payload's length, once it is known
    PutI32(buffer_, firstCol);
    PutI32(buffer_, lastCol - firstCol + 1);
    const size_t runCountAt = buffer_.size();
    PutU32(buffer_, 0);
    uint32_t runs = 0;
    for (size_t i = 0; i < rows;) {
      size_t j = i + 1;
      while (j < rows && rowAt(j) == rowAt(j - 1) + 1) ++j;
      PutI32(buffer_, rowAt(i));
      PutI32(buffer_, static_cast<int32_t>(j - i));
      ++runs;
      i = j;
    }
    for (int k = 0; k < 4; ++k)
      buffer_[runCountAt + k] = static_cast<char>((runs >> (8 * k)) & 0xFF);
    CellHandle run = 0;
    uint64_t repeat = 0;
    auto put = [&]() {
      const std::string_view text = cells.Text(run);
      if (!Fits(12 + text.size())) throw std::length_error(kTooLarge);
      PutU64(buffer_, repeat);
      PutU32(buffer_, static_cast<uint32_t>(text.size()));
      buffer_ += text;
    };
    for (size_t i = 0; i < rows; ++i) {
      const int32_t row = rowAt(i);
      for (int32_t c = firstCol; c <= lastCol; ++c) {
        const CellHandle h = cells.Handle(c, row);
        if (repeat > 0 && h == run) {
          ++repeat;
          continue;
        }
        if (repeat > 0) put();
        run = h;
        repeat = 1;
      }
    }
    if (repeat > 0) put();
    const size_t payload = buffer_.size() - start - 5;
    if (payload > UINT32_MAX) throw std::length_error(kTooLarge);
    for (int k = 0; k < 4; ++k)
      buffer_[start + 1 + k] = static_cast<char>((payload >> (8 * k)) & 0xFF);
    PutU32(buffer_, Crc32(std::string_view(buffer_).substr(start)));
    lastCellStart_ = std::string::npos;
  } catch (const std::bad_alloc&) {
    buffer_.resize(start);
    Fail(kOutOfMemory);
  } catch (const std::length_error&) {
    buffer_.resize(start);
    Fail(kTooLarge);
  }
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

void JournalWriter::AppendRowOrder(std::span<const int32_t> order) {
  Append(MakeRecord(JournalRecordType::RowOrder,
                    [&](JournalRecord& r) { r.order.assign(order.begin(), order.end()); }));
}

void JournalWriter::AppendDisplayOrder(std::span<const int32_t> order) {
  Append(MakeRecord(JournalRecordType::DisplayOrder,
                    [&](JournalRecord& r) { r.order.assign(order.begin(), order.end()); }));
}

void JournalWriter::AppendReencodedUtf8() {
  Append(MakeRecord(JournalRecordType::ReencodedUtf8, [](JournalRecord&) {}));
}

void JournalWriter::AppendRecord(const JournalRecord& record) {
  Append(MakeRecord(record.type, [&](JournalRecord& r) { r = record; }));
}

bool JournalWriter::Flush() {
  std::lock_guard fileLock(fileMutex_);
  std::string pending;
  {
    std::lock_guard lock(bufferMutex_);
    if (failed_ || fd_ < 0) return false;
    pending.swap(buffer_);
    lastCellStart_ = std::string::npos;
  }
  if (pending.empty()) return true;
  if (!WriteAll(fd_, pending) || ::fdatasync(fd_) != 0) {
    const std::string why = std::strerror(errno);
    std::lock_guard lock(bufferMutex_);
    // A partial write leaves a torn record; nothing after it could be trusted anyway.
    Fail(why);
    return false;
  }
  return true;
}

size_t JournalWriter::Pending() const {
  std::lock_guard lock(bufferMutex_);
  return buffer_.size();
}

std::string JournalWriter::Failure() const {
  std::lock_guard lock(bufferMutex_);
  return failure_;
}

}  // namespace table
