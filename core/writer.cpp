#include "writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "atomic_file.h"
#include "code_page.h"
#include "ordered_output.h"
#include "parallel.h"
#include "table.h"

namespace table {
namespace {

// True when any byte of the word equals the byte repeated in `pattern`.
inline bool HasByte(uint64_t word, uint64_t pattern) {
  const uint64_t v = word ^ pattern;
  // A matching byte is zero after the XOR, and subtracting 1 sets its top bit: 0x00 becomes 0xFF.
  // The ~v drops bytes whose top bit was set already. A borrow can only mark a wrong byte above a
  // real match, so the answer for the whole word is exact.
  return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// Formats a table's lines. A record no command changed is given back as the bytes it was read
// from, when the table is written with the delimiter it was read with (and the code page: a
// conversion forgets every record); every other line is formatted from its cells.
class LineFormatter {
 public:
  LineFormatter(const Table& t, char delimiter)
      : delimiter_(delimiter),
        lineEnd_(LineEndBytes(t.LineEnd)),
        keepRecords_(delimiter == t.Delimiter) {
    needsQuotes_.fill(false);
    for (char c : {'"', '\r', '\n', delimiter}) needsQuotes_[static_cast<unsigned char>(c)] = true;
  }

  void AppendCell(TextBuffer& out, std::string_view text) const {
    if (!NeedsQuotes(text)) {
      out.Append(text);
      return;
    }
    // The worst case is a cell of nothing but quotes: two of them take 2 * 2 + 2 = 6 bytes.
    // Reserving it all at once keeps `w` valid throughout.
    char* start = out.Reserve(2 * text.size() + 2);
    char* w = start;
    *w++ = '"';
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        *w++ = '"';
        *w++ = '"';
      } else if (c == '\r') {
        // A line break inside quotes is written as LF, whatever the table's line ends: the
        // reader turns it back into CR LF, as it does a lone CR.
        *w++ = '\n';
        // Skips the LF of a CR LF pair, which would otherwise be written as a second line break.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        *w++ = c;
      }
    }
    *w++ = '"';
    out.Commit(static_cast<size_t>(w - start));
  }

  void AppendRow(TextBuffer& out, const Table& t, int32_t row) const {
    if (keepRecords_) {
      const std::string_view record = t.D.RecordBytes(row);
      if (!record.empty() &&
          (row == t.RowCount || !EndsFileInsideQuotes(record, EndOfContent(t)))) {
        AppendRecord(out, t, record, row + 1);
        return;
      }
    }
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      if (c > 1) out.Append(delimiter_);
      AppendCell(out, t.D.Cell(c, row));
    }
    out.Append(lineEnd_);
  }

  // `rowsFollow` is false when the titles are all that is written: a title line read without
  // a line end then stays without one.
  void AppendTitles(TextBuffer& out, const Table& t, bool rowsFollow = true) const {
    if (keepRecords_ && !t.TitleLineAsRead.empty() && t.HeaderTitles == t.TitlesAsRead &&
        (t.RowCount == 0 || !rowsFollow || !EndsInsideQuotes(t.TitleLineAsRead))) {
      AppendRecord(out, t, t.TitleLineAsRead, rowsFollow ? 1 : t.RowCount + 1);
      return;
    }
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      if (c > 1) out.Append(delimiter_);
      std::string_view title = t.HeaderTitles[static_cast<size_t>(c)];
      // The byte-order mark stays the file's first bytes, before any quote.
      if (c == 1 && title.starts_with(kUtf8ByteOrderMark)) {
        out.Append(kUtf8ByteOrderMark);
        title.remove_prefix(kUtf8ByteOrderMark.size());
      }
      AppendCell(out, title);
    }
    out.Append(lineEnd_);
  }

 private:
  // Whether a record read with the quoting rules ends with its quote open: an odd number of
  // quotes, since a doubled one toggles twice. Such a record ran to the end of the file, and is
  // kept only there: whatever followed it would join its open field.
  static bool EndsInsideQuotes(std::string_view record) {
    return (std::count(record.begin(), record.end(), '"') & 1) != 0;
  }
  // Only the file's last record can: the others need not be counted.
  static bool EndsFileInsideQuotes(std::string_view record, const char* endOfContent) {
    return record.data() + record.size() == endOfContent && EndsInsideQuotes(record);
  }
  static const char* EndOfContent(const Table& t) { return t.D.Content() + t.D.ContentSize(); }

  // A record as it was read, followed by storage row `next` (none past RowCount). A record that
  // ended the file gets a line end when a row now follows it, and one that ended with a lone CR
  // gets a LF when the next line starts with one, so that the two do not read as one line end.
  void AppendRecord(TextBuffer& out, const Table& t, std::string_view record, int32_t next) const {
    out.Append(record);
    if (next > t.RowCount) return;
    const char last = record.back();
    if (last != '\r' && last != '\n') {
      out.Append(lineEnd_);
    } else if (last == '\r' && StartsWithLf(t, next)) {
      out.Append('\n');
    }
  }

  // Whether the line written for storage row `row` starts with a LF.
  bool StartsWithLf(const Table& t, int32_t row) const {
    if (keepRecords_) {
      if (const std::string_view record = t.D.RecordBytes(row); !record.empty())
        return record.front() == '\n';
    }
    return lineEnd_.front() == '\n' && t.ColCount <= 1 && t.D.Cell(1, row).empty();
  }

  bool NeedsQuotes(std::string_view text) const {
    size_t i = 0;
    // Tests eight bytes at a time and leaves the rest to the table: a 10-byte cell takes one word
    // and two lookups. The memcpy is there because the text may start at any address.
    for (; i + 8 <= text.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (HasByte(word, kQuotes) || HasByte(word, kCRs) || HasByte(word, kLFs) ||
          HasByte(word, 0x0101010101010101ull * static_cast<unsigned char>(delimiter_))) {
        return true;
      }
    }
    for (; i < text.size(); ++i) {
      if (needsQuotes_[static_cast<unsigned char>(text[i])]) return true;
    }
    return false;
  }

  static constexpr uint64_t kQuotes = 0x0101010101010101ull * '"';
  static constexpr uint64_t kCRs = 0x0101010101010101ull * '\r';
  static constexpr uint64_t kLFs = 0x0101010101010101ull * '\n';

  char delimiter_;
  std::string_view lineEnd_;
  bool keepRecords_;
  std::array<bool, 256> needsQuotes_;
};

// Formats the rows in batches on several threads and writes the batches in order.
bool WriteRows(int fd, const Table& t, const LineFormatter& format, WorkWatch* watch) {
  const int64_t cols = std::max(1, t.ColCount);
  const int32_t batchRows =
      static_cast<int32_t>(std::clamp<int64_t>((int64_t{1} << 16) / cols, 16, 1 << 16));
  const int64_t batches = (int64_t{t.RowCount} + batchRows - 1) / batchRows;
  const size_t estimate = static_cast<size_t>(t.RowCount) * static_cast<size_t>(cols) * 16;
  const int threads = static_cast<int>(
      std::min<int64_t>(ThreadsFor(estimate, size_t{4} << 20), std::max<int64_t>(1, batches)));
  return WriteBatchesInOrder(fd, batches, threads, [&](int64_t b, TextBuffer& out) {
    const int32_t first = static_cast<int32_t>(b * batchRows + 1);
    const int32_t last = std::min(t.RowCount, first + batchRows - 1);
    for (int32_t r = first; r <= last; ++r) format.AppendRow(out, t, r);
    if (watch != nullptr) (void)watch->Advance(static_cast<uint64_t>(last - first + 1));
  });
}

}  // namespace

std::string FormatTable(const Table& t, char delimiter) {
  const LineFormatter format(t, delimiter);
  TextBuffer out;
  if (ShowsOnlyPlaceholder(t)) {
    if (t.Placeholder != PlaceholderRow::FileEmpty) format.AppendTitles(out, t, false);
    return std::string(out.View());
  }
  format.AppendTitles(out, t);
  for (int32_t r = 1; r <= t.RowCount; ++r) format.AppendRow(out, t, r);
  return std::string(out.View());
}

FileResult WriteTableFile(const Table& t, DirectoryEntry& stamp, WorkWatch* watch) {
  const LineFormatter format(t, t.Delimiter);
  if (watch != nullptr) watch->SetTotal(static_cast<uint64_t>(std::max(0, t.RowCount)));
  FileResult result = ReplaceFile(t.FileName, [&](int fd) {
    if (ShowsOnlyPlaceholder(t)) return WriteAll(fd, FormatTable(t, t.Delimiter));
    TextBuffer titles;
    format.AppendTitles(titles, t);
    return WriteAll(fd, titles.View()) && WriteRows(fd, t, format, watch);
  });
  if (result.ok) stamp = ReadDirectoryEntry(t.FileName);
  return result;
}

FileResult SaveFile(Table& t) {
  DirectoryEntry stamp;
  FileResult result = WriteTableFile(t, stamp);
  if (!result.ok) return result;
  t.FileStamp = stamp;
  MarkClean(t);
  return result;
}

}  // namespace table
