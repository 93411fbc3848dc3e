#include "reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "byte_scan.h"
#include "code_page.h"
#include "decimal_comma.h"
#include "delimiter.h"
#include "file_bytes.h"
#include "load_estimate.h"
#include "messages.h"
#include "parallel.h"
#include "table.h"

// The format: the first record holds the titles, each further record is a storage row. A
// double quote anywhere in a field toggles a quoted state in which delimiters and line ends
// are content and "" is one quote; the quotes themselves are not stored. Line breaks inside
// quotes are stored as CR LF. The title record follows the same rules, so a title line
// without quotes is split at every delimiter.
//
// The file's bytes stay as they were read: a cell is a view of them where it can be (a quoted
// field without doubled quotes or lone line breaks is the bytes between its quotes), and only
// a field that unescaping changes is copied into the edit arena. Each row keeps where its
// record lies (CellStore::RowRecord), so that the writer can give an untouched record back as
// it was read.
//
// Line ends. Outside quotes CR LF, CR and LF each end a record, in every file: a file
// written with CR LF and appended to by a tool that writes LF reads as the records it
// shows. The first line end says how the file is written back: LF when it is a lone LF,
// CR LF otherwise.
//
// The table has one row per record after the title line: a quoted line break adds none,
// and an empty line is a record (a row of empty cells). A title line alone gives its
// titles over one empty row; a file of nothing but line ends is the "File Empty" table. Either
// row is only shown (Table::Placeholder): a save writes it once one of its cells is filled.
//
// Large files are parsed by several threads, a few chunks each, every thread taking the next
// chunk when it ends one. A first pass over the chunks counts quotes and record ends (and sees
// whether the bytes are ASCII); the quote parity at each chunk's start then tells where its
// first record begins and which row number it has, and a second pass fills the rows.
//
// Memory. A row normally costs one handle per column. When the rows hold far fewer fields
// than there are columns (a thousand titles over short lines), the cell store keeps short
// rows instead, so memory follows the fields the file holds. What a load needs is checked
// against the machine before it is allocated, and every allocation is checked: a table
// that does not fit is a failed load, never a crash.

namespace table {
namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();
constexpr size_t kBytesPerThread = size_t{4} << 20;
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max() - 1;
std::atomic<size_t> chunkBytesForTesting{0};

struct Layout {
  size_t titleEnd = 0;      // the title text is [0, titleEnd)
  size_t contentStart = 0;  // first byte after the title line's end
};

// The title record ends at the first line end outside quotes.
Layout FindLayout(std::string_view bytes) {
  Layout layout;
  size_t end = std::string_view::npos;
  bool quoted = false;
  for (size_t at = bytes.find_first_of("\"\r\n"); at != std::string_view::npos;
       at = bytes.find_first_of("\"\r\n", at + 1)) {
    if (bytes[at] == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) {
    layout.titleEnd = bytes.size();
    layout.contentStart = bytes.size();
    return layout;
  }
  layout.titleEnd = end;
  layout.contentStart = end + 1;
  if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
    layout.contentStart = end + 2;
  return layout;
}

bool IsLineEnd(char b) { return b == '\r' || b == '\n'; }

struct Chunk {
  size_t begin = 0;
  size_t end = 0;
  // First pass.
  uint64_t quotes = 0;
  uint64_t terminators[2] = {0, 0};  // record ends, by the quote parity inside the chunk
  bool utf8 = true;
  // Derived before the second pass.
  int startParity = 0;
  int64_t firstRow = 0;  // row of the first record that starts after a record end here
};

// The threads for a parse of `bytes` bytes, each taking chunk after chunk.
int ParseThreads(size_t bytes) { return ThreadsFor(bytes, kBytesPerThread); }

// Splits [begin, end) into chunks whose boundaries fall on ASCII bytes, so that no UTF-8
// sequence is cut: a few for each thread, so that the threads that run end the work together.
std::vector<Chunk> SplitIntoChunks(const char* data, size_t begin, size_t end) {
  constexpr int kChunksPerThread = 4;
  const size_t testing = chunkBytesForTesting;
  const int threads = ParseThreads(end - begin);
  const int count = testing != 0
                        ? static_cast<int>(std::min<size_t>(64, (end - begin) / testing + 1))
                    : threads == 1 ? 1
                                   : kChunksPerThread * threads;
  const size_t step = (end - begin) / static_cast<size_t>(count) + 1;
  std::vector<Chunk> chunks;
  size_t at = begin;
  while (at < end) {
    size_t next = std::min(end, at + step);
    while (next < end && (static_cast<unsigned char>(data[next]) & 0x80) != 0) ++next;
    chunks.push_back(Chunk{at, next});
    at = next;
  }
  if (chunks.empty()) chunks.push_back(Chunk{begin, end});
  return chunks;
}

// A LF directly after a CR belongs to the CR's line end. Every chunk starts after the
// title line's end, so the byte before it exists.
bool EndsRecord(const char* p) { return *p == '\r' || p[-1] != '\r'; }

// How much a watched load does between two reports to its watch.
constexpr size_t kWatchStep = size_t{4} << 20;

void ScanRange(const char* data, size_t begin, size_t end, Chunk& chunk, int& parity) {
  const bool ascii =
      ForEachNeedle(data + begin, data + end, {'"', '\r', '\n', '"'}, [&](const char* p) {
        if (*p == '"') {
          parity ^= 1;
          ++chunk.quotes;
        } else if (EndsRecord(p)) {
          ++chunk.terminators[parity];
        }
      });
  chunk.utf8 = chunk.utf8 && (ascii || IsValidUtf8({data + begin, end - begin}));
}

// False when the watch stopped the scan.
bool ScanChunk(const char* data, Chunk& chunk, WorkWatch* watch) {
  int parity = 0;
  if (watch == nullptr) {
    ScanRange(data, chunk.begin, chunk.end, chunk, parity);
    return true;
  }
  size_t at = chunk.begin;
  while (at < chunk.end) {
    if (!watch->GoOn()) return false;
    // Steps end on ASCII bytes, as chunks do, so that each is valid UTF-8 on its own.
    size_t next = std::min(chunk.end, at + kWatchStep);
    while (next < chunk.end && (static_cast<unsigned char>(data[next]) & 0x80) != 0) ++next;
    ScanRange(data, at, next, chunk, parity);
    (void)watch->Advance(next - at);
    at = next;
  }
  return true;
}

// A cell beyond the title count, placed once all rows are parsed.
struct ExtraCell {
  int64_t row;
  int32_t col;
  CellHandle handle;
};

// The handles of the short rows one thread parses, gathered into the store's pool at the
// end. Growth is checked: a failed one leaves the list as it was and returns false.
class HandleList {
 public:
  size_t size() const { return size_; }
  const CellHandle* data() const { return reinterpret_cast<const CellHandle*>(buffer_.data()); }

  [[nodiscard]] bool Put(size_t at, CellHandle h) {
    if ((at + 1) * sizeof(CellHandle) > buffer_.size() && !Grow(at + 1)) return false;
    reinterpret_cast<CellHandle*>(buffer_.data())[at] = h;
    size_ = at + 1;
    return true;
  }
  // Replaces a handle already put.
  void Set(size_t at, CellHandle h) { reinterpret_cast<CellHandle*>(buffer_.data())[at] = h; }
  void Release() {
    buffer_ = ByteBuffer();
    size_ = 0;
  }

 private:
  bool Grow(size_t needed) {
    const size_t handles = std::max({needed, size_ * 2, size_t{4096}});
    if (buffer_.size() == 0) {
      ByteBuffer first(handles * sizeof(CellHandle));
      if (!first.Valid()) return false;
      buffer_ = std::move(first);
      return true;
    }
    return buffer_.Resize(handles * sizeof(CellHandle));
  }

  ByteBuffer buffer_;  // zero-filled, so the cells skipped by Put stay empty
  size_t size_ = 0;
};

class RecordParser {
 public:
  // `regionStart` is where this parser's first record starts. With `shortRows` (one entry
  // per row) the rows go into `list` as short rows; otherwise into the store's dense rows.
  RecordParser(CellStore& cells, size_t contentEnd, char delimiter, std::mutex& arenaLock,
               uint64_t* shortRows, HandleList* list, CellStore::RecordSpan* records)
      : cells_(cells),
        data_(cells.Content()),
        contentEnd_(contentEnd),
        delimiter_(delimiter),
        plain_{delimiter, '"', '\r', '\n'},
        arenaLock_(arenaLock),
        cols_(cells.Cols()),
        shortRows_(shortRows),
        list_(list),
        records_(records) {}

  // Parses the record starting at `pos` into `row`. Returns the position of the byte that
  // ended it (contentEnd when the content ended it) and sets `next` to the next record.
  size_t ParseRecord(size_t pos, int64_t row, size_t& next) {
    row_ = row;
    if (shortRows_ == nullptr) {
      rowCells_ = cells_.RowHandles(static_cast<int32_t>(row));
    } else {
      rowStart_ = list_->size();
    }
    const size_t stop = ParseFields(pos, next);
    records_[row - 1] = CellStore::MakeRecordSpan(pos, next - pos);
    if (shortRows_ != nullptr) {
      const uint64_t width = list_->size() - rowStart_;
      if (width > CellStore::kMaxShortRowWidth) failed_ = true;
      shortRows_[row - 1] = CellStore::ShortRow(rowStart_, width);
    }
    return stop;
  }

  std::vector<ExtraCell>& extras() { return extras_; }
  // The most fields a record had, when more than the titles.
  int32_t widest() const { return widest_; }
  // Memory ran out for the short rows' handles, or a record had too many fields.
  bool failed() const { return failed_ || tooWide_; }
  bool tooWide() const { return tooWide_; }

 private:
  size_t ParseFields(size_t pos, size_t& next) {
    int32_t field = 1;
    const char* end = data_ + contentEnd_;
    while (true) {
      const size_t fieldStart = pos;
      const char* p = FindAny(data_ + pos, end, plain_);
      size_t stop = static_cast<size_t>(p - data_);
      if (p < end && *p == '"') {
        stop = ParseQuotedField(fieldStart, stop, field);
      } else {
        Store(field, fieldStart, stop - fieldStart);
      }
      if (stop >= contentEnd_) {
        next = contentEnd_;
        return contentEnd_;
      }
      const char b = data_[stop];
      if (b == delimiter_) {
        if (field == kMaxCount) {
          // More fields than a table has columns: the load fails, the rest is not read.
          tooWide_ = true;
          next = contentEnd_;
          return contentEnd_;
        }
        ++field;
        pos = stop + 1;
        continue;
      }
      // CR or LF.
      next = stop + 1;
      if (b == '\r' && next < contentEnd_ && data_[next] == '\n') ++next;
      return stop;
    }
  }

  // Collects a field that holds a quote, from its start, into scratch; stores it and
  // returns the position of the byte that ended it (delimiter, record end or contentEnd).
  size_t ParseQuotedField(size_t fieldStart, size_t quoteAt, int32_t field) {
    const char* end = data_ + contentEnd_;
    if (quoteAt == fieldStart) {
      // Most quoted fields are quotes around bytes without quotes or line breaks: the cell is
      // those bytes, found without collecting them.
      const char* close = FindAny(data_ + quoteAt + 1, end, {'"', '\r', '\n', '"'});
      if (close < end && *close == '"' &&
          (close + 1 == end || close[1] == delimiter_ || IsLineEnd(close[1]))) {
        Store(field, quoteAt + 1, static_cast<size_t>(close - data_) - quoteAt - 1);
        return static_cast<size_t>(close + 1 - data_);
      }
    }
    scratch_.assign(data_ + fieldStart, quoteAt - fieldStart);
    const char* p = data_ + quoteAt;
    bool quoted = false;
    while (p < end) {
      const char b = *p;
      if (b == '"') {
        if (!quoted) {
          quoted = true;
          ++p;
        } else if (p + 1 < end && p[1] == '"') {
          scratch_ += '"';
          p += 2;
        } else {
          quoted = false;
          ++p;
        }
        continue;
      }
      if (quoted) {
        if (IsLineEnd(b)) {
          scratch_ += "\r\n";
          p += (b == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
          continue;
        }
        const char* run = FindAny(p, end, {'"', '\r', '\n', '"'});
        scratch_.append(p, static_cast<size_t>(run - p));
        p = run;
        continue;
      }
      if (b == delimiter_ || IsLineEnd(b)) break;
      const char* run = FindAny(p + 1, end, plain_);
      scratch_.append(p, static_cast<size_t>(run - p));
      p = run;
    }
    const size_t stop = static_cast<size_t>(p - data_);
    if (quoteAt == fieldStart && stop - fieldStart == scratch_.size() + 2 &&
        data_[stop - 1] == '"' &&
        std::memcmp(data_ + fieldStart + 1, scratch_.data(), scratch_.size()) == 0) {
      // Quotes around bytes that are the cell as they are: the cell is those bytes.
      Store(field, fieldStart + 1, scratch_.size());
    } else if (scratch_.size() > CellStore::kMaxArenaHandleLength) {
      std::lock_guard<std::mutex> lock(arenaLock_);
      Put(field, cells_.AddText(scratch_));
    } else {
      // Unescaping changed the bytes; the file's own stay as they were, for the writer. The
      // texts are collected here and go to the shared edit arena a block at a time.
      PutPending(field);
    }
    return stop;
  }

 public:
  // Moves the texts collected so far into the edit arena and gives their cells their handles.
  // Throws std::bad_alloc when the arena cannot grow.
  void Flush() {
    if (pending_.empty()) return;
    uint64_t base = 0;
    {
      std::lock_guard<std::mutex> lock(arenaLock_);
      base = cells_.AddArenaBlock(pending_);
    }
    for (const Pending& p : pendingCells_) {
      const CellHandle h = CellStore::ArenaHandle(base + p.offset, p.length);
      switch (p.where) {
        case Pending::Where::Slot:
          *p.slot = h;
          break;
        case Pending::Where::List:
          list_->Set(p.index, h);
          break;
        case Pending::Where::Extra:
          extras_[p.index].handle = h;
          break;
      }
    }
    pending_.clear();
    pendingCells_.clear();
  }

 private:
  // A cell whose text waits in pending_, and where its handle went.
  struct Pending {
    enum class Where { Slot, List, Extra };
    Where where;
    CellHandle* slot;
    size_t index;
    uint64_t offset;
    uint64_t length;
  };
  static constexpr size_t kPendingBytes = size_t{1} << 16;

  void PutPending(int32_t field) {
    Pending p{Pending::Where::Slot, nullptr, 0, pending_.size(), scratch_.size()};
    // Stands in for the handle until Flush; never 0, so that it is kept like any text.
    Put(field, CellStore::ArenaHandle(0, scratch_.size()));
    if (failed_) return;  // the short row's handle was not kept: the load fails
    if (shortRows_ != nullptr) {
      p.where = Pending::Where::List;
      p.index = rowStart_ + static_cast<size_t>(field - 1);
    } else if (field <= cols_) {
      p.slot = &rowCells_[field - 1];
    } else {
      p.where = Pending::Where::Extra;
      p.index = extras_.size() - 1;
    }
    pending_ += scratch_;
    pendingCells_.push_back(p);
    if (pending_.size() >= kPendingBytes) Flush();
  }

  void Store(int32_t field, size_t offset, size_t length) {
    if (length == 0) {
      if (field > cols_) Put(field, 0);
      return;
    }
    if (length >= kShortLimit || offset > CellStore::kMaxContentOffset) {
      // Such a text goes to the edit arena, which the threads share.
      std::lock_guard<std::mutex> lock(arenaLock_);
      Put(field, cells_.ContentHandle(offset, length));
      return;
    }
    Put(field, cells_.ContentHandle(offset, length));
  }

  void Put(int32_t field, CellHandle h) {
    if (field > cols_) widest_ = std::max(widest_, field);
    if (shortRows_ != nullptr) {
      if (h != 0 && !list_->Put(rowStart_ + static_cast<size_t>(field - 1), h)) failed_ = true;
      return;
    }
    if (field <= cols_) {
      rowCells_[field - 1] = h;
      return;
    }
    if (h != 0) extras_.push_back({row_, field, h});
  }

  // Content handles for texts at least this long are made in the edit arena.
  static constexpr size_t kShortLimit = (size_t{1} << 23) - 1;

  CellStore& cells_;
  const char* data_;
  size_t contentEnd_;
  char delimiter_;
  Needles plain_;
  std::mutex& arenaLock_;
  int32_t cols_;
  std::string scratch_;
  std::string pending_;
  std::vector<Pending> pendingCells_;
  std::vector<ExtraCell> extras_;
  int32_t widest_ = 0;
  uint64_t* shortRows_;
  HandleList* list_;
  CellStore::RecordSpan* records_;
  CellHandle* rowCells_ = nullptr;
  size_t rowStart_ = 0;
  int64_t row_ = 0;
  bool failed_ = false;
  bool tooWide_ = false;
};

// Position of the first record end in [chunk.begin, chunk.end) given the quote state at
// the chunk's start, or kNone.
size_t FirstRecordEnd(const char* data, const Chunk& chunk) {
  int parity = chunk.startParity;
  const char* p = data + chunk.begin;
  const char* end = data + chunk.end;
  while ((p = FindAny(p, end, {'"', '\r', '\n', '"'})) < end) {
    if (*p == '"') {
      parity ^= 1;
    } else if (parity == 0 && EndsRecord(p)) {
      return static_cast<size_t>(p - data);
    }
    ++p;
  }
  return kNone;
}

// The titles of the title record, read as a record's fields are.
std::vector<std::string> ReadTitles(std::string_view line, char delimiter) {
  std::vector<std::string> titles(2);  // element 0 is never used
  titles.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), delimiter)) + 2);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char b = line[i];
    if (b == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        titles.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (b == delimiter && !quoted) {
      titles.emplace_back();
    } else if (IsLineEnd(b)) {
      // Only inside quotes: the line ends at the first line end outside them.
      titles.back() += "\r\n";
      if (b == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
    } else {
      titles.back() += b;
    }
  }
  return titles;
}

std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

bool OnlyLineEnds(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), IsLineEnd);
}

[[nodiscard]] bool FillFileEmptyTable(Table& t, int32_t rows) {
  if (!t.D.Reset(1, rows) || !t.D.SetCell(1, 1, messages::kFileEmpty)) return false;
  t.HeaderTitles = {"", ""};
  ForgetTitleLine(t);
  t.RowCount = rows;
  t.ColCount = 1;
  t.Placeholder = PlaceholderRow::FileEmpty;
  ResetRowOrder(t);
  return true;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Bytes for `handles` cell handles, saturating far above any memory.
uint64_t HandleBytes(uint64_t handles) {
  return handles > UINT64_MAX / 16 ? UINT64_MAX / 2 : handles * sizeof(CellHandle);
}

ParseResult OutOfMemory(uint64_t needed) {
  return ParseResult::Failed(ParseResult::Problem::OutOfMemory, needed);
}

ParseResult OutOfMemory(uint64_t needed, uint64_t free) {
  ParseResult result = OutOfMemory(needed);
  result.free = free;
  return result;
}

// ParseTable into a fresh table. `needed` follows what the table is found to need, for the
// message when memory runs out.
ParseResult ParseInto(Table& t, ByteBuffer bytes, std::optional<char> delimiter, uint64_t& needed,
                      WorkWatch* watch) {
  const ParseResult stopped = ParseResult::Failed(ParseResult::Problem::Stopped, 0);
  const std::string_view all(bytes.data(), bytes.size());
  const Layout layout = FindLayout(all);
  const std::string_view titleLine = all.substr(0, layout.titleEnd);
  t.Delimiter = delimiter ? *delimiter : DetectDelimiter(all, std::nullopt);
  t.LineEnd = DetectLineEnds(all.substr(layout.titleEnd, layout.contentStart - layout.titleEnd));

  const char* data = bytes.data();
  const size_t size = bytes.size();
  std::vector<Chunk> chunks = SplitIntoChunks(data, layout.contentStart, size);
  std::atomic<bool> scanStopped{false};
  const int chunkCount = static_cast<int>(chunks.size());
  // Tests that ask for small chunks give each its own thread, as big files do.
  const int threads =
      chunkBytesForTesting != 0 ? chunkCount : ParseThreads(size - layout.contentStart);
  RunParallelItems(chunkCount, threads, [&](int i) {
    if (!ScanChunk(data, chunks[static_cast<size_t>(i)], watch)) scanStopped = true;
  });
  if (scanStopped) return stopped;

  bool utf8 = IsValidUtf8(all.substr(0, layout.contentStart));
  int parity = 0;
  int64_t recordEnds = 0;
  for (Chunk& c : chunks) {
    utf8 = utf8 && c.utf8;
    c.startParity = parity;
    c.firstRow = recordEnds + 2;
    recordEnds += static_cast<int64_t>(c.terminators[parity]);
    parity ^= static_cast<int>(c.quotes & 1);
  }
  t.CodePage = utf8 ? AnsiCodePage::Utf8 : AnsiCodePage::Windows1252;

  // A last record that no record end closes: bytes after the last one, or a field still
  // inside quotes at the end.
  const bool trailing = parity != 0 || (size > layout.contentStart && !IsLineEnd(data[size - 1]));
  const int64_t rows = std::max<int64_t>(recordEnds + (trailing ? 1 : 0), 1);

  if (titleLine.empty() && OnlyLineEnds(all.substr(layout.contentStart))) {
    if (const ParseResult fits = CheckTableSize(rows, 1); !fits.ok) return fits;
    needed = size + static_cast<uint64_t>(rows) * (sizeof(CellHandle) + sizeof(int32_t));
    if (!FillFileEmptyTable(t, static_cast<int32_t>(rows))) return OutOfMemory(needed);
    t.DecimalComma = ReadsDecimalCommas(t);
    return ParseResult::Ok();
  }

  std::vector<std::string> titles = ReadTitles(titleLine, t.Delimiter);
  const int64_t cols = std::ssize(titles) - 1;
  if (const ParseResult fits = CheckTableSize(rows, cols); !fits.ok) return fits;
  const uint64_t urows = static_cast<uint64_t>(rows);
  const uint64_t dense = urows * static_cast<uint64_t>(cols);
  // Every field but a record's first takes a delimiter byte, so the file holds at most this
  // many fields.
  const uint64_t fieldBound = (size - layout.contentStart) + urows;
  const bool shortRows = CellStore::ShortRowsPay(dense, fieldBound, urows);
  const uint64_t fixed =
      size + 2 * (static_cast<uint64_t>(cols) * sizeof(std::string) + layout.contentStart) +
      urows * (sizeof(int32_t) + sizeof(CellStore::RecordSpan)) +
      (shortRows ? urows * sizeof(uint64_t) : 0);
  // Short rows take only what the records hold; their growth is checked as it happens.
  needed = fixed + HandleBytes(shortRows ? fieldBound : dense);
  // The file's bytes are held already: what is free now comes on top of them.
  const uint64_t room = SaturatingAdd(MemoryForTables(), size);
  if ((shortRows ? fixed : needed) > room) return OutOfMemory(needed, room);

  t.HeaderTitles = std::move(titles);
  t.TitleLineAsRead.assign(all.substr(0, layout.contentStart));
  ByteBuffer records(urows * sizeof(CellStore::RecordSpan));
  if (!records.Valid()) return OutOfMemory(needed);
  auto* recordSpans = reinterpret_cast<CellStore::RecordSpan*>(records.data());
  ByteBuffer index;
  if (shortRows) {
    index = ByteBuffer(urows * sizeof(uint64_t));
    if (!index.Valid() || !t.D.Reset(static_cast<int32_t>(cols), 0, std::move(bytes)))
      return OutOfMemory(needed);
  } else if (!t.D.Reset(static_cast<int32_t>(cols), static_cast<int32_t>(rows), std::move(bytes))) {
    return OutOfMemory(needed);
  }
  auto* entries = reinterpret_cast<uint64_t*>(index.data());

  // Where each chunk's first record starts, found before any thread unescapes fields in
  // place: a record that runs into the next chunk is rewritten by the thread that owns it.
  std::vector<size_t> firstStart(chunks.size(), kNone);
  RunParallelItems(chunkCount, threads, [&](int i) {
    if (i == 0) {
      firstStart[0] = layout.contentStart;
      return;
    }
    const size_t end = FirstRecordEnd(data, chunks[static_cast<size_t>(i)]);
    if (end == kNone) return;
    size_t start = end + 1;
    if (data[end] == '\r' && start < size && data[start] == '\n') ++start;
    firstStart[static_cast<size_t>(i)] = start;
  });

  std::mutex arenaLock;
  std::atomic<bool> failed{false};
  std::atomic<bool> tooWide{false};
  std::atomic<bool> parseStopped{false};
  std::vector<std::vector<ExtraCell>> extras(chunks.size());
  std::vector<int32_t> widest(chunks.size(), 0);
  std::vector<HandleList> lists(shortRows ? chunks.size() : 0);
  std::vector<std::pair<int64_t, int64_t>> rowRanges(chunks.size(), {1, 0});
  RunParallelItems(chunkCount, threads, [&](int i) {
    // Nothing may leave a thread: what runs out of memory here fails the load.
    try {
      const Chunk& chunk = chunks[static_cast<size_t>(i)];
      size_t pos = firstStart[static_cast<size_t>(i)];
      if (pos == kNone) {
        if (watch != nullptr) (void)watch->Advance(chunk.end - chunk.begin);
        return;
      }
      const int64_t firstRow = i == 0 ? 1 : chunk.firstRow;
      int64_t row = firstRow;
      RecordParser parser(t.D, size, t.Delimiter, arenaLock, shortRows ? entries : nullptr,
                          shortRows ? &lists[static_cast<size_t>(i)] : nullptr, recordSpans);
      size_t reported = chunk.begin;
      while (pos < size && row <= rows && !parser.failed()) {
        size_t next = 0;
        const size_t recordEnd = parser.ParseRecord(pos, row, next);
        ++row;
        pos = next;
        if (recordEnd >= chunk.end) break;
        if (watch != nullptr && pos - reported >= kWatchStep) {
          if (!watch->Advance(pos - reported)) {
            parseStopped = true;
            break;
          }
          reported = std::min(pos, chunk.end);
        }
      }
      parser.Flush();
      if (watch != nullptr && !parseStopped && reported < chunk.end)
        (void)watch->Advance(chunk.end - reported);
      if (parser.tooWide()) {
        tooWide = true;
      } else if (parser.failed()) {
        failed = true;
      }
      extras[static_cast<size_t>(i)] = std::move(parser.extras());
      widest[static_cast<size_t>(i)] = parser.widest();
      rowRanges[static_cast<size_t>(i)] = {firstRow, row - 1};
    } catch (...) {
      failed = true;
    }
  });
  if (parseStopped || (watch != nullptr && !watch->GoOn())) return stopped;
  if (tooWide)
    return ParseResult::Failed(ParseResult::Problem::TooManyColumns,
                               static_cast<uint64_t>(kMaxCount) + 1);
  if (failed) return OutOfMemory(needed);

  if (shortRows) {
    size_t total = 0;
    for (const HandleList& list : lists) total += list.size();
    ByteBuffer pool(total * sizeof(CellHandle));
    if (!pool.Valid()) return OutOfMemory(needed);
    size_t base = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
      if (lists[i].size() != 0) {
        std::memcpy(pool.data() + base * sizeof(CellHandle), lists[i].data(),
                    lists[i].size() * sizeof(CellHandle));
      }
      for (int64_t r = rowRanges[i].first; r <= rowRanges[i].second; ++r) entries[r - 1] += base;
      base += lists[i].size();
      lists[i].Release();
    }
    t.D.AdoptShortRows(static_cast<int32_t>(cols), static_cast<int32_t>(rows), std::move(index),
                       std::move(pool), total);
  }

  int32_t colCount = static_cast<int32_t>(cols);
  const int32_t widestRecord = std::max(colCount, *std::max_element(widest.begin(), widest.end()));
  if (widestRecord > colCount) {
    if (!t.D.HasShortRows())
      needed += HandleBytes(urows * static_cast<uint64_t>(widestRecord - colCount));
    if (!t.D.ResizeColumns(widestRecord)) return OutOfMemory(needed);
    // Last cells first, so that a short row widens once to its full width.
    for (const auto& list : extras) {
      for (auto e = list.rbegin(); e != list.rend(); ++e)
        t.D.SetHandle(e->col, static_cast<int32_t>(e->row), e->handle);
    }
    t.HeaderTitles.resize(static_cast<size_t>(widestRecord) + 1);
    colCount = widestRecord;
  }
  t.D.AdoptRecordSpans(std::move(records));
  t.TitlesAsRead = t.HeaderTitles;
  t.RowCount = static_cast<int32_t>(rows);
  t.ColCount = colCount;
  t.Placeholder = recordEnds == 0 && !trailing ? PlaceholderRow::EmptyRecord : PlaceholderRow::None;
  t.DecimalComma = ReadsDecimalCommas(t);
  ResetRowOrder(t);
  return ParseResult::Ok();
}

}  // namespace

void SetChunkBytesForTesting(size_t bytes) { chunkBytesForTesting = bytes; }

void MakeFileEmptyTable(Table& t, int32_t rows) {
  if (!FillFileEmptyTable(t, rows)) (void)FillFileEmptyTable(t, 1);
}

ParseResult CheckTableSize(int64_t rows, int64_t cols) {
  if (rows > kMaxCount)
    return ParseResult::Failed(ParseResult::Problem::TooManyRows, static_cast<uint64_t>(rows));
  if (cols > kMaxCount)
    return ParseResult::Failed(ParseResult::Problem::TooManyColumns, static_cast<uint64_t>(cols));
  return ParseResult::Ok();
}

std::string LoadErrorText(const ParseResult& result, const std::string& path) {
  constexpr uint64_t kMegabyte = uint64_t{1} << 20;
  switch (result.problem) {
    case ParseResult::Problem::None:
      return {};
    case ParseResult::Problem::Stopped:
      return FileError(messages::kCannotRead, path, messages::kStopped);
    case ParseResult::Problem::OutOfMemory:
      return std::string(messages::kNotEnoughMemoryToLoad) + " " + path + ": it needs about " +
             Grouped((result.figure + kMegabyte - 1) / kMegabyte) + " MB" +
             (result.free
                  ? ", and about " + Grouped(*result.free / kMegabyte) + " MB " + messages::kIsFree
                  : std::string());
    case ParseResult::Problem::TooManyRows:
    case ParseResult::Problem::TooManyColumns:
      break;
  }
  const char* what = result.problem == ParseResult::Problem::TooManyRows ? " rows" : " columns";
  return FileError(messages::kCannotRead, path,
                   "it has " + Grouped(result.figure) + what + "; a table holds at most " +
                       Grouped(static_cast<uint64_t>(kMaxCount)));
}

void TakeReadTable(Table& t, Table&& read) {
  t.D = std::move(read.D);
  t.DX = std::move(read.DX);
  t.HeaderTitles = std::move(read.HeaderTitles);
  t.RowCount = read.RowCount;
  t.ColCount = read.ColCount;
  t.Delimiter = read.Delimiter;
  t.DecimalComma = read.DecimalComma;
  t.CodePage = read.CodePage;
  t.LineEnd = read.LineEnd;
  t.TitleLineAsRead = std::move(read.TitleLineAsRead);
  t.TitlesAsRead = std::move(read.TitlesAsRead);
  t.Placeholder = read.Placeholder;
  t.ColumnsChangedSinceTyped.clear();
}

ParseResult ParseTable(Table& t, ByteBuffer bytes, std::optional<char> delimiter,
                       WorkWatch* watch) {
  uint64_t needed = bytes.size();
  try {
    // Built aside, so that a load that fails leaves the table as it was.
    Table fresh;
    const ParseResult parsed = ParseInto(fresh, std::move(bytes), delimiter, needed, watch);
    if (!parsed.ok) return parsed;
    TakeReadTable(t, std::move(fresh));
    return ParseResult::Ok();
  } catch (...) {
    // Titles, row order and the edit arena are standard containers: their growth throws.
    return OutOfMemory(needed);
  }
}

LoadResult LoadFile(Table& t, WorkWatch* watch, std::optional<char> delimiter) {
  const auto kept = [&](const ParseResult& why) {
    LoadResult result;
    result.ok = false;
    result.error = LoadErrorText(why, t.FileName);
    result.tableKept = true;
    result.stopped = why.problem == ParseResult::Problem::Stopped;
    return result;
  };
  const ParseResult stopped = ParseResult::Failed(ParseResult::Problem::Stopped, 0);
  try {
    const DirectoryEntry entry = ReadDirectoryEntry(t.FileName);
    if (entry.exists && S_ISREG(entry.mode)) {
      const uint64_t need =
          EstimatedLoadNeed(t.FileName, static_cast<uint64_t>(entry.size), delimiter);
      if (const uint64_t free = MemoryForTables(); need > free)
        return kept(OutOfMemory(need, free));
    }
    // Read, scanned, parsed: each byte is reported three times.
    if (watch != nullptr) {
      watch->SetTotal(3 * static_cast<uint64_t>(std::max<int64_t>(0, entry.size)));
      if (!watch->GoOn()) return kept(stopped);
    }
    FileReadDetails details;
    ByteBuffer bytes;
    FileResult read = ReadFileBytes(t.FileName, bytes, &details, watch);
    if (details.stopped) return kept(stopped);
    // An allocation that failed says nothing about what is free.
    if (!read.ok && details.outOfMemory) return kept(OutOfMemory(details.neededBytes));
    if (!read.ok) {
      MakeFileEmptyTable(t, 1);
      t.Delimiter = delimiter.value_or(DelimiterForFileName(t.FileName).value_or(t.Delimiter));
      t.LineEnd = LineEnds::CrLf;
      t.FileStamp = ReadDirectoryEntry(t.FileName);
      t.Dirty = 0;
      return {read};
    }
    const char used = delimiter ? *delimiter
                                : DetectDelimiter(std::string_view(bytes.data(), bytes.size()),
                                                  DelimiterForFileName(t.FileName));
    const ParseResult parsed = ParseTable(t, std::move(bytes), used, watch);
    if (!parsed.ok) return kept(parsed);
    t.FileStamp = details.stamp;
    t.Dirty = 0;
    return {};
  } catch (...) {
    return kept(OutOfMemory(0));
  }
}

}  // namespace table
