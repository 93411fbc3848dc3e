#pragma once

#include <string_view>

namespace table {

// How a table's lines end when it is written. A file read with LF line ends is written back
// with them, so that a file kept by LF tools does not change every line at its first save;
// every other table (CR LF or lone CR files, the sample, a file with no line end at all) is
// written with CR LF.
enum class LineEnds { CrLf, Lf };

// Lf when the first line end of `bytes` is a LF not preceded by a CR, CrLf otherwise.
LineEnds DetectLineEnds(std::string_view bytes);

// The bytes that end a line: "\r\n" or "\n".
std::string_view LineEndBytes(LineEnds ends);

// "CR LF" or "LF".
const char* LineEndsName(LineEnds ends);

}  // namespace table
