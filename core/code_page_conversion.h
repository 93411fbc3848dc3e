#pragma once

namespace table {

struct Table;

// Makes a Windows-1252 table a UTF-8 table: every title and cell is re-encoded, so that the
// table shows the same characters and from then on takes every character. A byte-order mark
// at the start of the first title stays as it is. Cells of ASCII bytes keep their handles
// (their bytes in the file as read). Sets Dirty when a byte changed. A UTF-8 table is left
// as it is. Returns false, with the table as it was, when memory runs out. Never throws.
[[nodiscard]] bool ConvertToUtf8(Table& t);

}  // namespace table
