#include "reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "byte_scan.h"
#include "code_page.h"
#include "delimiter.h"
#include "file_bytes.h"
#include "messages.h"
#include "parallel.h"
#include "table.h"

// The format: the first line holds the titles, split at every delimiter (quotes mean
// nothing there). Each further record is a storage row. A double quote anywhere in a field
// toggles a quoted state in which delimiters and line ends are content and "" is one
// quote; the quotes themselves are not stored. Line breaks inside quotes are stored as
// CR LF.
//
// Line ends. Files written here end lines with CR LF, and a CR outside quotes ends a
// record. A file whose first line ends with a LF that no CR precedes is a LF-terminated
// file: there every LF outside quotes ends a record too, so it reads like its CR LF twin.
// In any other file a LF outside quotes is an ordinary byte of its cell.
//
// The row count is the number of lines after the title line, counted up to the first
// Ctrl-Z byte with every line end counted (inside quotes too), so a quoted field that
// spans lines leaves empty rows at the end; records past that count add rows.
//
// Large files are parsed by several threads. A first pass over chunks counts quotes and
// line ends; the quote parity at each chunk's start then tells every thread where its
// first record begins and which row number it has, and a second pass fills the rows.

namespace table {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kNone = std::numeric_limits<size_t>::max();
constexpr size_t kBytesPerThread = size_t{4} << 20;
std::atomic<size_t> chunkBytesForTesting{0};

struct Layout {
  bool lfMode = false;
  size_t titleEnd = 0;      // the title text is [0, titleEnd)
  size_t contentStart = 0;  // first byte after the title line's end
  bool titleTerminated = false;
};

Layout FindLayout(std::string_view bytes) {
  Layout layout;
  const size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    layout.titleEnd = bytes.size();
    layout.contentStart = bytes.size();
    return layout;
  }
  layout.titleTerminated = true;
  layout.titleEnd = end;
  layout.lfMode = bytes[end] == '\n';
  layout.contentStart = end + 1;
  if (!layout.lfMode && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
    layout.contentStart = end + 2;
  }
  return layout;
}

struct Chunk {
  size_t begin = 0;
  size_t end = 0;
  // First pass.
  uint64_t quotes = 0;
  uint64_t terminators[2] = {0, 0};  // record ends, by the quote parity inside the chunk
  uint64_t lineEnds = 0;             // before the chunk's first Ctrl-Z
  size_t firstCtrlZ = kNone;
  bool utf8 = true;
  // Derived before the second pass.
  int startParity = 0;
  int64_t firstRow = 0;  // row of the first record that starts after a record end here
};

// Splits [begin, end) into chunks whose boundaries fall on ASCII bytes, so that no UTF-8
// sequence is cut.
std::vector<Chunk> SplitIntoChunks(const char* data, size_t begin, size_t end) {
  const size_t testing = chunkBytesForTesting;
  const int count = testing != 0 ? static_cast<int>(std::min<size_t>(64, (end - begin) / testing + 1))
                                 : ThreadsFor(end - begin, kBytesPerThread);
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

void ScanChunk(const char* data, bool lfMode, Chunk& chunk) {
  const char* p = data + chunk.begin;
  const char* end = data + chunk.end;
  int parity = 0;
  bool counting = true;
  while ((p = FindAny(p, end, {'"', '\r', '\n', kCtrlZ})) < end) {
    switch (*p) {
      case '"':
        parity ^= 1;
        ++chunk.quotes;
        break;
      case '\r':
        chunk.lineEnds += counting;
        ++chunk.terminators[parity];
        break;
      case '\n':
        if (lfMode && p[-1] != '\r') {
          chunk.lineEnds += counting;
          ++chunk.terminators[parity];
        }
        break;
      default:  // Ctrl-Z
        if (counting) chunk.firstCtrlZ = static_cast<size_t>(p - data);
        counting = false;
        break;
    }
    ++p;
  }
  chunk.utf8 = IsValidUtf8({data + chunk.begin, chunk.end - chunk.begin});
}

// A cell beyond the title count, placed once all rows are parsed.
struct ExtraCell {
  int64_t row;
  int32_t col;
  CellHandle handle;
};

class RecordParser {
 public:
  // `regionStart` is where this parser's first record starts.
  RecordParser(CellStore& cells, size_t contentEnd, char delimiter, bool lfMode, std::mutex& arenaLock,
               size_t regionStart)
      : cells_(cells),
        data_(cells.ContentData()),
        contentEnd_(contentEnd),
        delimiter_(delimiter),
        lfMode_(lfMode),
        plain_{delimiter, '"', '\r', lfMode ? '\n' : '\r'},
        arenaLock_(arenaLock),
        cols_(cells.Cols()),
        writableFrom_(regionStart + kScanWidth) {}

  // Parses the record starting at `pos` into `row`. Returns the position of the byte that
  // ended it (contentEnd when the content ended it) and sets `next` to the next record.
  size_t ParseRecord(size_t pos, int64_t row, size_t& next) {
    CellHandle* rowCells = cells_.RowHandles(static_cast<int32_t>(row));
    int32_t field = 1;
    const char* end = data_ + contentEnd_;
    while (true) {
      const size_t fieldStart = pos;
      const char* p = FindAny(data_ + pos, end, plain_);
      size_t stop = static_cast<size_t>(p - data_);
      if (p < end && *p == '"') {
        stop = ParseQuotedField(fieldStart, stop, row, field, rowCells);
      } else {
        Store(row, field, rowCells, fieldStart, stop - fieldStart);
      }
      if (stop >= contentEnd_) {
        next = contentEnd_;
        return contentEnd_;
      }
      const char b = data_[stop];
      if (b == delimiter_) {
        ++field;
        pos = stop + 1;
        continue;
      }
      // CR, or a LF in a LF-terminated file.
      next = stop + 1;
      if (b == '\r' && next < contentEnd_ && data_[next] == '\n') ++next;
      return stop;
    }
  }

  std::vector<ExtraCell>& extras() { return extras_; }
  // The most fields a record had, when more than the titles.
  int32_t widest() const { return widest_; }

 private:
  // Collects a field that holds a quote, from its start, into scratch; stores it and
  // returns the position of the byte that ended it (delimiter, record end or contentEnd).
  size_t ParseQuotedField(size_t fieldStart, size_t quoteAt, int64_t row, int32_t field,
                          CellHandle* rowCells) {
    scratch_.assign(data_ + fieldStart, quoteAt - fieldStart);
    const char* end = data_ + contentEnd_;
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
        if (b == '\r' || b == '\n') {
          scratch_ += "\r\n";
          p += (b == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
          continue;
        }
        const char* run = FindAny(p, end, {'"', '\r', '\n', '"'});
        scratch_.append(p, static_cast<size_t>(run - p));
        p = run;
        continue;
      }
      if (b == delimiter_ || b == '\r' || (b == '\n' && lfMode_)) break;
      const char* run = FindAny(p + 1, end, plain_);
      scratch_.append(p, static_cast<size_t>(run - p));
      p = run;
    }
    const size_t stop = static_cast<size_t>(p - data_);
    if (scratch_.size() <= stop - fieldStart && fieldStart >= writableFrom_) {
      // The field's own bytes are read and belong to no other cell: unescape in place. (The
      // first bytes of a region are left alone: the vector scan of the thread before may
      // still be looking at them.)
      std::memcpy(data_ + fieldStart, scratch_.data(), scratch_.size());
      Store(row, field, rowCells, fieldStart, scratch_.size());
    } else {
      std::lock_guard<std::mutex> lock(arenaLock_);
      StoreHandle(row, field, rowCells, cells_.AddText(scratch_));
    }
    return stop;
  }

  void Store(int64_t row, int32_t field, CellHandle* rowCells, size_t offset, size_t length) {
    if (length == 0) {
      if (field > cols_) StoreHandle(row, field, rowCells, 0);
      return;
    }
    if (length >= kShortLimit) {
      std::lock_guard<std::mutex> lock(arenaLock_);
      StoreHandle(row, field, rowCells, cells_.ContentHandle(offset, length));
      return;
    }
    StoreHandle(row, field, rowCells, cells_.ContentHandle(offset, length));
  }

  void StoreHandle(int64_t row, int32_t field, CellHandle* rowCells, CellHandle h) {
    if (field <= cols_) {
      rowCells[field - 1] = h;
      return;
    }
    widest_ = std::max(widest_, field);
    if (h != 0) extras_.push_back({row, field, h});
  }

  // How far a vector scan may read past the byte it stops at.
  static constexpr size_t kScanWidth = 16;
  // Content handles for texts at least this long are made in the edit arena.
  static constexpr size_t kShortLimit = (size_t{1} << 23) - 1;

  CellStore& cells_;
  char* data_;
  size_t contentEnd_;
  char delimiter_;
  bool lfMode_;
  Needles plain_;
  std::mutex& arenaLock_;
  int32_t cols_;
  std::string scratch_;
  std::vector<ExtraCell> extras_;
  int32_t widest_ = 0;
  size_t writableFrom_;
};

// Position of the first record end in [chunk.begin, chunk.end) given the quote state at
// the chunk's start, or kNone.
size_t FirstRecordEnd(const char* data, bool lfMode, const Chunk& chunk) {
  int parity = chunk.startParity;
  const char* p = data + chunk.begin;
  const char* end = data + chunk.end;
  while ((p = FindAny(p, end, {'"', '\r', '\n', '"'})) < end) {
    if (*p == '"') {
      parity ^= 1;
    } else if (parity == 0 && (*p == '\r' || (lfMode && p[-1] != '\r'))) {
      return static_cast<size_t>(p - data);
    }
    ++p;
  }
  return kNone;
}

// Whether the `end` bytes of data finish with a line end (CR, CR LF, or in a LF-terminated
// file a LF). `end` is past the title line's end.
bool EndsWithLineEnd(const char* data, size_t end, bool lfMode) {
  const char last = data[end - 1];
  return last == '\r' || (last == '\n' && (lfMode || data[end - 2] == '\r'));
}

std::vector<std::string> SplitTitles(std::string_view title, char delimiter) {
  std::vector<std::string> titles(1);  // element 0 is never used
  size_t start = 0;
  while (true) {
    const size_t at = title.find(delimiter, start);
    titles.emplace_back(title.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return titles;
}

}  // namespace

void SetChunkBytesForTesting(size_t bytes) { chunkBytesForTesting = bytes; }

void MakeFileEmptyTable(Table& t, int32_t rows) {
  if (!t.D.Reset(1, rows)) {
    rows = 1;
    (void)t.D.Reset(1, 1);
  }
  t.D.SetCell(1, 1, messages::kFileEmpty);
  t.HeaderTitles = {"", ""};
  t.RowCount = rows;
  t.ColCount = 1;
  ResetRowOrder(t);
}

bool ParseTable(Table& t, ByteBuffer bytes, std::optional<char> delimiter) {
  const std::string_view all(bytes.data(), bytes.size());
  const Layout layout = FindLayout(all);
  const std::string_view titleLine = all.substr(0, layout.titleEnd);
  t.Delimiter = delimiter ? *delimiter : SniffDelimiter(titleLine);
  t.CodePage = AnsiCodePage::Utf8;

  const char* data = bytes.data();
  const size_t size = bytes.size();
  std::vector<Chunk> chunks = SplitIntoChunks(data, layout.contentStart, size);
  RunParallel(static_cast<int>(chunks.size()),
              [&](int i) { ScanChunk(data, layout.lfMode, chunks[static_cast<size_t>(i)]); });

  // Lines, up to the first Ctrl-Z: the title line, the line ends after it, and a last
  // line that no line end closes. A Ctrl-Z only ends this count; it cuts no text.
  const size_t ctrlZInTitle = titleLine.find(kCtrlZ);
  int64_t lines = 0;
  if (ctrlZInTitle != std::string_view::npos) {
    lines = ctrlZInTitle > 0 ? 1 : 0;
  } else if (!layout.titleTerminated) {
    lines = titleLine.empty() ? 0 : 1;
  } else {
    lines = 1;
    size_t stop = size;
    for (const Chunk& c : chunks) {
      lines += static_cast<int64_t>(c.lineEnds);
      if (c.firstCtrlZ != kNone) {
        stop = c.firstCtrlZ;
        break;
      }
    }
    if (stop > layout.contentStart && !EndsWithLineEnd(data, stop, layout.lfMode)) ++lines;
  }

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

  const int64_t limit = std::numeric_limits<int32_t>::max() - 1;
  if (titleLine.empty() || size == layout.contentStart) {
    MakeFileEmptyTable(t, static_cast<int32_t>(std::clamp<int64_t>(lines - 1, 1, limit)));
    return true;
  }

  // A last record that no record end closes: bytes after the last one, or a field still
  // inside quotes at the end.
  const bool trailing = parity != 0 || !EndsWithLineEnd(data, size, layout.lfMode);
  const int64_t records = recordEnds + (trailing ? 1 : 0);
  const int64_t rows = std::max<int64_t>({lines - 1, records, 1});

  t.HeaderTitles = SplitTitles(titleLine, t.Delimiter);
  const int64_t cols = static_cast<int64_t>(t.HeaderTitles.size()) - 1;
  if (rows > limit || cols > limit || !t.D.Reset(static_cast<int32_t>(cols), static_cast<int32_t>(rows), std::move(bytes))) {
    MakeFileEmptyTable(t, 1);
    return false;
  }
  t.RowCount = static_cast<int32_t>(rows);
  t.ColCount = static_cast<int32_t>(cols);

  // Where each chunk's first record starts, found before any thread unescapes fields in
  // place: a record that runs into the next chunk is rewritten by the thread that owns it.
  std::vector<size_t> firstStart(chunks.size(), kNone);
  RunParallel(static_cast<int>(chunks.size()), [&](int i) {
    if (i == 0) {
      firstStart[0] = layout.contentStart;
      return;
    }
    const size_t end = FirstRecordEnd(data, layout.lfMode, chunks[static_cast<size_t>(i)]);
    if (end == kNone) return;
    size_t start = end + 1;
    if (data[end] == '\r' && start < size && data[start] == '\n') ++start;
    firstStart[static_cast<size_t>(i)] = start;
  });

  std::mutex arenaLock;
  std::vector<std::vector<ExtraCell>> extras(chunks.size());
  std::vector<int32_t> widest(chunks.size(), 0);
  RunParallel(static_cast<int>(chunks.size()), [&](int i) {
    const Chunk& chunk = chunks[static_cast<size_t>(i)];
    size_t pos = firstStart[static_cast<size_t>(i)];
    if (pos == kNone) return;
    int64_t row = i == 0 ? 1 : chunk.firstRow;
    RecordParser parser(t.D, size, t.Delimiter, layout.lfMode, arenaLock, pos);
    while (pos < size && row <= rows) {
      size_t next = 0;
      const size_t recordEnd = parser.ParseRecord(pos, row, next);
      ++row;
      pos = next;
      if (recordEnd >= chunk.end) break;
    }
    extras[static_cast<size_t>(i)] = std::move(parser.extras());
    widest[static_cast<size_t>(i)] = parser.widest();
  });

  const int32_t widestRecord = std::max(t.ColCount, *std::max_element(widest.begin(), widest.end()));
  if (widestRecord > t.ColCount) {
    if (!t.D.ResizeColumns(widestRecord)) {
      MakeFileEmptyTable(t, 1);
      return false;
    }
    for (const auto& list : extras) {
      for (const ExtraCell& e : list) t.D.SetHandle(e.col, static_cast<int32_t>(e.row), e.handle);
    }
    t.ColCount = widestRecord;
    t.HeaderTitles.resize(static_cast<size_t>(widestRecord) + 1);
  }
  ResetRowOrder(t);
  return true;
}

FileResult LoadFile(Table& t) {
  ByteBuffer bytes;
  FileResult read = ReadFileBytes(t.FileName, bytes);
  if (read.ok && !ParseTable(t, std::move(bytes), DelimiterForFileName(t.FileName))) {
    read = FileResult::Failed(FileError(messages::kCannotRead, t.FileName, messages::kOutOfMemory));
  }
  if (!read.ok) MakeFileEmptyTable(t, 1);
  t.FileStamp = ReadDirectoryEntry(t.FileName);
  t.Dirty = 0;
  return read;
}

}  // namespace table
