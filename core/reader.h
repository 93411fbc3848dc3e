#pragma once

#include <optional>

#include "byte_buffer.h"
#include "file_result.h"

namespace table {

struct Table;

// Reads the file named by t.FileName into t: titles from its first line, one storage row
// per record after it. Sets RowCount, ColCount, DX (identity), Delimiter, CodePage,
// FileStamp and Dirty = 0. A file that cannot be read leaves the one-cell table
// "File Empty" and returns the reason. Nothing in a readable file is dropped: long fields,
// NUL bytes, records with more fields than titles and records past the counted lines all
// end up in the table.
[[nodiscard]] FileResult LoadFile(Table& t);

// Parses the bytes of a whole file into t as LoadFile does, with `delimiter`, or with the
// delimiter the title line shows most often when none is given. Leaves FileName,
// FileStamp and Dirty alone. Returns false (with the "File Empty" table) when memory
// runs out.
[[nodiscard]] bool ParseTable(Table& t, ByteBuffer bytes, std::optional<char> delimiter);

// Makes the reader split its input into chunks of about `bytes` bytes whatever the number
// of processors, so tests can put many chunk boundaries into a small input. 0 restores the
// default.
void SetChunkBytesForTesting(size_t bytes);

// The table shown for a file with no titles or no data: one empty title, `rows` rows,
// "File Empty" in the first cell.
void MakeFileEmptyTable(Table& t, int32_t rows);

}  // namespace table
