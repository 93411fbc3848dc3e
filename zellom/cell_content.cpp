#include "cell_content.h"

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

namespace zellom {
namespace {

// The block normalized and clipped to the table; nothing when the table has no cells.
std::optional<BlockRect> BlockInTable(const BlockRect& b, const table::Table& t) {
  if (t.RowCount <= 0 || t.ColCount <= 0) return std::nullopt;
  const BlockRect n = NormalizeBlock(b);
  const auto clampCol = [&](int32_t c) { return std::clamp(c, 0, t.ColCount - 1); };
  const auto clampRow = [&](int32_t r) { return std::clamp(r, 0, t.RowCount - 1); };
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

// `value` under the number or currency mask, as table::FormatWithMask writes it, into `out`
// (room for 40 characters); 0 when the value is too large for this path.
size_t WriteMasked(double value, FormatKind kind, char* out) {
  const int decimals = kind == FormatKind::Currency ? 2 : 0;
  const std::optional<int64_t> scaled = ScaledRound(value, decimals);
  if (!scaled) return 0;
  const uint64_t magnitude = static_cast<uint64_t>(*scaled < 0 ? -*scaled : *scaled);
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
  if (*scaled < 0) out[length++] = '-';  // a value that rounds to zero has no sign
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

// The new texts of a run of a block's rows, in row and column order: each cell's length in
// `lengths`, kKeep for a cell that keeps its text, the texts one after another in `bytes`.
struct FormattedRows {
  static constexpr uint32_t kKeep = UINT32_MAX;
  std::string bytes;
  std::vector<uint32_t> lengths;
  bool failed = false;
};

void FormatRows(const table::Table& t, const BlockRect& b, int32_t top, int32_t bottom,
                FormatKind kind, FormattedRows& out) {
  out.bytes.clear();
  out.lengths.clear();
  out.failed = false;
  try {
    for (int32_t r = top; r <= bottom; ++r) {
      const int32_t row = StorageRow(t, r);
      for (int32_t c = b.FromCol; c <= b.ToCol; ++c) {
        const std::string_view old = t.D.Cell(c + 1, row);
        const double value = PlainValue(old, t.DecimalComma);
        char fast[40];
        const size_t length = WriteMasked(value, kind, fast);
        std::string slow;
        if (length == 0)
          slow = table::FormatWithMask(value,
                                       kind == FormatKind::Currency ? kCurrencyMask : kNumberMask);
        if (t.DecimalComma) {
          if (length != 0) SwapDecimalMarks(fast, length);
          slow = table::WithDecimalComma(std::move(slow));
        }
        const std::string_view text = length != 0 ? std::string_view(fast, length) : slow;
        // A cell already in the format keeps its text: formatting twice costs no memory.
        if (old == text) {
          out.lengths.push_back(FormattedRows::kKeep);
          continue;
        }
        out.bytes += text;
        out.lengths.push_back(static_cast<uint32_t>(text.size()));
      }
    }
  } catch (const std::bad_alloc&) {
    out.failed = true;
  }
}

// The handles of texts stored lately, by a hash of the text. A column of words or of small
// amounts formats to few distinct texts: each is stored once and its handle shared, as a fill
// shares, since the edit arena never overwrites a text.
class RecentTexts {
 public:
  // The handle of an earlier stored copy of `text`, or 0.
  table::CellHandle Find(const table::CellStore& store, std::string_view text) const {
    if (text.size() > kLongest) return 0;
    const table::CellHandle h = slots_[Slot(text)];
    return h != 0 && store.Text(h) == text ? h : 0;
  }
  void Remember(std::string_view text, table::CellHandle h) {
    if (text.size() <= kLongest) slots_[Slot(text)] = h;
  }

 private:
  static constexpr size_t kSlots = 4096;
  static constexpr size_t kLongest = 24;
  static size_t Slot(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (char ch : text) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    return static_cast<size_t>(hash >> 32) % kSlots;
  }
  std::vector<table::CellHandle> slots_ = std::vector<table::CellHandle>(kSlots);
};

bool StoreRows(table::Table& t, const BlockRect& b, int32_t top, int32_t bottom,
               const FormattedRows& in, RecentTexts& recent) {
  if (in.failed) return false;
  size_t next = 0;
  size_t offset = 0;
  try {
    for (int32_t r = top; r <= bottom; ++r) {
      const int32_t row = StorageRow(t, r);
      for (int32_t c = b.FromCol; c <= b.ToCol; ++c) {
        const uint32_t length = in.lengths[next++];
        if (length == FormattedRows::kKeep) continue;
        const std::string_view text = std::string_view(in.bytes).substr(offset, length);
        offset += length;
        table::CellHandle h = recent.Find(t.D, text);
        if (h == 0) {
          h = t.D.AddText(text);
          recent.Remember(text, h);
        }
        t.D.SetHandle(c + 1, row, h);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The cells of the slices stored so far as they were before, to be put back when the work is
// stopped part way: each slice's handles in row and column order and its rows' record entries.
class SlicesBefore {
 public:
  void Keep(const table::Table& t, const BlockRect& b, int32_t top, int32_t bottom) {
    Slice slice{b, top, bottom, {}, {}};
    slice.handles.reserve(static_cast<size_t>(bottom - top + 1) *
                          static_cast<size_t>(b.ToCol - b.FromCol + 1));
    for (int32_t r = top; r <= bottom; ++r) {
      const int32_t row = StorageRow(t, r);
      slice.records.push_back(t.D.RecordEntry(row));
      for (int32_t c = b.FromCol; c <= b.ToCol; ++c)
        slice.handles.push_back(t.D.Handle(c + 1, row));
    }
    slices_.push_back(std::move(slice));
  }
  // The newest first: a cell of two overlapping blocks ends with its oldest handle.
  void PutBack(table::Table& t) const {
    for (auto slice = slices_.rbegin(); slice != slices_.rend(); ++slice) {
      size_t next = 0;
      for (int32_t r = slice->top; r <= slice->bottom; ++r) {
        const int32_t row = StorageRow(t, r);
        for (int32_t c = slice->b.FromCol; c <= slice->b.ToCol; ++c)
          t.D.SetHandle(c + 1, row, slice->handles[next++]);
        t.D.PutRecordEntry(row, slice->records[static_cast<size_t>(r - slice->top)]);
      }
    }
  }

 private:
  struct Slice {
    BlockRect b;
    int32_t top;
    int32_t bottom;
    std::vector<table::CellHandle> handles;
    std::vector<table::CellStore::RecordSpan> records;
  };
  std::vector<Slice> slices_;
};

enum class SlicesEnd { Stored, NotStored, Stopped };

// Reading and formatting the cells is most of the work and only reads the table, so a big
// block is formatted on several threads, a slice of rows at a time; the texts are then stored
// on this thread, in order, since the edit arena takes one text at a time. With a watch, this
// runs off the window's thread: each slice is stored on the window's (OnOwnerThread), and the
// slices stored so far are put back when the watch is stopped.
SlicesEnd WriteNumberSlices(table::Table& t, const Selection& s, FormatKind kind,
                            table::WorkWatch* watch) {
  // Smaller slices for a window that paints between them.
  const uint64_t kSliceCells = watch != nullptr ? uint64_t{1} << 19 : uint64_t{1} << 22;
  constexpr uint64_t kCellsPerThread = uint64_t{1} << 16;
  std::vector<FormattedRows> parts;
  RecentTexts recent;
  SlicesBefore before;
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
        for (int k = 0; k < threads && stored; ++k)
          stored = StoreRows(t, *b, firstRow(k), firstRow(k + 1) - 1, parts[static_cast<size_t>(k)],
                             recent);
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
    return SlicesEnd::NotStored;  // no room for the slices' texts or the recent handles
  }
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
  const double value = PlainValue(text, decimalComma);
  char fast[40];
  const size_t length = WriteMasked(value, kind, fast);
  std::string formatted =
      length != 0 ? std::string(fast, length)
                  : table::FormatWithMask(
                        value, kind == FormatKind::Currency ? kCurrencyMask : kNumberMask);
  return decimalComma ? table::WithDecimalComma(std::move(formatted)) : formatted;
}

bool FormatCells(table::Table& t, const Selection& s, FormatKind kind,
                 std::chrono::system_clock::time_point now) {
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
  SlicesEnd end = SlicesEnd::Stored;
  const bool ended =
      table::RunWork(run, [&](table::WorkWatch& watch) { end = WriteNumbers(t, s, kind, &watch); });
  if (!ended || end == SlicesEnd::Stopped) return FormatOutcome::Stopped;
  // What a stop would have put back is now the command's change.
  t.Dirty = 1;
  NoteBlocks(t, s, 1);
  return end == SlicesEnd::Stored ? FormatOutcome::Done : FormatOutcome::NotStored;
}

bool FillColumnRight(table::Table& t, const Selection& s) {
  t.Dirty = 1;
  const auto b = BlockInTable(s.Blocks.back(), t);
  if (!b) return true;
  try {
    for (int32_t r = b->FromRow; r <= b->ToRow; ++r) {
      const int32_t row = StorageRow(t, r);
      const table::CellHandle h = t.D.Handle(b->FromCol + 1, row);
      for (int32_t c = b->FromCol + 1; c <= b->ToCol; ++c) t.D.SetHandle(c + 1, row, h);
    }
  } catch (const std::bad_alloc&) {
    NoteBlocks(t, s, s.LastBlock());
    return false;
  }
  NoteBlocks(t, s, s.LastBlock());
  return true;
}

bool FillRowDown(table::Table& t, const Selection& s) {
  t.Dirty = 1;
  const auto b = BlockInTable(s.Blocks.back(), t);
  if (!b || b->FromRow == b->ToRow) return true;
  try {
    // Row by row, the way the handles lie, rather than column by column.
    const int32_t topRow = StorageRow(t, b->FromRow);
    std::vector<table::CellHandle> top;
    top.reserve(static_cast<size_t>(b->ToCol - b->FromCol) + 1);
    for (int32_t c = b->FromCol; c <= b->ToCol; ++c) top.push_back(t.D.Handle(c + 1, topRow));
    for (int32_t r = b->FromRow + 1; r <= b->ToRow; ++r) {
      const int32_t row = StorageRow(t, r);
      for (int32_t c = b->FromCol; c <= b->ToCol; ++c)
        t.D.SetHandle(c + 1, row, top[static_cast<size_t>(c - b->FromCol)]);
    }
  } catch (const std::bad_alloc&) {
    NoteBlocks(t, s, s.LastBlock());
    return false;
  }
  NoteBlocks(t, s, s.LastBlock());
  return true;
}

bool FillCornerAll(table::Table& t, const Selection& s) {
  t.Dirty = 1;
  const auto b = BlockInTable(s.Blocks.back(), t);
  if (!b) return true;
  const int32_t currentRow = std::clamp(t.CurrentRow, 0, t.RowCount - 1);
  const int32_t currentCol = std::clamp(t.CurrentCol, 0, t.ColCount - 1);
  const table::CellHandle h = t.D.Handle(currentCol + 1, StorageRow(t, currentRow));
  try {
    for (int32_t r = b->FromRow; r <= b->ToRow; ++r) {
      const int32_t row = StorageRow(t, r);
      for (int32_t c = b->FromCol; c <= b->ToCol; ++c) t.D.SetHandle(c + 1, row, h);
    }
  } catch (const std::bad_alloc&) {
    NoteBlocks(t, s, s.LastBlock());
    return false;
  }
  NoteBlocksFilled(t, s, s.LastBlock(), t.D.Text(h));
  return true;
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
