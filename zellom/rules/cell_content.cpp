#include "zellom/rules/cell_content.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>
#include <optional>
#include <vector>

#include "core/decimal_comma.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "core/table.h"
#include "zellom/rules/slices_before.h"

namespace zellom {
namespace {

// The block normalized and clipped to the table; nothing when the table has no cells.
std::optional<BlockRect> BlockInTable(const BlockRect& b, const table::Table& t) {
  if (ShownRowCount(t) <= 0 || t.ColCount <= 0) return std::nullopt;
  const BlockRect n = NormalizeBlock(b);
  const auto clampCol = [&](int32_t c) { return std::clamp(c, 0, t.ColCount - 1); };
  const auto clampRow = [&](int32_t r) { return std::clamp(r, 0, ShownRowCount(t) - 1); };
  return BlockRect{clampCol(n.FromCol), clampRow(n.FromRow), clampCol(n.ToCol), clampRow(n.ToRow)};
}

// Tells the table's journal of the cells a command wrote: the blocks from `first` on, as they
// are now, also when the command stopped part way.
void NoteBlocks(const table::Table& t, const Selection& s, int32_t first) {
  for (int32_t i = first; i <= s.LastBlock(); ++i) {
    if (const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t))
      table::NoteBlockChanged(t, b->FromRow, b->ToRow, b->FromCol, b->ToCol);
  }
}

// The same for blocks that now hold one text in every cell, which the journal need not read.
void NoteBlocksFilled(const table::Table& t, const Selection& s, int32_t first,
                      std::string_view text) {
  for (int32_t i = first; i <= s.LastBlock(); ++i) {
    if (const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t))
      table::NoteBlockFilled(t, b->FromRow, b->ToRow, b->FromCol, b->ToCol, text);
  }
}

int32_t StorageRow(const table::Table& t, int32_t displayRow) {
  return t.DX[static_cast<size_t>(displayRow) + 1];
}

std::tm LocalTime(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// Stores `text` once and gives every cell of every block its handle, the last block first.
bool WriteOneText(table::Table& t, const Selection& s, std::string_view text) {
  std::optional<table::CellHandle> handle;
  try {
    for (int32_t i = s.LastBlock(); i >= 1; --i) {
      const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t);
      if (!b) continue;
      for (int32_t r = b->FromRow; r <= b->ToRow; ++r) {
        const int32_t row = StorageRow(t, r);
        for (int32_t c = b->FromCol; c <= b->ToCol; ++c) {
          if (!handle) {
            if (!t.D.SetCell(c + 1, row, text)) return false;
            handle = t.D.Handle(c + 1, row);
            continue;
          }
          t.D.SetHandle(c + 1, row, *handle);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return false;  // a short row could not widen to take the cell
  }
  return true;
}

// The numeric value of `text` with every "$" and "," removed; in a table of decimal commas,
// with every "$" removed, of its PointForm.
double PlainValue(std::string_view text, bool decimalComma) {
  if (decimalComma) {
    thread_local std::string plain;
    plain.clear();
    for (char ch : text) {
      if (ch != '$') plain += ch;
    }
    return table::DecimalCommaValue(plain);
  }
  char fixed[64];
  if (text.size() <= sizeof fixed) {
    size_t n = 0;
    for (char ch : text) {
      if (ch != '$' && ch != ',') fixed[n++] = ch;
    }
    return table::NumericValue(std::string_view(fixed, n));
  }
  std::string plain;
  plain.reserve(text.size());
  for (char ch : text) {
    if (ch != '$' && ch != ',') plain += ch;
  }
  return table::NumericValue(plain);
}

// A cell's numeric value as the sum reads it.
double CellValue(const table::Table& t, std::string_view text) {
  return t.DecimalComma ? table::DecimalCommaValue(text) : table::NumericValue(text);
}

// `value` rounded to `decimals` (0 or 2) places as table::RoundDecimal decides halves, scaled
// to an integer; nothing when the result would not fit in 53 bits.
std::optional<int64_t> ScaledRound(double value, int decimals) {
  const double scale = decimals == 0 ? 1 : 100;
  if (!(std::fabs(value * scale) < 0x1p52)) return std::nullopt;
  const table::RoundedDecimal rounded = table::RoundDecimal(value, decimals);
  int64_t magnitude = 0;
  for (char digit : rounded.integer) magnitude = magnitude * 10 + (digit - '0');
  for (char digit : rounded.fraction) magnitude = magnitude * 10 + (digit - '0');
  return value < 0 ? -magnitude : magnitude;
}

// A text that, without its "$" and ",", starts with a plain decimal: an optional sign, at most
// 15 digits of which at most 13 come before an optional ".", up to a character that cannot go
// on with a number (nor begin an exponent). Such a decimal is the shortest form of the value
// the text reads as, so rounding its own digits rounds as table::RoundDecimal rounds that value,
// without reading it as a double and writing it out again. A text that starts with no number
// (a word) reads as 0. Nothing for every other text.
struct PlainDecimal {
  uint64_t digits = 0;  // all its digits as one integer
  int places = 0;       // how many of them follow the "."
  bool negative = false;
};

std::optional<PlainDecimal> ReadPlainDecimal(std::string_view text) {
  PlainDecimal d;
  int count = 0;
  bool started = false;  // by a sign, a digit or the point
  bool point = false;
  for (const char ch : text) {
    if (ch == '$' || ch == ',') continue;
    if (ch >= '0' && ch <= '9') {
      if (++count > 15) return std::nullopt;
      d.digits = d.digits * 10 + static_cast<uint64_t>(ch - '0');
      d.places += point ? 1 : 0;
    } else if (ch == '.' && !point) {
      point = true;
    } else if ((ch == '-' || ch == '+') && !started) {
      d.negative = ch == '-';
    } else if (count == 0) {
      // Blanks, "&" and a sign or point without digits are table::NumericValue's to read.
      const bool word =
          !started && ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' && ch != '&';
      return word ? std::optional(PlainDecimal{}) : std::nullopt;
    } else if (ch == '.' || ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd') {
      return std::nullopt;
    } else {
      break;  // the rest is not read
    }
    started = true;
  }
  if (count == 0) return started ? std::nullopt : std::optional(PlainDecimal{});
  if (count - d.places > 13) return std::nullopt;
  return d;
}

constexpr uint64_t kPowersOfTen[] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000};

// `d` rounded to `decimals` places, halves to the even digit, scaled to an integer, with its
// sign (a value that rounds to zero has none).
int64_t ScaledRound(const PlainDecimal& d, int decimals) {
  uint64_t magnitude = 0;
  if (d.places <= decimals) {
    magnitude = d.digits * kPowersOfTen[decimals - d.places];
  } else {
    const uint64_t unit = kPowersOfTen[d.places - decimals];
    magnitude = d.digits / unit;
    const uint64_t rest = d.digits % unit;
    if (rest * 2 > unit || (rest * 2 == unit && magnitude % 2 == 1)) ++magnitude;
  }
  const auto scaled = static_cast<int64_t>(magnitude);
  return d.negative ? -scaled : scaled;
}

// A value rounded and scaled by ScaledRound, under the number or currency mask, as
// table::FormatWithMask writes it, into `out` (room for 40 characters).
size_t WriteMasked(int64_t scaled, FormatKind kind, char* out) {
  const int decimals = kind == FormatKind::Currency ? 2 : 0;
  const uint64_t magnitude = static_cast<uint64_t>(scaled < 0 ? -scaled : scaled);
  uint64_t integer = decimals == 0 ? magnitude : magnitude / 100;
  char digits[32];
  size_t n = 0;
  do {
    if (n % 4 == 3) digits[n++] = ',';
    digits[n++] = static_cast<char>('0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  size_t length = 0;
  if (kind == FormatKind::Currency) out[length++] = '$';
  if (scaled < 0) out[length++] = '-';  // a value that rounds to zero has no sign
  while (n > 0) out[length++] = digits[--n];
  if (decimals != 0) {
    out[length++] = '.';
    out[length++] = static_cast<char>('0' + magnitude / 10 % 10);
    out[length++] = static_cast<char>('0' + magnitude % 10);
  }
  return length;
}

// "." and "," swapped in place: a mask's output in the decimal-comma form.
void SwapDecimalMarks(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '.') {
      text[i] = ',';
    } else if (text[i] == ',') {
      text[i] = '.';
    }
  }
}

// `old` under the number or currency format, in `fast` (room for 40 characters) or `slow`.
std::string_view FormattedText(std::string_view old, FormatKind kind, bool decimalComma, char* fast,
                               std::string& slow) {
  const int decimals = kind == FormatKind::Currency ? 2 : 0;
  size_t length = 0;
  if (!decimalComma) {
    if (const std::optional<PlainDecimal> plain = ReadPlainDecimal(old))
      length = WriteMasked(ScaledRound(*plain, decimals), kind, fast);
  }
  if (length == 0) {
    const double value = PlainValue(old, decimalComma);
    if (const std::optional<int64_t> scaled = ScaledRound(value, decimals)) {
      length = WriteMasked(*scaled, kind, fast);
    } else {
      slow =
          table::FormatWithMask(value, kind == FormatKind::Currency ? kCurrencyMask : kNumberMask);
      if (decimalComma) slow = table::WithDecimalComma(std::move(slow));
      return slow;
    }
  }
  if (decimalComma) SwapDecimalMarks(fast, length);
  return {fast, length};
}

// The new texts of a run of a block's rows. `cells` has one entry per cell in row and column
// order: kKeep for a cell that keeps its text, else the index of its new text among the run's
// texts, which lie one after another in `bytes` (text i from ends[i - 1], or 0, to ends[i]).
// The cells of a run that get the same text mostly share one entry, so a column of words or of
// small amounts gives few texts to store. `base` is where `bytes` lie in the edit arena once
// stored.
struct FormattedRows {
  static constexpr uint32_t kKeep = UINT32_MAX;
  std::string bytes;
  std::vector<size_t> ends;
  std::vector<uint32_t> cells;
  uint64_t base = 0;
  bool failed = false;

  std::string_view Text(size_t i) const {
    const size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
};

// The texts a run has met lately, by a hash of the text: two slots a hash, each the index of a
// text plus one, the text met last in the first. A third text of the same hash forgets the
// older one, which is then kept twice: the edit arena never overwrites a text, so cells may
// share one.
class RunTexts {
 public:
  uint32_t Index(FormattedRows& out, std::string_view text) {
    uint32_t* pair = &slots_[(Hash(text) % (kSlots / 2)) * 2];
    for (int i = 0; i < 2; ++i) {
      if (pair[i] != 0 && out.Text(pair[i] - 1) == text) return pair[i] - 1;
    }
    out.bytes += text;
    out.ends.push_back(out.bytes.size());
    pair[1] = pair[0];
    pair[0] = static_cast<uint32_t>(out.ends.size());
    return pair[0] - 1;
  }

 private:
  static uint64_t Hash(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (char ch : text) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    return hash >> 32;
  }

  static constexpr size_t kSlots = 8192;
  std::vector<uint32_t> slots_ = std::vector<uint32_t>(kSlots);
};

void FormatRows(const table::Table& t, const BlockRect& b, int32_t top, int32_t bottom,
                FormatKind kind, FormattedRows& out) {
  out.bytes.clear();
  out.ends.clear();
  out.cells.clear();
  out.failed = false;
  try {
    RunTexts texts;
    out.cells.reserve(static_cast<size_t>(bottom - top + 1) *
                      static_cast<size_t>(b.ToCol - b.FromCol + 1));
    std::string slow;
    for (int32_t r = top; r <= bottom; ++r) {
      const int32_t row = StorageRow(t, r);
      for (int32_t c = b.FromCol; c <= b.ToCol; ++c) {
        const std::string_view old = t.D.Cell(c + 1, row);
        char fast[40];
        const std::string_view text = FormattedText(old, kind, t.DecimalComma, fast, slow);
        // A cell already in the format keeps its text: formatting twice costs no memory.
        out.cells.push_back(old == text ? FormattedRows::kKeep : texts.Index(out, text));
      }
    }
  } catch (const std::bad_alloc&) {
    out.failed = true;
  }
}

// Stores a run's texts, one after another as they lie in `bytes`, with one copy into the edit
// arena; the cells then take handles into that block.
bool StoreTexts(table::Table& t, FormattedRows& run) {
  if (run.failed) return false;
  try {
    run.base = run.bytes.empty() ? 0 : t.D.AddArenaBlock(run.bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Gives a run's cells their new handles. Rows of the dense store are apart in memory, so the
// runs may do this on several threads; a short row may have to widen, which allocates.
void SetRunHandles(table::Table& t, const BlockRect& b, int32_t top, int32_t bottom,
                   const FormattedRows& run) {
  size_t next = 0;
  for (int32_t r = top; r <= bottom; ++r) {
    const int32_t row = StorageRow(t, r);
    for (int32_t c = b.FromCol; c <= b.ToCol; ++c) {
      const uint32_t text = run.cells[next++];
      if (text == FormattedRows::kKeep) continue;
      const size_t begin = text == 0 ? 0 : run.ends[text - 1];
      t.D.SetHandle(c + 1, row,
                    table::CellStore::ArenaHandle(run.base + begin, run.ends[text] - begin));
    }
  }
}

// After the first slice of `rows` rows of block `b`: room in the edit arena for the rest of
// the block's texts, as many bytes a row as that slice took and a tenth more, so that the arena
// grows once instead of doubling again and again, each time copying what it holds. Room that
// cannot be had is no failure: the arena then grows as it must.
void ReserveForTheRest(table::Table& t, size_t arenaBefore, int32_t rows, const BlockRect& b) {
  const double perRow = static_cast<double>(t.D.ArenaSize() - arenaBefore) / rows;
  const double rest = perRow * (b.ToRow - b.FromRow + 1 - rows) * 1.1;
  try {
    t.D.ReserveArena(static_cast<size_t>(std::min(rest, 0x1p62)));
  } catch (const std::bad_alloc&) {
  }
}

enum class SlicesEnd { Stored, NotStored, Stopped };

// Reading and formatting the cells is most of the work and only reads the table, so a big
// block is formatted on several threads, a slice of rows at a time; each thread's texts are then
// copied into the edit arena on this thread, in order, and the cells take their handles on
// several threads again. With a watch, this runs off the window's thread: each slice is stored
// on the window's (OnOwnerThread), and the slices stored so far are put back when the watch is
// stopped.
SlicesEnd WriteNumberSlices(table::Table& t, const Selection& s, FormatKind kind,
                            table::WorkWatch* watch) {
  // Smaller slices for a window that paints between them.
  const uint64_t kSliceCells = watch != nullptr ? uint64_t{1} << 19 : uint64_t{1} << 22;
  constexpr uint64_t kCellsPerThread = uint64_t{1} << 16;
  std::vector<FormattedRows> parts;
  SlicesBefore before;
  bool reserved = false;
  if (watch != nullptr) watch->SetTotal(SelectedCellCount(t, s));
  for (int32_t i = s.LastBlock(); i >= 1; --i) {
    const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t);
    if (!b) continue;
    const uint64_t width = static_cast<uint64_t>(b->ToCol - b->FromCol) + 1;
    const int32_t sliceRows = static_cast<int32_t>(std::max<uint64_t>(1, kSliceCells / width));
    for (int32_t top = b->FromRow; top <= b->ToRow;) {
      const int32_t bottom = std::min(b->ToRow, top + (sliceRows - 1));
      const int32_t rows = bottom - top + 1;
      const int threads =
          std::min(table::ThreadsFor(static_cast<size_t>(rows * width), kCellsPerThread), rows);
      if (parts.size() < static_cast<size_t>(threads)) parts.resize(static_cast<size_t>(threads));
      const auto firstRow = [&](int k) {
        return top + static_cast<int32_t>(int64_t{rows} * k / threads);
      };
      table::RunParallel(threads, [&](int k) {
        FormatRows(t, *b, firstRow(k), firstRow(k + 1) - 1, kind, parts[static_cast<size_t>(k)]);
      });
      bool stored = true;
      const auto store = [&] {
        try {
          if (watch != nullptr) before.Keep(t, *b, top, bottom);
        } catch (const std::bad_alloc&) {
          stored = false;  // no room to keep what a stop would put back
          return;
        }
        const size_t arenaBefore = t.D.ArenaSize();
        for (int k = 0; k < threads && stored; ++k)
          stored = StoreTexts(t, parts[static_cast<size_t>(k)]);
        if (!stored) return;
        if (!reserved && bottom < b->ToRow) {
          ReserveForTheRest(t, arenaBefore, rows, *b);
          reserved = true;
        }
        const auto setHandles = [&](int k) {
          SetRunHandles(t, *b, firstRow(k), firstRow(k + 1) - 1, parts[static_cast<size_t>(k)]);
        };
        // A short row may widen, and an undo step hears of each handle as it changes: both on
        // one thread.
        if (t.D.HasShortRows() || t.D.Watch() != nullptr) {
          try {
            for (int k = 0; k < threads; ++k) setHandles(k);
          } catch (const std::bad_alloc&) {
            stored = false;  // a short row could not widen to take the cell
          }
        } else {
          table::RunParallel(threads, setHandles);
        }
      };
      if (watch == nullptr) {
        store();
      } else {
        watch->OnOwnerThread(store);
      }
      if (!stored) return SlicesEnd::NotStored;
      if (watch != nullptr && !watch->Advance(static_cast<uint64_t>(rows) * width)) {
        watch->OnOwnerThread([&] { before.PutBack(t); });
        return SlicesEnd::Stopped;
      }
      if (bottom == b->ToRow) break;
      top = bottom + 1;
    }
  }
  return SlicesEnd::Stored;
}

SlicesEnd WriteNumbers(table::Table& t, const Selection& s, FormatKind kind,
                       table::WorkWatch* watch = nullptr) {
  try {
    return WriteNumberSlices(t, s, kind, watch);
  } catch (const std::bad_alloc&) {
    return SlicesEnd::NotStored;  // no room for the slices' texts
  }
}

// What a fill writes: the cells of `written` (display rows and columns), each taking the handle
// of its row's first cell (ColumnRight), of its column's top cell (RowDown, in `top`) or of the
// current cell (CornerAll, `corner`), all read before anything is written.
struct Fill {
  FillKind kind;
  BlockRect block;    // the whole last block, as the journal hears of it
  BlockRect written;  // the part the fill writes
  std::vector<table::CellHandle> top;
  table::CellHandle corner{};
};

// The fill of the last block; nothing when it has no cell to write.
std::optional<Fill> FillOf(const table::Table& t, const Selection& s, FillKind kind) {
  const auto b = BlockInTable(s.Blocks.back(), t);
  if (!b) return std::nullopt;
  Fill fill{kind, *b, *b, {}, {}};
  switch (kind) {
    case FillKind::ColumnRight:
      if (b->FromCol == b->ToCol) return std::nullopt;
      ++fill.written.FromCol;
      break;
    case FillKind::RowDown: {
      if (b->FromRow == b->ToRow) return std::nullopt;
      ++fill.written.FromRow;
      const int32_t topRow = StorageRow(t, b->FromRow);
      fill.top.reserve(static_cast<size_t>(b->ToCol - b->FromCol) + 1);
      for (int32_t c = b->FromCol; c <= b->ToCol; ++c)
        fill.top.push_back(t.D.Handle(c + 1, topRow));
      break;
    }
    case FillKind::CornerAll: {
      const int32_t currentRow = std::clamp(t.CurrentRow, 0, ShownRowCount(t) - 1);
      const int32_t currentCol = std::clamp(t.CurrentCol, 0, t.ColCount - 1);
      fill.corner = t.D.Handle(currentCol + 1, StorageRow(t, currentRow));
      break;
    }
  }
  return fill;
}

// Writes display rows top ... bottom of the fill, row by row, the way the handles lie. A short
// row may have to widen: throws std::bad_alloc when it cannot.
void WriteFillRows(table::Table& t, const Fill& fill, int32_t top, int32_t bottom) {
  const BlockRect& w = fill.written;
  for (int32_t r = top; r <= bottom; ++r) {
    const int32_t row = StorageRow(t, r);
    switch (fill.kind) {
      case FillKind::ColumnRight: {
        const table::CellHandle h = t.D.Handle(fill.block.FromCol + 1, row);
        for (int32_t c = w.FromCol; c <= w.ToCol; ++c) t.D.SetHandle(c + 1, row, h);
        break;
      }
      case FillKind::RowDown:
        for (int32_t c = w.FromCol; c <= w.ToCol; ++c)
          t.D.SetHandle(c + 1, row, fill.top[static_cast<size_t>(c - w.FromCol)]);
        break;
      case FillKind::CornerAll:
        for (int32_t c = w.FromCol; c <= w.ToCol; ++c) t.D.SetHandle(c + 1, row, fill.corner);
        break;
    }
  }
}

// Writes the fill. With a watch, this runs off the window's thread and writes a slice of rows at
// a time on the window's (OnOwnerThread), so that the window paints between; the slices written
// so far are put back when the watch is stopped. Every handle is set on one thread, as an undo
// step's watch on the store needs.
SlicesEnd WriteFillSlices(table::Table& t, const Fill& fill, table::WorkWatch* watch) {
  const BlockRect& w = fill.written;
  if (watch == nullptr) {
    try {
      WriteFillRows(t, fill, w.FromRow, w.ToRow);
    } catch (const std::bad_alloc&) {
      return SlicesEnd::NotStored;  // a short row could not widen to take the cell
    }
    return SlicesEnd::Stored;
  }
  constexpr uint64_t kSliceCells = uint64_t{1} << 19;
  const uint64_t width = static_cast<uint64_t>(w.ToCol - w.FromCol) + 1;
  const int32_t sliceRows = static_cast<int32_t>(std::max<uint64_t>(1, kSliceCells / width));
  watch->SetTotal(width * static_cast<uint64_t>(w.ToRow - w.FromRow + 1));
  bool expected = true;
  watch->OnOwnerThread([&] { expected = ExpectChangedCells(t, {w}); });
  if (!expected) return SlicesEnd::NotStored;
  SlicesBefore before;
  for (int32_t top = w.FromRow; top <= w.ToRow;) {
    const int32_t bottom = std::min(w.ToRow, top + (sliceRows - 1));
    bool stored = true;
    watch->OnOwnerThread([&] {
      try {
        before.Keep(t, w, top, bottom);
        WriteFillRows(t, fill, top, bottom);
      } catch (const std::bad_alloc&) {
        stored = false;  // no room to keep the slice, or a short row could not widen
      }
    });
    if (!stored) return SlicesEnd::NotStored;
    if (!watch->Advance(static_cast<uint64_t>(bottom - top + 1) * width)) {
      watch->OnOwnerThread([&] { before.PutBack(t); });
      return SlicesEnd::Stopped;
    }
    if (bottom == w.ToRow) break;
    top = bottom + 1;
  }
  return SlicesEnd::Stored;
}

}  // namespace

std::string DateText(std::chrono::system_clock::time_point now) {
  const std::tm local = LocalTime(now);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

std::string TimeText(std::chrono::system_clock::time_point now) {
  const std::tm local = LocalTime(now);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string FormattedNumberText(std::string_view text, FormatKind kind, bool decimalComma) {
  char fast[40];
  std::string slow;
  return std::string(FormattedText(text, kind, decimalComma, fast, slow));
}

bool FormatCells(table::Table& t, const Selection& s, FormatKind kind,
                 std::chrono::system_clock::time_point now) {
  if (SelectedCellCount(t, s) == 0) return true;  // no cell to write: nothing changes
  t.Dirty = 1;
  if (kind == FormatKind::Number || kind == FormatKind::Currency) {
    const bool done = WriteNumbers(t, s, kind) == SlicesEnd::Stored;
    NoteBlocks(t, s, 1);
    return done;
  }
  const std::string text = kind == FormatKind::Date ? DateText(now) : TimeText(now);
  if (!WriteOneText(t, s, text)) {
    NoteBlocks(t, s, 1);
    return false;
  }
  NoteBlocksFilled(t, s, 1, text);
  return true;
}

FormatOutcome FormatCellsThrough(const table::WorkRunner& run, table::Table& t, const Selection& s,
                                 FormatKind kind, std::chrono::system_clock::time_point now) {
  if (!run || (kind != FormatKind::Number && kind != FormatKind::Currency))
    return FormatCells(t, s, kind, now) ? FormatOutcome::Done : FormatOutcome::NotStored;
  // Stopped means stopped before the work ended; a stop after its last slice is too late.
  SlicesEnd end = SlicesEnd::Stopped;
  (void)table::RunWork(run,
                       [&](table::WorkWatch& watch) { end = WriteNumbers(t, s, kind, &watch); });
  if (end == SlicesEnd::Stopped) return FormatOutcome::Stopped;
  if (SelectedCellCount(t, s) == 0) return FormatOutcome::Done;
  // What a stop would have put back is now the command's change.
  t.Dirty = 1;
  NoteBlocks(t, s, 1);
  return end == SlicesEnd::Stored ? FormatOutcome::Done : FormatOutcome::NotStored;
}

bool FillColumnRight(table::Table& t, const Selection& s) {
  return FillCellsThrough(nullptr, t, s, FillKind::ColumnRight) == FormatOutcome::Done;
}

bool FillRowDown(table::Table& t, const Selection& s) {
  return FillCellsThrough(nullptr, t, s, FillKind::RowDown) == FormatOutcome::Done;
}

bool FillCornerAll(table::Table& t, const Selection& s) {
  return FillCellsThrough(nullptr, t, s, FillKind::CornerAll) == FormatOutcome::Done;
}

FormatOutcome FillCellsThrough(const table::WorkRunner& run, table::Table& t, const Selection& s,
                               FillKind kind) {
  std::optional<Fill> fill;
  try {
    fill = FillOf(t, s, kind);
  } catch (const std::bad_alloc&) {
    return FormatOutcome::NotStored;  // no room for the top row's handles; nothing written
  }
  // Nothing to fill (one column right, one row down): nothing changes, nothing is marked.
  if (!fill) return FormatOutcome::Done;
  // As for the formats: a stop after the last slice is too late to stop anything.
  SlicesEnd end = SlicesEnd::Stopped;
  (void)table::RunWork(run, [&](table::WorkWatch& watch) {
    end = WriteFillSlices(t, *fill, run ? &watch : nullptr);
  });
  if (end == SlicesEnd::Stopped) return FormatOutcome::Stopped;
  t.Dirty = 1;
  const BlockRect& b = fill->block;
  if (kind == FillKind::CornerAll && end == SlicesEnd::Stored) {
    table::NoteBlockFilled(t, b.FromRow, b.ToRow, b.FromCol, b.ToCol, t.D.Text(fill->corner));
  } else {
    table::NoteBlockChanged(t, b.FromRow, b.ToRow, b.FromCol, b.ToCol);
  }
  return end == SlicesEnd::Stored ? FormatOutcome::Done : FormatOutcome::NotStored;
}

std::string SumSelectedCells(const table::Table& t, const Selection& s) {
  // Reading the values is the work; they are read on several threads, a column piece at a
  // time, and added here in the order of the cells, so the sum does not depend on the threads.
  constexpr int32_t kPieceRows = 1 << 22;
  constexpr size_t kCellsPerThread = size_t{1} << 16;
  std::vector<double> values;
  double sum = 0;
  for (int32_t i = 1; i <= s.LastBlock(); ++i) {
    const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t);
    if (!b) continue;
    for (int32_t c = b->FromCol; c <= b->ToCol; ++c) {
      for (int32_t top = b->FromRow; top <= b->ToRow;) {
        const int32_t rows = std::min(b->ToRow - top + 1, kPieceRows);
        int threads = std::min(table::ThreadsFor(static_cast<size_t>(rows), kCellsPerThread), rows);
        try {
          values.resize(static_cast<size_t>(rows));
        } catch (const std::bad_alloc&) {
          threads = 0;  // no room for the values: read and add them one by one
        }
        if (threads == 0) {
          for (int32_t r = top; r < top + rows; ++r)
            sum += CellValue(t, t.D.Cell(c + 1, StorageRow(t, r)));
          top += rows;
          continue;
        }
        table::RunParallel(threads, [&](int k) {
          const int32_t from = static_cast<int32_t>(int64_t{rows} * k / threads);
          const int32_t to = static_cast<int32_t>(int64_t{rows} * (k + 1) / threads);
          for (int32_t r = from; r < to; ++r)
            values[static_cast<size_t>(r)] = CellValue(t, t.D.Cell(c + 1, StorageRow(t, top + r)));
        });
        for (double v : values) sum += v;
        top += rows;
      }
    }
  }
  return t.DecimalComma ? table::WithDecimalComma(table::NumberToText(sum))
                        : table::NumberToText(sum);
}

uint64_t SelectedCellCount(const table::Table& t, const Selection& s) {
  uint64_t cells = 0;
  for (int32_t i = 1; i <= s.LastBlock(); ++i) {
    if (const auto b = BlockInTable(s.Blocks[static_cast<size_t>(i)], t)) {
      cells += static_cast<uint64_t>(b->ToCol - b->FromCol + 1) *
               static_cast<uint64_t>(b->ToRow - b->FromRow + 1);
    }
  }
  return cells;
}

}  // namespace zellom
