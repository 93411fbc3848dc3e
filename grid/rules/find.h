#pragma once

// Finding a text in the cells of a table, in displayed order, and replacing it in one cell.
// Cells are searched as the bytes they hold: the search text is converted to the table's code
// page once, and case-insensitive searching folds letters the way the sort does
// (core/case_fold.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/code_page.h"

namespace table {

struct Table;

// The values are the dialog's search direction: 1 for "Find Next", 0 for "Find Prev".
enum class FindDirection : int32_t { Backward = 0, Forward = 1 };

// A search text in a table's code page, ready to be looked for in many cells.
class FindNeedle {
 public:
  // `text` is UTF-8 as the user typed it. The empty text, and a text the code page has no
  // bytes for, match no cell.
  FindNeedle(std::string_view text, AnsiCodePage page, bool caseSensitive);

  bool CanMatch() const { return !bytes_.empty(); }
  // Whether `cell` contains the text.
  bool Matches(std::string_view cell) const;
  // Where the first occurrence in [begin, end) starts; `end` when there is none.
  const char* FindIn(const char* begin, const char* end) const;
  size_t Size() const { return bytes_.size(); }

  // Makes every search scan as on a processor without AVX2 (or as usual again), so that tests
  // reach both scans.
  static void ScanWithoutAvx2ForTesting(bool without);

 private:
  // The bytes that may stand at one position of the text in a cell that holds it.
  struct ByteSet {
    std::array<unsigned char, 4> bytes{};
    int count = 0;
  };
  ByteSet RawBytesAt(size_t position) const;
  bool MatchesAt(const char* at) const;

  std::string bytes_;  // in the code page; folded unless case-sensitive
  AnsiCodePage page_;
  bool fold_;
  // Positions of the text whose possible bytes are few enough to look for all at once; a place
  // in a cell is tested in full only where each shows one of its bytes.
  size_t firstAt_ = 0;
  size_t secondAt_ = 0;
  size_t middleAt_ = 0;
  ByteSet first_;
  ByteSet second_;
  ByteSet middle_;
};

// The cells still to be searched, numbered in displayed order: cell k is display row
// k / ColCount, column k % ColCount (both from 0). A forward search takes them from `from`
// upwards, a backward one from `to` - 1 downwards.
struct FindRange {
  int64_t from = 0;
  int64_t to = 0;
  FindDirection direction = FindDirection::Forward;

  bool Empty() const { return from >= to; }
  int64_t Size() const { return Empty() ? 0 : to - from; }
};

// Zellom searches cell by cell from the current cell (which is not tested itself) to the end
// of the table (forward) or its beginning (backward), without wrapping round.
FindRange CellFindRange(const Table& t, FindDirection direction);
// Plankwright searches whole rows from the selected display row (-1 when none), which is not
// tested itself.
FindRange RowFindRange(const Table& t, int32_t selectedRow, FindDirection direction);

// Searches at most `budget` cells of `range`, in its direction, and takes them from it. Returns
// the number of the first matching cell; nothing when none of the searched cells matched (the
// search is over when the range is then empty).
std::optional<int64_t> ContinueFind(const Table& t, const FindNeedle& needle, FindRange& range,
                                    int64_t budget);

// Searches the whole range at once.
std::optional<int64_t> FindCell(const Table& t, const FindNeedle& needle, FindRange range);

// Every occurrence of `find` in `cell`, exactly as written, replaced by `with`, left to right,
// without looking again at replaced text. An empty `find` changes nothing.
std::string ReplaceAll(std::string_view cell, std::string_view find, std::string_view with);

enum class ReplaceOutcome { Unchanged, Replaced, OutOfMemory };

// ReplaceAll on the current cell, with `find` and `with` typed as UTF-8 and converted to the
// table's code page (a character it cannot hold in `with` becomes "?"; a `find` it cannot hold
// occurs nowhere). Sets Dirty, also when the cell had no occurrence. Out of memory leaves the cell
// as it was.
ReplaceOutcome ReplaceInCurrentCell(Table& t, std::string_view find, std::string_view with);

// The "not found" message of a search in `direction` (window_texts.h).
const char* NotFoundMessage(FindDirection direction);

}  // namespace table
