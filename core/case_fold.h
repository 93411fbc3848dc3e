#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "code_page.h"

namespace table {

// The case-folded form of `text` in its code page, for case-insensitive sorting and finding.
// ASCII letters become upper case in both code pages. Windows-1252 folds its accented letters
// to upper case too; UTF-8 folds every other character by Unicode's simple case folding (ICU),
// so that "ΔΈΛΤΑ" and "δέλτα" fold alike. The result has the same length as the text: the
// few characters whose fold takes more or fewer bytes stay as they are. Bytes that are not
// letters, and broken sequences, are kept.
std::string FoldCase(std::string_view text, AnsiCodePage page);

// Folds text[0 ... ) into `out` until `out` holds `limit` bytes or the text ends; returns how
// many bytes it wrote.
size_t FoldCasePrefix(std::string_view text, AnsiCodePage page, char* out, size_t limit);

// The fold of one Unicode code point, as FoldCase folds it in UTF-8 (same UTF-8 length).
uint32_t FoldCodePoint(uint32_t cp);

}  // namespace table
