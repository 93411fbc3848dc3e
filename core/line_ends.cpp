/*
 * Judges a text by its first CR or LF alone: the search stops at either, so a LF found there has
 * no CR before it.
 */
#include "line_ends.h"

namespace table {

LineEnds DetectLineEnds(std::string_view bytes) {
  const size_t end = bytes.find_first_of("\r\n");
  return end != std::string_view::npos && bytes[end] == '\n' ? LineEnds::Lf : LineEnds::CrLf;
}

std::string_view LineEndBytes(LineEnds ends) { return ends == LineEnds::Lf ? "\n" : "\r\n"; }

const char* LineEndsName(LineEnds ends) { return ends == LineEnds::Lf ? "LF" : "CR LF"; }

}  // namespace table
