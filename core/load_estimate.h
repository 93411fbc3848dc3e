#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace table {

// About what loading the regular file at `path` of `size` bytes and saving it later take,
// before it is read: its bytes, a cell handle for every field and a row-order entry and where it
// lies for every record, the fields and records counted in its first 64 KB and scaled to the whole
// size, and twice the longest field (the reader builds a cell once more before storing it, a save
// once more before writing it); a field running on past those 64 KB is measured to its end. The
// fields are split at `delimiter`, or at the one DetectDelimiter finds in the sample. A file that
// cannot be opened is only its size: the read then says what is wrong.
uint64_t EstimatedLoadNeed(const std::string& path, uint64_t size, std::optional<char> delimiter);

}  // namespace table
