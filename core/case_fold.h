#pragma once

#include <string>
#include <string_view>

#include "code_page.h"

namespace table {

// The upper-case form of `text` in its code page, for case-insensitive sorting and finding:
// ASCII letters, and the accented Latin, Greek and Cyrillic letters of both code pages (é and
// É are one letter). The result has the same length as the text. Bytes that are not letters,
// and broken sequences, are kept.
std::string FoldCase(std::string_view text, AnsiCodePage page);

// Folds text[0 ... ) into `out` until `out` holds `limit` bytes or the text ends; returns how
// many bytes it wrote.
size_t FoldCasePrefix(std::string_view text, AnsiCodePage page, char* out, size_t limit);

}  // namespace table
