#include "recovery_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "atomic_file.h"
#include "code_page_conversion.h"
#include "journal_block.h"
#include "journal_encoding.h"
#include "journal_placement.h"
#include "messages.h"
#include "record_hash.h"

namespace table {
namespace {

using namespace journal_encoding;

constexpr std::string_view kMagic = "TBLJRNL\n";
constexpr size_t kRecordOverhead = 1 + 4 + 4;

// Eight tables, so that the checksum takes eight bytes a step: a large block's records are
// checked as they are made.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t t = 1; t < 8; ++t)
      tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
  return tables;
}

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
  bool Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = 0;
      if (!U8(b)) return false;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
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
bool DecodeBlock(Cursor& in, JournalRecord& record, uint32_t version) {
  record.type = JournalRecordType::Block;
  uint32_t runs = 0;
  uint8_t order = 0;
  if (!in.I32(record.col) || !in.I32(record.cols) || !in.U8(order) || order > 3 || !in.U32(runs) ||
      in.Left() < static_cast<size_t>(runs) * 8)
    return false;
  record.byColumns = (order & 1) != 0;
  record.continued = (order & 2) != 0;
  record.rows.resize(runs);
  uint64_t listed = 0;
  for (JournalRowRun& run : record.rows) {
    in.I32(run.first);
    in.I32(run.count);
    listed += static_cast<uint64_t>(std::max(run.count, 0));
  }
  if (version >= 3) {
    uint32_t origins = 0;
    // One origin per row listed, or none; believed only as far as the bytes hold them.
    if (!in.U32(origins) || (origins != 0 && origins != listed) ||
        in.Left() < static_cast<size_t>(origins) * 8)
      return false;
    record.origins.resize(origins);
    for (uint64_t& origin : record.origins) in.U64(origin);
  }
  while (in.Left() > 0) {
    JournalTextRun text;
    uint32_t length = 0;
    std::string_view bytes;
    if (!in.U64(text.repeat)) return false;
    if ((text.repeat & kFileRunBit) != 0) {
      text.fromFile = true;
      text.repeat &= ~kFileRunBit;
      if (!in.U64(text.offset) || (version >= 3 && !in.U64(text.hash))) return false;
    }
    if (!in.U32(length) || !in.Bytes(length, bytes)) return false;
    if (text.fromFile) {
      // Exactly `repeat` cells of two varints each, and nothing else.
      Cursor list(bytes);
      for (uint64_t i = 0; i < text.repeat; ++i) {
        uint64_t gap = 0, cellLength = 0;
        if (!list.Varint(gap) || !list.Varint(cellLength)) return false;
      }
      if (list.Left() != 0) return false;
    }
    text.bytes.assign(bytes);
    record.texts.push_back(std::move(text));
  }
  return true;
}

// The record in `payload`, or false when it makes no sense for its type.
bool DecodePayload(uint8_t type, std::string_view payload, JournalRecord& record,
                   uint32_t version) {
  Cursor in(payload);
  switch (type) {
    case static_cast<uint8_t>(JournalRecordType::Cell): {
      record.type = JournalRecordType::Cell;
      std::string_view text;
      if (!in.I32(record.col) || !in.I32(record.row) || (version >= 3 && !in.U64(record.origin)) ||
          !in.Bytes(in.Left(), text))
        return false;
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
    case static_cast<uint8_t>(JournalRecordType::RowOrder):
    case static_cast<uint8_t>(JournalRecordType::DisplayOrder): {
      record.type = static_cast<JournalRecordType>(type);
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
    case static_cast<uint8_t>(JournalRecordType::Block):
      return DecodeBlock(in, record, version);
    default:
      return false;
  }
}

// Storage row i becomes what storage row order[i - 1] was; DX becomes the identity. False,
// with the table as it was, when `order` is not a permutation of its rows or memory runs out.
// What applying one record did: a record that does not fit the table changes nothing.
enum class Applied { Done, Misfit, OutOfMemory };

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

Applied ApplyRowOrder(Table& t, const std::vector<int32_t>& order) {
  try {
    std::vector<int32_t> dx;
    if (!ReadOrder(t, order, dx)) return Applied::Misfit;
    // Rows move as handles, as the sort that made the order moved them.
    if (!t.D.ReorderRows(dx)) return Applied::OutOfMemory;
  } catch (const std::bad_alloc&) {
    return Applied::OutOfMemory;
  }
  ResetRowOrder(t);
  return Applied::Done;
}

Applied ApplyDisplayOrder(Table& t, const std::vector<int32_t>& order) {
  if (order.empty()) {
    ResetRowOrder(t);
    return Applied::Done;
  }
  try {
    std::vector<int32_t> dx;
    if (!ReadOrder(t, order, dx)) return Applied::Misfit;
    t.DX = std::move(dx);
  } catch (const std::bad_alloc&) {
    return Applied::OutOfMemory;
  }
  return Applied::Done;
}

// Whether the runs name each storage row at most once, as a block of a table does: runs that
// overlapped would make one record cost the table's size once per run.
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

// Reads a run of file cells: where each cell's bytes start and end in the file as loaded.
class FileCells {
 public:
  explicit FileCells(const JournalTextRun& run) : list_(run.bytes), end(run.offset) {}
  bool Next() {
    uint64_t gap = 0, length = 0;
    if (!list_.Varint(gap) || !list_.Varint(length)) return false;
    offset = end + static_cast<uint64_t>(UnZigZag(gap));
    end = offset + length;
    return end >= offset;
  }

 private:
  Cursor list_;

 public:
  uint64_t offset = 0;
  uint64_t end;
};

// Walks a block's cells in the order its record lists them. Cells outside the table are
// passed over a run of rows or a row at a time, so that a block far larger than the table
// (a journal of a bigger file, or a hostile one) costs what the table holds, not what the
// block claims.
class BlockCursor {
 public:
  BlockCursor(const JournalRecord& record, const std::vector<JournalRowRun>& rows,
              int64_t tableRows, int64_t tableCols)
      : row(rows.empty() ? 0 : rows[0].first),
        col(record.col),
        record_(record),
        rows_(rows),
        lastCol_(int64_t{record.col} + record.cols - 1),
        tableRows_(tableRows),
        tableCols_(tableCols),
        done_(rows.empty()) {}

  // How many cells from this one on lie outside the table for certain: 0 when this one is in.
  uint64_t OutsideHere() const {
    if (done_) return UINT64_MAX;
    const uint64_t toRowEnd = static_cast<uint64_t>(lastCol_ - col + 1);
    if (!record_.byColumns) {
      // The rest of this run's rows, or the rest of this row.
      if (row > tableRows_) return static_cast<uint64_t>(RunEnd() - row) * Cols() + toRowEnd;
      if (col > tableCols_) return toRowEnd;
      return 0;
    }
    // Every cell of a column past the table's; the rest of this run of rows.
    if (col > tableCols_) return UINT64_MAX;
    if (row > tableRows_) return static_cast<uint64_t>(RunEnd() - row + 1);
    return 0;
  }

  // Passes over `n` cells, no more than OutsideHere() says.
  void Skip(uint64_t n) {
    if (done_) return;
    if (record_.byColumns) {
      if (col > tableCols_) {
        done_ = true;
        return;
      }
      row += static_cast<int64_t>(n);
      if (row > RunEnd()) NextRunOfColumn();
      return;
    }
    if (row > tableRows_) {
      const uint64_t at = static_cast<uint64_t>(row - rows_[run_].first) * Cols() +
                          static_cast<uint64_t>(col - record_.col) + n;
      if (at >= static_cast<uint64_t>(rows_[run_].count) * Cols()) {
        col = record_.col;
        NextRun();
      } else {
        row = rows_[run_].first + static_cast<int64_t>(at / Cols());
        col = record_.col + static_cast<int64_t>(at % Cols());
      }
      return;
    }
    col += static_cast<int64_t>(n);
    if (col > lastCol_) {
      col = record_.col;
      NextRow();
    }
  }

  void Next() {
    if (done_) return;
    if (record_.byColumns) {
      if (++row > RunEnd()) NextRunOfColumn();
    } else if (++col > lastCol_) {
      col = record_.col;
      NextRow();
    }
  }

  int64_t row;
  int64_t col;

 private:
  uint64_t Cols() const { return static_cast<uint64_t>(record_.cols); }
  int64_t RunEnd() const { return int64_t{rows_[run_].first} + rows_[run_].count - 1; }
  void NextRow() {
    if (++row > RunEnd()) NextRun();
  }
  void NextRun() {
    if (++run_ >= rows_.size()) {
      done_ = true;
      return;
    }
    row = rows_[run_].first;
  }
  // Column by column: the next run of rows, or the first of the next column.
  void NextRunOfColumn() {
    if (++run_ < rows_.size()) {
      row = rows_[run_].first;
      return;
    }
    run_ = 0;
    row = rows_[0].first;
    if (++col > lastCol_) done_ = true;
  }

  const JournalRecord& record_;
  const std::vector<JournalRowRun>& rows_;
  const int64_t lastCol_;
  const int64_t tableRows_;
  const int64_t tableCols_;
  size_t run_ = 0;
  bool done_;
};

// Writes a block's cells into the storage rows `rows` (the record's own, or where its rows
// are found again in a changed file). With `skipOutside` the cells outside the table are left
// out; otherwise such a block is a misfit and nothing of it is written.
Applied ApplyBlock(Table& t, const JournalRecord& record, const std::vector<JournalRowRun>& rows,
                   bool skipOutside) {
  const int64_t lastCol = int64_t{record.col} + record.cols - 1;
  if (record.col < 1 || record.cols < 1) return Applied::Misfit;
  try {
    if (!RunsAreDistinct(rows)) return Applied::Misfit;
  } catch (const std::bad_alloc&) {
    return Applied::OutOfMemory;
  }
  uint64_t cells = 0;
  bool inside = lastCol <= t.ColCount;
  for (const JournalRowRun& run : rows) {
    if (run.first < 1 || run.count < 1) return Applied::Misfit;
    if (int64_t{run.first} + run.count - 1 > t.RowCount) inside = false;
    const uint64_t more = static_cast<uint64_t>(run.count) * static_cast<uint64_t>(record.cols);
    if (more > UINT64_MAX - cells) return Applied::Misfit;
    cells += more;
  }
  uint64_t written = 0;
  for (const JournalTextRun& text : record.texts) {
    if (text.repeat > cells - written) return Applied::Misfit;
    written += text.repeat;
  }
  if (written != cells) return Applied::Misfit;
  if (!inside && !skipOutside) return Applied::Misfit;
  // File cells name bytes of the file as loaded: every one must lie inside it.
  for (const JournalTextRun& text : record.texts) {
    if (!text.fromFile) continue;
    FileCells list(text);
    for (uint64_t i = 0; i < text.repeat; ++i)
      if (!list.Next() || list.end > t.D.ContentSize()) return Applied::Misfit;
  }
  bool any = false;
  try {
    BlockCursor at(record, rows, t.RowCount, t.ColCount);
    for (const JournalTextRun& text : record.texts) {
      if (text.fromFile) {
        FileCells list(text);
        for (uint64_t i = 0; i < text.repeat; ++i) {
          list.Next();
          if (at.OutsideHere() > 0) {
            at.Skip(1);
            continue;
          }
          t.D.SetHandle(static_cast<int32_t>(at.col), static_cast<int32_t>(at.row),
                        t.D.ContentHandle(list.offset, list.end - list.offset));
          any = true;
          at.Next();
        }
        continue;
      }
      const CellHandle h = t.D.AddText(text.bytes);
      for (uint64_t left = text.repeat; left > 0;) {
        if (const uint64_t outside = at.OutsideHere(); outside > 0) {
          const uint64_t step = std::min(outside, left);
          at.Skip(step);
          left -= step;
          continue;
        }
        t.D.SetHandle(static_cast<int32_t>(at.col), static_cast<int32_t>(at.row), h);
        any = true;
        at.Next();
        --left;
      }
    }
  } catch (const std::bad_alloc&) {
    return Applied::OutOfMemory;
  }
  return any || cells == 0 ? Applied::Done : Applied::Misfit;
}

}  // namespace

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  static const CrcTables t = MakeCrcTables();
  crc = ~crc;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t lo =
        crc ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string EncodeJournalHeader(const JournalHeader& header, uint32_t version) {
  std::string out(kMagic);
  PutU32(out, version);
  PutU32(out, header.codePage == AnsiCodePage::Utf8 ? 0 : 1252);
  PutU64(out, static_cast<uint64_t>(header.tableSize));
  PutU64(out, static_cast<uint64_t>(header.tableModifiedNs));
  PutU64(out, static_cast<uint64_t>(header.startedNs));
  if (version >= 2) {
    PutU64(out, header.tableDevice);
    PutU64(out, header.tableInode);
    PutU64(out, static_cast<uint64_t>(header.tableChangedNs));
  }
  PutU32(out, static_cast<uint32_t>(header.tablePath.size()));
  out += header.tablePath;
  PutU32(out, Crc32(out));
  return out;
}

std::string EncodeJournalRecord(const JournalRecord& record, uint32_t version) {
  std::string payload;
  switch (record.type) {
    case JournalRecordType::Cell:
      PutI32(payload, record.col);
      PutI32(payload, record.row);
      if (version >= 3) PutU64(payload, record.origin);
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
    case JournalRecordType::DisplayOrder:
      PutU32(payload, static_cast<uint32_t>(record.order.size()));
      for (int32_t r : record.order) PutI32(payload, r);
      break;
    case JournalRecordType::ReencodedUtf8:
      break;
    case JournalRecordType::Block:
      PutI32(payload, record.col);
      PutI32(payload, record.cols);
      payload.push_back(static_cast<char>((record.byColumns ? 1 : 0) | (record.continued ? 2 : 0)));
      PutU32(payload, static_cast<uint32_t>(record.rows.size()));
      for (const JournalRowRun& run : record.rows) {
        PutI32(payload, run.first);
        PutI32(payload, run.count);
      }
      if (version >= 3) {
        PutU32(payload, static_cast<uint32_t>(record.origins.size()));
        for (const uint64_t origin : record.origins) PutU64(payload, origin);
      }
      for (const JournalTextRun& text : record.texts) {
        PutU64(payload, text.fromFile ? text.repeat | kFileRunBit : text.repeat);
        if (text.fromFile) PutU64(payload, text.offset);
        if (text.fromFile && version >= 3) PutU64(payload, text.hash);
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

namespace {

// A journal that ends inside a block written in slices holds only a part of it: the part is
// dropped, and the journal counts as cut short, as it is.
void DropUnfinishedBlock(JournalContents& journal) {
  size_t start = journal.records.size();
  while (start > 0 && journal.records[start - 1].type == JournalRecordType::Block &&
         journal.records[start - 1].continued)
    --start;
  if (start == journal.records.size()) return;
  journal.records.resize(start);
  if (journal.state == JournalState::Valid) journal.state = JournalState::Truncated;
}

// Where a journal's bytes come from: all of them in memory, or a file read piece by piece.
class JournalSource {
 public:
  virtual ~JournalSource() = default;
  // The next `n` bytes, valid until the next call; false, with nothing taken, when fewer are
  // left or they cannot be read (`Error` then says why).
  virtual bool Take(size_t n, std::string_view& out) = 0;
  virtual uint64_t Left() const = 0;
  virtual std::string Error() const { return {}; }
};

class MemorySource final : public JournalSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  bool Take(size_t n, std::string_view& out) override {
    if (n > bytes_.size()) return false;
    out = bytes_.substr(0, n);
    bytes_.remove_prefix(n);
    return true;
  }
  uint64_t Left() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// Holds only the piece being parsed, so that a journal of any size is read, and its damage
// only as far as it takes to see it.
class FileSource final : public JournalSource {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), left_(size) {}
  bool Take(size_t n, std::string_view& out) override {
    if (n > left_) return false;
    buffer_.erase(0, at_);
    at_ = 0;
    while (buffer_.size() < n) {
      const size_t want = std::max(n - buffer_.size(), kPiece);
      const size_t old = buffer_.size();
      buffer_.resize(old + want);
      const ssize_t got = ::read(fd_, buffer_.data() + old, want);
      buffer_.resize(old + static_cast<size_t>(std::max<ssize_t>(got, 0)));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        error_ = got < 0 ? std::strerror(errno) : "the file ends early";
        return false;
      }
    }
    out = std::string_view(buffer_).substr(0, n);
    at_ = n;
    left_ -= n;
    return true;
  }
  uint64_t Left() const override { return left_; }
  std::string Error() const override { return error_; }

 private:
  static constexpr size_t kPiece = size_t{1} << 20;
  int fd_;
  uint64_t left_;
  std::string buffer_;
  size_t at_ = 0;
  std::string error_;
};

JournalContents ParseRecords(JournalSource& in);

}  // namespace

JournalContents ParseJournal(std::string_view bytes) {
  MemorySource in(bytes);
  JournalContents result = ParseRecords(in);
  DropUnfinishedBlock(result);
  return result;
}

namespace {

// No record the writer makes is larger than what may wait for a flush: a length beyond it is
// damage, and is not read.
constexpr uint64_t kLargestRecord = JournalWriter::kMaxPendingBytes;

JournalContents ParseRecords(JournalSource& in) {
  JournalContents result;
  const auto cut = [&] {
    result.state = in.Error().empty() ? JournalState::Truncated : JournalState::Unreadable;
    result.error = in.Error();
    return result;
  };
  try {
    std::string_view piece;
    if (in.Left() < kMagic.size()) {
      (void)in.Take(static_cast<size_t>(in.Left()), piece);
      result.state =
          kMagic.starts_with(piece) ? JournalState::Truncated : JournalState::NotAJournal;
      return result;
    }
    if (!in.Take(kMagic.size(), piece)) return cut();
    if (piece != kMagic) {
      result.state = JournalState::NotAJournal;
      return result;
    }
    uint32_t crc = Crc32(piece);
    uint32_t version = 0;
    if (!in.Take(4, piece)) return cut();
    crc = Crc32(piece, crc);
    Cursor(piece).U32(version);
    // Version 1 knew the file by its size and time alone; versions 1 and 2 knew no record's
    // origin.
    if (version < 1 || version > kJournalVersion) {
      result.state = JournalState::OtherVersion;
      return result;
    }
    uint32_t codePage = 0, pathLength = 0;
    JournalHeader& h = result.header;
    if (!in.Take(version >= 2 ? 56 : 32, piece)) return cut();
    crc = Crc32(piece, crc);
    Cursor fields(piece);
    (void)(fields.U32(codePage) && fields.I64(h.tableSize) && fields.I64(h.tableModifiedNs) &&
           fields.I64(h.startedNs) &&
           (version < 2 || (fields.U64(h.tableDevice) && fields.U64(h.tableInode) &&
                            fields.I64(h.tableChangedNs))) &&
           fields.U32(pathLength));
    std::string_view path;
    if (!in.Take(pathLength, path)) return cut();
    crc = Crc32(path, crc);
    h.tablePath.assign(path);
    uint32_t written = 0;
    if (!in.Take(4, piece)) return cut();
    Cursor(piece).U32(written);
    if (written != crc || (codePage != 0 && codePage != 1252)) {
      result.state = JournalState::Corrupt;
      return result;
    }
    h.codePage = codePage == 0 ? AnsiCodePage::Utf8 : AnsiCodePage::Windows1252;
    result.headerValid = true;

    while (in.Left() > 0) {
      uint8_t type = 0;
      uint32_t length = 0;
      if (!in.Take(5, piece)) return cut();
      Cursor head(piece);
      (void)(head.U8(type) && head.U32(length));
      const uint32_t headCrc = Crc32(piece);
      if (length > kLargestRecord) {
        result.state = JournalState::Corrupt;
        return result;
      }
      if (!in.Take(size_t{length} + 4, piece)) return cut();
      const std::string_view payload = piece.substr(0, length);
      Cursor(piece.substr(length)).U32(written);
      JournalRecord record;
      if (written != Crc32(payload, headCrc) || !DecodePayload(type, payload, record, version)) {
        result.state = JournalState::Corrupt;
        return result;
      }
      result.records.push_back(std::move(record));
    }
    result.state = JournalState::Valid;
  } catch (const std::bad_alloc&) {
    // The records before are whole: what could not be read counts as damage after them.
    result.state = result.headerValid ? JournalState::Corrupt : JournalState::Unreadable;
    if (!result.headerValid) result.records.clear();
    result.error = "not enough memory to read the journal";
  }
  return result;
}

}  // namespace

JournalContents ReadJournal(const std::string& path) {
  JournalContents result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = fd < 0 ? errno : EINVAL;
    if (fd >= 0) ::close(fd);
    result.state = JournalState::Unreadable;
    result.error = FileError(messages::kCannotRead, path, std::strerror(error));
    return result;
  }
  FileSource in(fd, static_cast<uint64_t>(st.st_size));
  result = ParseRecords(in);
  ::close(fd);
  DropUnfinishedBlock(result);
  return result;
}

bool JournalMatchesFile(const JournalHeader& header, const DirectoryEntry& file) {
  if (!file.exists || file.isDirectory || file.size != header.tableSize ||
      file.modifiedNs != header.tableModifiedNs)
    return false;
  // A journal of version 1 knows no more of the file.
  if (header.tableInode == 0) return true;
  return file.device == header.tableDevice && file.inode == header.tableInode &&
         file.changedNs == header.tableChangedNs;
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

Applied ApplyRecord(Table& t, const JournalRecord& record) {
  switch (record.type) {
    case JournalRecordType::Cell:
      if (record.col < 1 || record.col > t.ColCount || record.row < 1 || record.row > t.RowCount)
        return Applied::Misfit;
      return t.D.SetCell(record.col, record.row, record.bytes) ? Applied::Done
                                                               : Applied::OutOfMemory;
    case JournalRecordType::Shape:
      switch (ApplyShapeChange(t, record.shape, record.bytes)) {
        case ShapeResult::Done:
          return Applied::Done;
        case ShapeResult::OutOfMemory:
          return Applied::OutOfMemory;
        case ShapeResult::BadRange:
          break;
      }
      return Applied::Misfit;
    case JournalRecordType::Title:
      if (record.col < 1 || record.col > t.ColCount) return Applied::Misfit;
      try {
        t.HeaderTitles[static_cast<size_t>(record.col)] = record.bytes;
      } catch (const std::bad_alloc&) {
        return Applied::OutOfMemory;
      }
      return Applied::Done;
    case JournalRecordType::RowOrder:
      return ApplyRowOrder(t, record.order);
    case JournalRecordType::ReencodedUtf8:
      return ConvertToUtf8(t) ? Applied::Done : Applied::OutOfMemory;
    case JournalRecordType::DisplayOrder:
      return ApplyDisplayOrder(t, record.order);
    case JournalRecordType::Block:
      return ApplyBlock(t, record, record.rows, false);
  }
  return Applied::Misfit;
}

// A record onto a changed file, where PlaceableRecords placed it: a cell change into the rows
// its origins are found at, the cells outside the table left out.
Applied ApplyPlaced(Table& t, const JournalRecord& record, const RecordIndex& index,
                    std::vector<JournalRowRun>& placedRows) {
  switch (record.type) {
    case JournalRecordType::Cell:
      if (record.col < 1 || record.col > t.ColCount) return Applied::Misfit;
      return t.D.SetCell(record.col, index.Find(record.origin), record.bytes)
                 ? Applied::Done
                 : Applied::OutOfMemory;
    case JournalRecordType::Block:
      try {
        if (!PlaceBlockRows(index, record, placedRows)) return Applied::Misfit;
      } catch (const std::bad_alloc&) {
        return Applied::OutOfMemory;
      }
      return ApplyBlock(t, record, placedRows, true);
    default:
      return ApplyRecord(t, record);
  }
}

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
  // Onto a changed file each change is placed by the records it was made on.
  std::optional<RecordIndex> index;
  std::vector<char> placeable;
  std::vector<JournalRowRun> placedRows;
  if (options.tableFileChanged) {
    try {
      index.emplace(t.D);
      placeable = PlaceableRecords(t.D, *index, journal.records);
    } catch (const std::bad_alloc&) {
      outcome.result = ReplayResult::OutOfMemory;
      return outcome;
    }
  }
  for (const JournalRecord& record : journal.records) {
    const size_t n = static_cast<size_t>(&record - journal.records.data());
    Applied applied = Applied::Done;
    if (!index) {
      applied = ApplyRecord(t, record);
    } else if (record.type == JournalRecordType::DisplayOrder) {
      // Rows are found by their records, not by where a sort had put them.
      continue;
    } else {
      applied = placeable[n] ? ApplyPlaced(t, record, *index, placedRows) : Applied::Misfit;
    }
    switch (applied) {
      case Applied::OutOfMemory:
        outcome.result = ReplayResult::OutOfMemory;
        return outcome;
      case Applied::Misfit:
        if (misfit()) return outcome;
        continue;
      case Applied::Done:
        break;
    }
    outcome.appliedRecords.push_back(n);
    // A display order is not a change of the table: the records after it need it.
    if (record.type == JournalRecordType::DisplayOrder) continue;
    ++outcome.applied;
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
  std::scoped_lock lock(fileMutex_);
  std::string head;
  std::vector<std::string> taken;
  try {
    head = EncodeJournalHeader(header);
    std::lock_guard bufferLock(bufferMutex_);
    taken = TakePendingLocked();
  } catch (const std::bad_alloc&) {
    return FileResult::Failed(FileError("Cannot write", path, "out of memory"));
  }
  const FileResult written = ReplaceFile(
      path,
      [&](int fd) {
        if (!WriteAll(fd, head)) return false;
        for (const std::string& piece : taken)
          if (!WriteAll(fd, piece)) return false;
        return true;
      },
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
  return FileResult::Ok();
}

std::vector<std::string> JournalWriter::TakePendingLocked() {
  std::vector<std::string> taken = std::move(done_);
  done_.clear();
  if (!buffer_.empty()) taken.push_back(std::move(buffer_));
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
  for (const std::string& piece : done_) bytes += piece.size();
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

void JournalWriter::AppendBlock(const CellStore& cells, int32_t firstCol, int32_t lastCol,
                                const BlockRows& storageRows, bool fileCells, bool origins) {
  std::lock_guard lock(bufferMutex_);
  if (failed_) return;
  try {
    const size_t pending = PendingLocked();
    std::vector<std::string> records =
        EncodeBlockRecords(cells, firstCol, lastCol, storageRows, fileCells, origins,
                           pending < maxPendingBytes ? maxPendingBytes - pending : 0);
    // Large records wait as they were made, so that nothing is copied again.
    done_.reserve(done_.size() + records.size() + 1);
    if (!buffer_.empty()) done_.push_back(std::move(buffer_));
    buffer_.clear();
    for (std::string& record : records) done_.push_back(std::move(record));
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
  std::vector<std::string> pending;
  {
    std::lock_guard lock(bufferMutex_);
    if (failed_ || fd_ < 0) return false;
    pending = TakePendingLocked();
  }
  if (pending.empty()) return true;
  for (const std::string& piece : pending) {
    if (WriteAll(fd_, piece)) continue;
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
  return true;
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
