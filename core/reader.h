#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "byte_buffer.h"
#include "file_result.h"
#include "work_watch.h"

namespace table {

struct Table;

// Reads the file named by t.FileName into t: titles from its first line, one storage row
// per record after it, split at `delimiter`, or at the one DetectDelimiter finds for the file
// and its name's ending when none is given. Sets RowCount, ColCount, DX (identity), Delimiter,
// CodePage, FileStamp and Dirty = 0. A file that cannot be opened or read leaves the one-cell table
// "File Empty" and returns the reason. A file that does not fit in memory, or has more
// rows or columns than a table can hold, leaves t as it was (FileName still names the file
// asked for) and returns "not enough memory to load <file>: it needs about N MB, and about M
// MB is free" or the limit, with tableKept set. What the file needs is first estimated from its
// size and a sample of its first bytes, so a file far too big is refused before it is read. Nothing
// in a readable file is dropped: long fields, NUL bytes and records with more fields than titles
// all end up in the table. Never throws.
//
// With a `watch`, the load reports how far it got every few MB and stops when the watch asks
// it to: t is then as it was, with tableKept and stopped set.
struct LoadResult : FileResult {
  // The load failed before anything of t changed.
  bool tableKept = false;
  // The watch stopped it.
  bool stopped = false;
};
[[nodiscard]] LoadResult LoadFile(Table& t, WorkWatch* watch = nullptr,
                                  std::optional<char> delimiter = std::nullopt);

// Why parsing failed, and the figure the message gives.
struct ParseResult {
  enum class Problem { None, OutOfMemory, TooManyRows, TooManyColumns, Stopped };
  bool ok = true;
  Problem problem = Problem::None;
  uint64_t figure = 0;  // bytes needed, or rows or columns held
  // OutOfMemory: the bytes that were free for the load, when known.
  std::optional<uint64_t> free;

  static ParseResult Ok() { return {}; }
  static ParseResult Failed(Problem p, uint64_t figure) { return {false, p, figure, {}}; }
};

// Moves what reading a file fills (cells, row order, titles, counts, delimiter, decimal
// commas, code page, line ends, the title line as read, the placeholder row) from `read`
// into t, and forgets which columns changed since they were typed. FileName, FileStamp and
// Dirty stay as they are in t. One place, so that a field the reader adds is taken by every
// load.
void TakeReadTable(Table& t, Table&& read);

// Parses the bytes of a whole file into t as LoadFile does, with `delimiter`, or with the
// one DetectDelimiter finds for a name without a known ending when none is given. Leaves FileName,
// FileStamp and Dirty alone. On failure t is as it was. Never throws. A `watch` hears the
// bytes scanned and parsed, and may stop the parse (Problem::Stopped).
[[nodiscard]] ParseResult ParseTable(Table& t, ByteBuffer bytes, std::optional<char> delimiter,
                                     WorkWatch* watch = nullptr);

// Whether a table of `rows` x `cols` can exist: both counts at most 2^31 - 2, so that the
// 32-bit counts and the row order's index 0 ... RowCount fit.
[[nodiscard]] ParseResult CheckTableSize(int64_t rows, int64_t cols);

// The message for a failed parse of the file at `path`.
std::string LoadErrorText(const ParseResult& result, const std::string& path);

// Makes the reader split its input into chunks of about `bytes` bytes whatever the number
// of processors, so tests can put many chunk boundaries into a small input. 0 restores the
// default.
void SetChunkBytesForTesting(size_t bytes);

// The table shown for a file with no titles or no data: one empty title, `rows` rows,
// "File Empty" in the first cell.
void MakeFileEmptyTable(Table& t, int32_t rows);

}  // namespace table
