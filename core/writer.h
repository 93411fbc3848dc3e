#pragma once

#include <string>

#include "directory_entry.h"
#include "file_result.h"
#include "work_watch.h"

namespace table {

struct Table;

// Writes t to t.FileName: the title line, then rows 1 ... RowCount in storage order (not
// display order), split by t.Delimiter: the delimiter the table was read with, whatever
// FileName's ending (Save As may change it, UseDelimiter). With the code page the table was
// read with, the title line
// while no title changed and every record no command changed are the bytes they were read
// from (quotes, line breaks inside cells, line end, a missing last line end). Every other line
// is formatted from its cells and ended as t.LineEnd says (CR LF, or LF for a file that was
// read with LF): a title or cell holding a quote, a CR, a LF or the delimiter is quoted, its
// quotes doubled and each line break inside it written as a LF.
// A table that shows only its placeholder row (ShowsOnlyPlaceholder) is written as its titles
// alone, or as nothing for "File Empty".
//
// The old file is replaced only once the new one is complete on disk (see ReplaceFile). On
// success FileStamp describes the new file and Dirty is 0; on failure both are unchanged and
// the error names the file.
[[nodiscard]] FileResult SaveFile(Table& t);

// Writes t to t.FileName as SaveFile does, but changes nothing in t, so that another thread
// may read t meanwhile: on success `stamp` describes the new file. A `watch` hears the rows
// as they are formatted (its total is RowCount); the write does not stop for it.
[[nodiscard]] FileResult WriteTableFile(const Table& t, DirectoryEntry& stamp,
                                        WorkWatch* watch = nullptr);

// The bytes SaveFile writes for t with `delimiter`.
std::string FormatTable(const Table& t, char delimiter);

}  // namespace table
