#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace table {

struct Table;

// The lines of a word list, one entry per line, empty lines included, read by the title
// line's rules: CR or CR LF ends a line (LF too when the first line ends with a lone LF), a
// last line without an end counts when not empty, a Ctrl-Z ends the list.
std::vector<std::string> SplitWordList(std::string_view bytes);

// Replaces t's cells with the 9 x 1000 sample table, titled "Random", "Words", "From",
// "The", "Constitution", "of", "the", "United", "States", each cell a word drawn at random from
// the list at `wordListPath` with a generator seeded by the time of day. Leaves FileName,
// Dirty and FileStamp alone; sets DX to the identity. When the list is missing or empty the
// cells stay empty and the result is false; so it is when memory runs out, with the cells not
// yet filled left empty.
bool FillSampleData(Table& t, const std::string& wordListPath);

// The same with a given list and seed.
bool FillSampleData(Table& t, const std::vector<std::string>& words, uint32_t seed);

}  // namespace table
