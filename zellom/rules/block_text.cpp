#include "zellom/rules/block_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "core/parallel.h"
#include "core/table.h"

namespace zellom {
namespace {

bool Quotable(std::string_view sep) {
  return sep.find_first_of("\"\r\n") == std::string_view::npos;
}

bool NeedsQuotes(std::string_view cell, std::string_view sep) {
  if (cell.empty()) return false;
  if (cell.front() == '"') return true;
  if (cell.find_first_of("\r\n") != std::string_view::npos) return true;
  if (cell.find(sep) != std::string_view::npos) return true;
  if (sep.size() == 1) return false;
  // A longer separator can also begin inside the cell's last bytes: "a;" before ";;" reads as
  // "a" and a field starting with ";".
  const size_t keep = std::min(cell.size(), sep.size() - 1);
  const std::string tail = std::string(cell.substr(cell.size() - keep)) + std::string(sep);
  return tail.find(sep) != keep;
}

void AppendCell(std::string& out, std::string_view cell, std::string_view sep, bool quoting) {
  if (!quoting || !NeedsQuotes(cell, sep)) {
    out.append(cell);
    return;
  }
  out.push_back('"');
  for (char c : cell) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\r':
        // CR LF is one break.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out.append("<br>");
        break;
      case '\n':
        out.append("<br>");
        break;
      default:
        out.push_back(c);
    }
  }
}

// Reads the fields of block or spreadsheet text one at a time, without copying the fields
// nobody keeps.
class FieldScanner {
 public:
  enum class End { Separator, Line, Text };

  FieldScanner(std::string_view text, std::string_view sep, bool quoting)
      : text_(text), sep_(sep), quoting_(quoting) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  bool AtLineEnd() const {
    return pos_ < text_.size() &&
           (text_[pos_] == '\n' ||
            (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n'));
  }

  // Reads one field, into `out` when given (replacing what it held), and says what ended it;
  // the separator or line end is passed.
  End Field(std::string* out) {
    if (out != nullptr) out->clear();
    if (quoting_ && pos_ < text_.size() && text_[pos_] == '"') ReadQuoted(out);
    // An unquoted field, or what follows a quoted one before its end.
    const size_t start = pos_;
    const size_t end = FindFieldEnd(pos_);
    if (out != nullptr) {
      size_t stop = end;
      // The CR of a CR LF line end is not text.
      if (stop < text_.size() && text_[stop] == '\n' && stop > start && text_[stop - 1] == '\r')
        --stop;
      out->append(text_.substr(start, stop - start));
    }
    pos_ = end;
    if (pos_ >= text_.size()) return End::Text;
    if (text_[pos_] == '\n') {
      ++pos_;
      return End::Line;
    }
    pos_ += sep_.size();
    return End::Separator;
  }

  // Passes the rest of the current row and its line end.
  void SkipRow() {
    End end = End::Separator;
    while (end == End::Separator) end = Field(nullptr);
  }

 private:
  // A quoted field runs to its closing quote; one that never closes runs to the end.
  void ReadQuoted(std::string* out) {
    size_t i = pos_ + 1;
    while (true) {
      const size_t quote = text_.find('"', i);
      if (quote == std::string_view::npos) {
        if (out != nullptr) out->append(text_.substr(i));
        pos_ = text_.size();
        return;
      }
      if (out != nullptr) out->append(text_.substr(i, quote - i));
      if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
        if (out != nullptr) out->push_back('"');
        i = quote + 2;
        continue;
      }
      pos_ = quote + 1;
      return;
    }
  }

  // The position of the next separator or LF from `from`, or the text's end.
  size_t FindFieldEnd(size_t from) const {
    const char first = sep_.front();
    const char* data = text_.data();
    const size_t size = text_.size();
    for (size_t i = from; i < size; ++i) {
      const char c = data[i];
      if (c == '\n') return i;
      if (c == first && text_.compare(i, sep_.size(), sep_) == 0) return i;
    }
    return size;
  }

  std::string_view text_;
  std::string_view sep_;
  bool quoting_;
  size_t pos_ = 0;
};

// Stores `text` at display cell (row, col); false when memory runs out.
bool Store(table::Table& t, int32_t row, int32_t col, std::string_view text) {
  return t.D.SetCell(col + 1, t.DX[static_cast<size_t>(row) + 1], text);
}

PasteExtent PasteColumn(table::Table& t, int32_t top, int32_t left, std::string_view text) {
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  PasteExtent extent;
  extent.cols = 1;
  size_t start = 0;
  while (top + extent.rows < ShownRowCount(t)) {
    const size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? lf : lf - start);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!Store(t, top + extent.rows, left, line)) {
      extent.stored = false;
      return extent;
    }
    ++extent.rows;
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return extent;
}

}  // namespace

std::optional<BlockRect> ClipBlock(const BlockRect& block, const table::Table& t) {
  const BlockRect clipped{std::max(block.FromCol, 0), std::max(block.FromRow, 0),
                          std::min(block.ToCol, t.ColCount - 1),
                          std::min(block.ToRow, ShownRowCount(t) - 1)};
  if (clipped.FromCol > clipped.ToCol || clipped.FromRow > clipped.ToRow) return std::nullopt;
  return clipped;
}

std::string CopySeparator(const std::string& copySep, table::AnsiCodePage page) {
  if (copySep.empty()) return "|";
  return table::FromUtf8(copySep, page);
}

namespace {

// The rows of `block` as block text, without the line that ends the block.
void AppendBlockRows(std::string& out, const table::Table& t, const BlockRect& block,
                     std::string_view sep) {
  const bool quoting = Quotable(sep);
  for (int32_t r = block.FromRow; r <= block.ToRow; ++r) {
    for (int32_t c = block.FromCol; c <= block.ToCol; ++c) {
      AppendCell(out, table::DisplayCell(t, r, c), sep, quoting);
      out.append(sep);
    }
    out.append("\r\n");
  }
}

}  // namespace

void AppendBlockText(std::string& out, const table::Table& t, const BlockRect& block,
                     std::string_view sep) {
  AppendBlockRows(out, t, block, sep);
  out.append("\r\n");
}

std::optional<std::vector<std::string>> BlocksTextPieces(const table::Table& t, const Selection& s,
                                                         std::string_view sep,
                                                         table::WorkWatch& watch) {
  // Rows of the blocks, a few tens of thousands of cells each, in the text's order.
  struct Part {
    BlockRect rows;
    bool endsBlock;
  };
  std::vector<Part> parts;
  uint64_t cells = 0;
  for (int32_t slot = s.LastBlock(); slot >= 1; --slot) {
    const auto b = ClipBlock(NormalizeBlock(s.Blocks[static_cast<size_t>(slot)]), t);
    if (!b) continue;
    const int64_t width = b->ToCol - b->FromCol + 1;
    const int32_t rowsEach = static_cast<int32_t>(std::max<int64_t>(1, kPieceCells / width));
    cells += uint64_t(width) * uint64_t(b->ToRow - b->FromRow + 1);
    for (int32_t top = b->FromRow; top <= b->ToRow;) {
      const int32_t bottom = b->ToRow - top < rowsEach ? b->ToRow : top + rowsEach - 1;
      parts.push_back({{b->FromCol, top, b->ToCol, bottom}, bottom == b->ToRow});
      top = bottom + 1;
    }
  }
  std::vector<std::string> pieces(parts.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  table::RunParallel(table::ThreadsFor(cells, kPieceCells), [&](int) {
    for (size_t i = next++; i < parts.size() && !failed && watch.GoOn(); i = next++) {
      const BlockRect& rows = parts[i].rows;
      try {
        AppendBlockRows(pieces[i], t, rows, sep);
        if (parts[i].endsBlock) pieces[i].append("\r\n");
        // The pieces are what the copy holds until its text is made: no room to spare.
        pieces[i].shrink_to_fit();
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      (void)watch.Advance(uint64_t(rows.ToCol - rows.FromCol + 1) *
                          uint64_t(rows.ToRow - rows.FromRow + 1));
    }
  });
  if (failed) throw std::bad_alloc();
  if (watch.Stopped()) return std::nullopt;
  return pieces;
}

std::string BlocksText(const table::Table& t, const Selection& s, std::string_view sep) {
  std::string out;
  for (int32_t slot = s.LastBlock(); slot >= 1; --slot) {
    if (const auto b = ClipBlock(NormalizeBlock(s.Blocks[static_cast<size_t>(slot)]), t))
      AppendBlockText(out, t, *b, sep);
  }
  return out;
}

std::string BlocksHtml(const table::Table& t, const Selection& s) {
  std::string out = "<html><head><meta charset=\"utf-8\"></head><body>\n";
  for (int32_t slot = s.LastBlock(); slot >= 1; --slot) {
    const auto clipped = ClipBlock(NormalizeBlock(s.Blocks[static_cast<size_t>(slot)]), t);
    if (!clipped) continue;
    const BlockRect& b = *clipped;
    out.append("<table>\n");
    for (int32_t r = b.FromRow; r <= b.ToRow; ++r) {
      out.append("<tr>");
      for (int32_t c = b.FromCol; c <= b.ToCol; ++c) {
        out.append("<td>");
        AppendHtmlEscaped(out, table::ToUtf8(table::DisplayCell(t, r, c), t.CodePage));
        out.append("</td>");
      }
      out.append("</tr>\n");
    }
    out.append("</table>\n");
  }
  out.append("</body></html>\n");
  return out;
}

PasteFormat PasteFormatOf(std::string_view text, std::string_view sep) {
  if (!sep.empty() && text.find(sep) != std::string_view::npos) return PasteFormat::BlockText;
  if (text.find('\t') != std::string_view::npos) return PasteFormat::Spreadsheet;
  return PasteFormat::Column;
}

PasteExtent PasteText(table::Table& t, int32_t top, int32_t left, std::string_view text,
                      std::string_view sep) {
  if (top < 0 || left < 0 || top >= ShownRowCount(t) || left >= t.ColCount) return {};
  const PasteFormat format = PasteFormatOf(text, sep);
  if (format == PasteFormat::Column) return PasteColumn(t, top, left, text);
  const bool spreadsheet = format == PasteFormat::Spreadsheet;
  const std::string_view fieldSep = spreadsheet ? std::string_view("\t") : sep;
  FieldScanner scan(text, fieldSep, spreadsheet || Quotable(sep));
  const int32_t roomCols = t.ColCount - left;
  const int32_t roomRows = ShownRowCount(t) - top;
  PasteExtent extent;
  std::string field;

  // The first row gives the column count: its separator-ended fields (all its fields in a
  // spreadsheet's text), as far as they fit.
  if (scan.AtEnd() || (!spreadsheet && scan.AtLineEnd())) return {};
  FieldScanner::End end = FieldScanner::End::Separator;
  while (extent.cols < roomCols && end == FieldScanner::End::Separator) {
    end = scan.Field(&field);
    if (end != FieldScanner::End::Separator && !spreadsheet) break;
    if (!Store(t, top, left + extent.cols, field)) return {1, extent.cols, false};
    ++extent.cols;
  }
  if (end == FieldScanner::End::Separator) scan.SkipRow();
  if (extent.cols == 0) return {};
  extent.rows = 1;

  while (extent.rows < roomRows && !scan.AtEnd()) {
    // An empty line parts the blocks of block text; only the first is pasted.
    if (!spreadsheet && scan.AtLineEnd()) break;
    const int32_t row = top + extent.rows;
    end = FieldScanner::End::Separator;
    int32_t col = 0;
    for (; col < extent.cols && end == FieldScanner::End::Separator; ++col) {
      end = scan.Field(&field);
      if (!Store(t, row, left + col, field)) {
        extent.stored = false;
        return extent;
      }
    }
    for (; col < extent.cols; ++col) {
      if (!Store(t, row, left + col, {})) {
        extent.stored = false;
        return extent;
      }
    }
    if (end == FieldScanner::End::Separator) scan.SkipRow();
    ++extent.rows;
  }
  return extent;
}

}  // namespace zellom
