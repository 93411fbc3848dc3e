#pragma once

// A small append-only file of the changes made to a table since it was loaded or saved, so
// that a crash, a kill or a power cut does not lose them.
//
// The file is a header and then records, all numbers little-endian:
//   header: "TBLJRNL\n", u32 version, u32 code page, i64 table size, i64 table modification
//           time (ns), i64 time the journal started (ns), u64 table device, u64 table inode,
//           i64 table change time (ns), u32 path length, the path's bytes, u32 CRC-32 of
//           everything before it. Version 1 (still read) has no device, inode and change time.
//   record: u8 type, u32 payload length, the payload, u32 CRC-32 of type, length and payload.
//   A code page record's payload: u32 code page (an undo or redo of the conversion to UTF-8).
//   A cell record's payload: i32 column, i32 storage row, u64 origin, the bytes.
//   A block record's payload: i32 first column, i32 column count, u8 order, u32 run count, the
//   runs of storage rows (i32 first, i32 count), u32 origin count (0, or one per row listed)
//   and the origins (u64 each), then the cells as runs of equal texts: u64
//   repeat, u32 length, the bytes. Order 0 lists the cells row by row, left to right; order 1
//   column by column, top to bottom (a block filled down repeats down its columns); order + 2:
//   the block goes on in the next record (a large one is written in slices, and is only
//   whole with its last). A sort record's payload: the "SortOrder" text of the sort in force
//   from then on (empty: storage order); older journals have none. A delimiter record's
//   payload: the one byte the table was read with, first in a journal for a file (older
//   journals have none: their tables were read with the delimiter the file gives). Cells
//   that hold bytes of the file as it was loaded (what an undo puts back) are a run of file
//   cells instead: u64 count with the top bit set, u64 offset of the first cell's bytes, u64
//   RecordHash of the cells' bytes one after the other, u32 length of the list, then per cell a
//   zigzag varint from the end of the cell before and a varint length. They mean something
//   only next to that file: a journal begun by a save, whose table still holds the bytes of
//   the file it was loaded from, has none.
// A row's origin is the RecordHash of the record of the loaded file it was read from
// (CellStore::OriginBytes), 0 for a row read from none: onto a file changed since, a change
// is made to the record it was made on, found again by its bytes, or to none.
// Versions 1 and 2 (still read) have no origins and no hashes of file cells: onto a changed
// file their cell changes cannot be placed.
// A record is only trusted whole: a tail cut by a crash fails its length or its checksum and
// ends the records that can be used. No length read from the file is believed beyond the
// bytes that are really there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "directory_entry.h"
#include "table_shape.h"

namespace table {

inline constexpr uint32_t kJournalVersion = 3;

// What the journal was started for: the table file as the table was loaded from it.
struct JournalHeader {
  std::string tablePath;
  int64_t tableSize = 0;
  int64_t tableModifiedNs = 0;
  AnsiCodePage codePage = AnsiCodePage::Utf8;
  int64_t startedNs = 0;
  // The file itself and its last change of any kind (DirectoryEntry); 0 in a version 1 journal.
  uint64_t tableDevice = 0;
  uint64_t tableInode = 0;
  int64_t tableChangedNs = 0;
  bool operator==(const JournalHeader&) const = default;
};

enum class JournalRecordType : uint8_t {
  Cell = 1,           // a cell's new bytes at (column, storage row)
  Shape = 2,          // a ShapeChange; `bytes` is the title of inserted columns
  Title = 3,          // a column title's new bytes
  RowOrder = 4,       // storage row i now holds what storage row order[i - 1] held
  ReencodedUtf8 = 5,  // the table was converted to UTF-8
  Block = 6,          // the cells of `cols` columns from `col` over the storage rows of `rows`
  DisplayOrder = 7,   // DX[i] = order[i - 1] from now on; an empty order is the identity
  SortOrder = 8,      // `bytes` is the "SortOrder" text of the sort shown from now on
  Delimiter = 9,      // `bytes` is the one byte the table was read with
  CodePage = 10,      // the cells are read in code page `col` from now on, as they are
};

// Storage rows first ... first + count - 1.
struct JournalRowRun {
  int32_t first = 1;
  int32_t count = 1;
  bool operator==(const JournalRowRun&) const = default;
};

// `repeat` cells in a row holding `bytes`; or, `fromFile`, `repeat` cells holding bytes of the
// file as loaded, from `offset` on, listed in `bytes` as the record has them.
struct JournalTextRun {
  uint64_t repeat = 1;
  std::string bytes;
  bool fromFile = false;
  uint64_t offset = 0;
  uint64_t hash = 0;  // fromFile: RecordHash of the cells' bytes; 0 when not known
  bool operator==(const JournalTextRun&) const = default;
};

struct JournalRecord {
  JournalRecordType type = JournalRecordType::Cell;
  int32_t col = 0;         // Cell, Title, Block: the first column; CodePage: the code page
  int32_t row = 0;         // Cell: the storage row
  int32_t cols = 0;        // Block: how many columns
  bool byColumns = false;  // Block: the cells are listed column by column
  bool continued = false;  // Block: the block goes on in the next record
  ShapeChange shape;
  std::string bytes;
  std::vector<int32_t> order;         // RowOrder, DisplayOrder
  std::vector<JournalRowRun> rows;    // Block
  std::vector<JournalTextRun> texts;  // Block
  uint64_t origin = 0;                // Cell: the row's origin; 0 when not known
  std::vector<uint64_t> origins;      // Block: each listed row's origin; empty when not known
  bool operator==(const JournalRecord&) const = default;
};

enum class JournalState {
  Valid,
  Truncated,     // the file ends inside a record (or inside the header)
  Corrupt,       // a checksum fails or a record makes no sense
  OtherVersion,  // written by another format version: nothing in it is read
  NotAJournal,   // no journal magic at the start
  Unreadable,    // the file could not be read (`error` says why)
};

struct JournalContents {
  JournalState state = JournalState::Unreadable;
  bool headerValid = false;
  JournalHeader header;
  // The whole records before any damage, in order.
  std::vector<JournalRecord> records;
  std::string error;
};

// The journal's contents from its bytes. Never reads past them and never allocates more
// than a small multiple of their size.
JournalContents ParseJournal(std::string_view bytes);

// Reads and parses the journal at `path` as a stream, a record at a time: the records
// before damage of any size are read, and the damage only as far as it takes to see it. A
// record longer than any the writer makes (kMaxPendingBytes) is damage.
JournalContents ReadJournal(const std::string& path);

// Whether the table file is still the one the journal recorded: the same size and
// modification time, and (from version 2) the same device, inode and change time.
bool JournalMatchesFile(const JournalHeader& header, const DirectoryEntry& file);

// The encoded forms, for the writer and for tests that build damaged files.
std::string EncodeJournalHeader(const JournalHeader& header, uint32_t version = kJournalVersion);
// A record of version 1 or 2 leaves out the origins and the hashes of file cells.
std::string EncodeJournalRecord(const JournalRecord& record, uint32_t version = kJournalVersion);

uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace table
