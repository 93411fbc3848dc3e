/*
 * Turns journal headers and records into checksummed bytes and reads a journal back into a header,
 * a list of records and a state. Reading from memory or from a file goes through one parser, which
 * pulls pieces from a JournalSource, checks each record's checksum and only then decodes its
 * payload. The version in the header decides which fields are present, so encoder and decoder must
 * change together. Parsing stops at the first damage and keeps the records before it; afterwards a
 * block whose last slices are absent is taken off the end.
 */
#include "journal_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

#include "journal_block.h"
#include "journal_encoding.h"
#include "journal_writer.h"
#include "messages.h"

namespace table {
namespace {

using namespace journal_encoding;

constexpr std::string_view kMagic = "TBLJRNL\n";
// Type byte, payload length and checksum: the 9 bytes a record takes besides its payload.
constexpr size_t kRecordOverhead = 1 + 4 + 4;

// Eight tables, so that the checksum takes eight bytes a step: a large block's records are
// checked as they are made.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
// Table 0 is the usual CRC-32 table for one byte, low bit first. Table t gives the effect of a
// byte that is followed by t zero bytes, which lets Crc32 look up eight bytes independently and
// combine them with XOR.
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

// Tested on the plain number before it is cast to the enum. A kind numbered outside InsertRows to
// MoveRow would be refused on reading, and its journal reported as corrupt from there on.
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
  // `order` holds two flags, so a value above 3 is refused. The run count is compared with the
  // bytes left before the resize, so a damaged count cannot ask for a huge allocation, and the
  // reads in the loop below cannot fail.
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
    // Summed in 64 bits, since several 32-bit counts may exceed 32 bits; a negative count adds
    // nothing. The sum is what the number of origins has to equal.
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
  // The text runs have no count of their own: they go on to the end of the payload, so a remainder
  // too short for a whole run makes the block invalid.
  while (in.Left() > 0) {
    JournalTextRun text;
    uint32_t length = 0;
    std::string_view bytes;
    if (!in.U64(text.repeat)) return false;
    // The flag shares the field with the count and must be cleared before `repeat` is used as a
    // number of cells.
    if ((text.repeat & kFileRunBit) != 0) {
      text.fromFile = true;
      text.repeat &= ~kFileRunBit;
      if (!in.U64(text.offset) || (version >= 3 && !in.U64(text.hash))) return false;
    }
    if (!in.U32(length) || !in.Bytes(length, bytes)) return false;
    if (text.fromFile) {
      // Exactly `repeat` cells of two varints each, and nothing else.
      Cursor list(bytes);
      // A huge `repeat` costs no more than the bytes present: each pass takes at least two of them
      // or ends the decoding.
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
  // On failure `record` may be partly filled; ParseRecords then discards it.
  Cursor in(payload);
  switch (type) {
    case static_cast<uint8_t>(JournalRecordType::Cell): {
      record.type = JournalRecordType::Cell;
      std::string_view text;
      // The text has no length field: it is whatever the payload holds after the fixed fields. The
      // row's origin stands between them from version 3 on.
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
    case static_cast<uint8_t>(JournalRecordType::CodePage): {
      record.type = JournalRecordType::CodePage;
      uint32_t page = 0;
      if (!in.U32(page) || in.Left() != 0 ||
          (page != static_cast<uint32_t>(AnsiCodePage::Utf8) &&
           page != static_cast<uint32_t>(AnsiCodePage::Windows1252)))
        return false;
      // The code page travels in `col`, where EncodeJournalRecord takes it from.
      record.col = static_cast<int32_t>(page);
      return true;
    }
    case static_cast<uint8_t>(JournalRecordType::Block):
      return DecodeBlock(in, record, version);
    case static_cast<uint8_t>(JournalRecordType::SortOrder):
      record.type = JournalRecordType::SortOrder;
      record.bytes.assign(payload);
      return true;
    case static_cast<uint8_t>(JournalRecordType::Delimiter):
      record.type = JournalRecordType::Delimiter;
      record.bytes.assign(payload);
      return payload.size() == 1;
    default:
      return false;
  }
}

}  // namespace

// Passing the checksum of earlier bytes as `crc` continues it: Crc32(b, Crc32(a)) equals the
// checksum of a followed by b, because the inversion at the end is undone at the start of the next
// call. ParseRecords relies on this to check pieces that are not in memory together.
uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  static const CrcTables t = MakeCrcTables();
  crc = ~crc;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    // The running checksum is mixed into the first four bytes, which are put together by shifts so
    // that neither alignment nor byte order matters. The first byte has seven more after it in
    // this step and so uses table 7; the last uses table 0.
    const uint32_t lo =
        crc ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The checksum at the end covers everything before it, the magic included. Between version and
// path lie 32 bytes in version 1 (4 + 3 * 8 + 4) and 56 from version 2 on, which adds three 8-byte
// fields; ParseRecords takes exactly these sizes.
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

// `version` must be the one written in the journal's header: a record does not name its own, and a
// reader with another version would take the bytes of an origin for text. The fields go out in the
// order in which DecodePayload reads them.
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
    case JournalRecordType::SortOrder:
    case JournalRecordType::Delimiter:
      payload += record.bytes;
      break;
    case JournalRecordType::CodePage:
      PutU32(payload, static_cast<uint32_t>(record.col));
      break;
    case JournalRecordType::Block:
      PutI32(payload, record.col);
      PutI32(payload, record.cols);
      // Bit 0 is byColumns and bit 1 is continued, so a block with both has 3 here.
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
  // Taken over type and length as well as the payload, so a damaged length or type is noticed too.
  PutU32(out, Crc32(out));
  return out;
}

namespace {

// A journal that ends inside a block written in slices holds only a part of it: the part is
// dropped, and the journal counts as cut short, as it is.
void DropUnfinishedBlock(JournalContents& journal) {
  // `continued` on a slice means that another follows, so only a run of such slices at the very
  // end is unfinished. With a cell record and then two continued slices, `start` goes from 3 to 1
  // and the cell stays. A last slice without the flag ends the loop at once. A state other than
  // Valid is kept, as it says more about the damage.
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
  // `size` limits what is handed out: bytes appended to the file after it was measured are not
  // parsed. The descriptor stays the caller's to close.
  FileSource(int fd, uint64_t size) : fd_(fd), left_(size) {}
  bool Take(size_t n, std::string_view& out) override {
    if (n > left_) return false;
    // Drops the piece handed out last, which is why its view ends with this call. Bytes read ahead
    // move to the front: after a first Take of 8 bytes from a large file, the next small ones are
    // served without another read.
    buffer_.erase(0, at_);
    at_ = 0;
    while (buffer_.size() < n) {
      const size_t want = std::max(n - buffer_.size(), kPiece);
      const size_t old = buffer_.size();
      buffer_.resize(old + want);
      const ssize_t got = ::read(fd_, buffer_.data() + old, want);
      // Cut back to what really arrived, also after an error, so that the buffer never holds bytes
      // that were not read. A short read just goes round the loop again.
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

// The unfinished block is dropped after parsing, here and in ReadJournal, because only the end of
// the journal shows whether its last slice arrived.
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
  // A piece that could not be taken means a journal cut short, unless the source reports a read
  // error. The records gathered so far are returned either way.
  const auto cut = [&] {
    result.state = in.Error().empty() ? JournalState::Truncated : JournalState::Unreadable;
    result.error = in.Error();
    return result;
  };
  try {
    std::string_view piece;
    if (in.Left() < kMagic.size()) {
      (void)in.Take(static_cast<size_t>(in.Left()), piece);
      // Too short for the magic: an empty journal or one holding only "TBLJ" is a beginning that
      // was cut off, while other bytes belong to something else.
      result.state =
          kMagic.starts_with(piece) ? JournalState::Truncated : JournalState::NotAJournal;
      return result;
    }
    if (!in.Take(kMagic.size(), piece)) return cut();
    if (piece != kMagic) {
      result.state = JournalState::NotAJournal;
      return result;
    }
    // The header's checksum is built up piece by piece, since each Take ends the view of the piece
    // before.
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
    // The code page is judged together with the checksum; headerValid stays false on either
    // failure.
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
      // Computed before the next Take, which invalidates `piece`, and continued over the payload
      // below.
      const uint32_t headCrc = Crc32(piece);
      // Checked before the payload is asked for, so that a damaged length does not make the source
      // fill its buffer with that much.
      if (length > kLargestRecord) {
        result.state = JournalState::Corrupt;
        return result;
      }
      if (!in.Take(size_t{length} + 4, piece)) return cut();
      const std::string_view payload = piece.substr(0, length);
      Cursor(piece.substr(length)).U32(written);
      JournalRecord record;
      // The payload is decoded only once its checksum fits, and the record is added only when both
      // succeed. What stands in `records` is therefore whole up to the first damage.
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
  // O_NONBLOCK keeps the open from waiting when the path is a pipe without a writer, and O_NOCTTY
  // keeps a terminal from becoming the controlling one; both are then refused as not being regular
  // files.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // Saved before the close, which may change errno. A path that opens but is no regular file is
    // reported with the text for EINVAL.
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
  // With an inode in the header, equal size and time are not enough: a copy of the file that kept
  // both has another inode and does not match, nor does the same file once its change time has
  // moved.
  return file.device == header.tableDevice && file.inode == header.tableInode &&
         file.changedNs == header.tableChangedNs;
}

}  // namespace table
