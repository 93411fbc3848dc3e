#include "zellom/rules/block_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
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

  FieldScanner(std::string_view text, std::string_view sep, bool quoting, size_t from)
      : text_(text), sep_(sep), quoting_(quoting), pos_(from) {}

  size_t Pos() const { return pos_; }

  bool AtEnd() const { return pos_ >= text_.size(); }
  bool AtLineEnd() const {
    return pos_ < text_.size() &&
           (text_[pos_] == '\n' ||
            (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n'));
  }

  // Reads one field and says what ended it; the separator or line end is passed. With `out`,
  // the field's text: a view of the pasted text where it holds it as it is, else of a text
  // added to `built` (a quoted field's, its quotes taken off).
  End Field(std::string_view* out, std::deque<std::string>* built) {
    std::string* unquoted = nullptr;
    if (quoting_ && pos_ < text_.size() && text_[pos_] == '"') {
      if (out != nullptr) unquoted = &built->emplace_back();
      ReadQuoted(unquoted);
    }
    // An unquoted field, or what follows a quoted one before its end.
    const size_t start = pos_;
    const size_t end = FindFieldEnd(pos_);
    if (out != nullptr) {
      size_t stop = end;
      // The CR of a CR LF line end is not text.
      if (stop < text_.size() && text_[stop] == '\n' && stop > start && text_[stop - 1] == '\r')
        --stop;
      const std::string_view rest = text_.substr(start, stop - start);
      if (unquoted != nullptr) {
        unquoted->append(rest);
        *out = *unquoted;
      } else {
        *out = rest;
      }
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
    while (end == End::Separator) end = Field(nullptr, nullptr);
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
  size_t pos_;
};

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

PasteReader::PasteReader(std::string_view text, std::string_view sep, int32_t roomRows,
                         int32_t roomCols)
    : format_(PasteFormatOf(text, sep)),
      text_(text),
      fieldSep_(format_ == PasteFormat::Spreadsheet ? std::string_view("\t") : sep),
      quoting_(format_ == PasteFormat::Spreadsheet || Quotable(sep)),
      roomRows_(roomRows),
      roomCols_(roomCols) {
  if (format_ != PasteFormat::Column) return;
  if (text_.ends_with("\r\n")) {
    text_.remove_suffix(2);
  } else if (text_.ends_with('\n')) {
    text_.remove_suffix(1);
  }
  cols_ = 1;
}

bool PasteReader::Read(PasteRows& rows, int64_t cells) {
  rows.first = rowsRead_;
  rows.count = 0;
  rows.cells.clear();
  rows.built.clear();
  if (done_ || roomRows_ <= 0 || roomCols_ <= 0) return false;
  if (format_ == PasteFormat::Column) {
    ReadLines(rows, cells);
  } else {
    ReadFields(rows, cells);
  }
  rowsRead_ += rows.count;
  if (rowsRead_ >= roomRows_) done_ = true;
  return rows.count > 0;
}

void PasteReader::ReadLines(PasteRows& rows, int64_t cells) {
  const int32_t most = static_cast<int32_t>(std::clamp<int64_t>(cells, 1, roomRows_ - rowsRead_));
  while (rows.count < most) {
    const size_t lf = text_.find('\n', pos_);
    std::string_view line = text_.substr(pos_, lf == std::string_view::npos ? lf : lf - pos_);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    rows.cells.push_back(line);
    ++rows.count;
    if (lf == std::string_view::npos) {
      pos_ = text_.size();
      done_ = true;
      return;
    }
    pos_ = lf + 1;
  }
}

void PasteReader::ReadFields(PasteRows& rows, int64_t cells) {
  const bool spreadsheet = format_ == PasteFormat::Spreadsheet;
  FieldScanner scan(text_, fieldSep_, quoting_, pos_);
  std::string_view field;
  FieldScanner::End end = FieldScanner::End::Separator;
  if (rowsRead_ == 0) {
    // The first row gives the column count: its separator-ended fields (all its fields in a
    // spreadsheet's text), as far as they fit.
    if (scan.AtEnd() || (!spreadsheet && scan.AtLineEnd())) {
      done_ = true;
      return;
    }
    while (cols_ < roomCols_ && end == FieldScanner::End::Separator) {
      end = scan.Field(&field, &rows.built);
      if (end != FieldScanner::End::Separator && !spreadsheet) break;
      rows.cells.push_back(field);
      ++cols_;
    }
    if (end == FieldScanner::End::Separator) scan.SkipRow();
    pos_ = scan.Pos();
    if (cols_ == 0) {
      done_ = true;
      return;
    }
    rows.count = 1;
  }
  const int64_t mostRows = std::max<int64_t>(1, cells / cols_);
  while (rows.count < mostRows && rowsRead_ + rows.count < roomRows_) {
    // An empty line parts the blocks of block text; only the first is pasted.
    if (scan.AtEnd() || (!spreadsheet && scan.AtLineEnd())) {
      done_ = true;
      break;
    }
    end = FieldScanner::End::Separator;
    int32_t col = 0;
    for (; col < cols_ && end == FieldScanner::End::Separator; ++col) {
      end = scan.Field(&field, &rows.built);
      rows.cells.push_back(field);
    }
    for (; col < cols_; ++col) rows.cells.emplace_back();
    if (end == FieldScanner::End::Separator) scan.SkipRow();
    ++rows.count;
  }
  pos_ = scan.Pos();
}

bool StorePasteRows(table::Table& t, int32_t top, int32_t left, int32_t cols,
                    const PasteRows& rows) {
  size_t next = 0;
  for (int32_t r = 0; r < rows.count; ++r) {
    const int32_t storageRow = t.DX[static_cast<size_t>(top + rows.first + r) + 1];
    for (int32_t c = 0; c < cols; ++c) {
      if (!t.D.SetCell(left + c + 1, storageRow, rows.cells[next++])) return false;
    }
  }
  return true;
}

PasteExtent PasteText(table::Table& t, int32_t top, int32_t left, std::string_view text,
                      std::string_view sep) {
  if (top < 0 || left < 0 || top >= ShownRowCount(t) || left >= t.ColCount) return {};
  PasteReader reader(text, sep, ShownRowCount(t) - top, t.ColCount - left);
  PasteRows rows;
  PasteExtent extent;
  while (reader.Read(rows, kPasteSliceCells)) {
    extent.cols = reader.Cols();
    extent.rows = rows.first + rows.count;
    if (!StorePasteRows(t, top, left, reader.Cols(), rows)) {
      extent.stored = false;
      break;
    }
  }
  return extent;
}

}  // namespace zellom
