#include "writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "atomic_file.h"
#include "delimiter.h"
#include "ordered_output.h"
#include "parallel.h"
#include "table.h"

namespace table {
namespace {

class LineFormatter {
 public:
  explicit LineFormatter(char delimiter) : delimiter_(delimiter) {
    needsQuotes_.fill(false);
    for (char c : {'"', '\r', '\n', delimiter}) needsQuotes_[static_cast<unsigned char>(c)] = true;
  }

  void AppendCell(std::string& out, std::string_view text) const {
    bool quote = false;
    for (unsigned char c : text) {
      if (needsQuotes_[c]) {
        quote = true;
        break;
      }
    }
    if (!quote) {
      out.append(text);
      return;
    }
    out += '"';
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        out += "\"\"";
      } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        // CR LF inside quotes is written as LF, keeping the record on one physical line
        // for line counters; the reader turns it back into CR LF.
        out += '\n';
        ++i;
      } else {
        out += c;
      }
    }
    out += '"';
  }

  void AppendRow(std::string& out, const Table& t, int32_t row) const {
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      if (c > 1) out += delimiter_;
      AppendCell(out, t.D.Cell(c, row));
    }
    out += "\r\n";
  }

  void AppendTitles(std::string& out, const Table& t) const {
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      if (c > 1) out += delimiter_;
      out += t.HeaderTitles[static_cast<size_t>(c)];
    }
    out += "\r\n";
  }

 private:
  char delimiter_;
  std::array<bool, 256> needsQuotes_;
};

char DelimiterFor(const Table& t) { return DelimiterForFileName(t.FileName).value_or(t.Delimiter); }

// Formats the rows in batches on several threads and writes the batches in order.
bool WriteRows(int fd, const Table& t, const LineFormatter& format) {
  const int64_t cols = std::max(1, t.ColCount);
  const int32_t batchRows = static_cast<int32_t>(std::clamp<int64_t>((int64_t{1} << 17) / cols, 16, 1 << 16));
  const int64_t batches = (int64_t{t.RowCount} + batchRows - 1) / batchRows;
  const size_t estimate = static_cast<size_t>(t.RowCount) * static_cast<size_t>(cols) * 16;
  const int threads = static_cast<int>(std::min<int64_t>(ThreadsFor(estimate, size_t{4} << 20), std::max<int64_t>(1, batches)));
  return WriteBatchesInOrder(fd, batches, threads, [&](int64_t b, std::string& out) {
    const int32_t first = static_cast<int32_t>(b * batchRows + 1);
    const int32_t last = std::min(t.RowCount, first + batchRows - 1);
    for (int32_t r = first; r <= last; ++r) format.AppendRow(out, t, r);
  });
}

}  // namespace

std::string FormatTable(const Table& t, char delimiter) {
  const LineFormatter format(delimiter);
  std::string out;
  format.AppendTitles(out, t);
  for (int32_t r = 1; r <= t.RowCount; ++r) format.AppendRow(out, t, r);
  return out;
}

FileResult SaveFile(Table& t) {
  const LineFormatter format(DelimiterFor(t));
  FileResult result = ReplaceFile(t.FileName, [&](int fd) {
    std::string titles;
    format.AppendTitles(titles, t);
    return WriteAll(fd, titles) && WriteRows(fd, t, format);
  });
  if (!result.ok) return result;
  t.FileStamp = ReadDirectoryEntry(t.FileName);
  MarkClean(t);
  return result;
}

}  // namespace table
