#pragma once

// What "Whole words" takes for a word's characters: letters, digits and the underscore, by
// Unicode's categories (L and N), as a regular expression's \w reads them with Unicode
// properties, so that a literal text and a pattern find the same whole words.

#include <cstdint>
#include <string_view>

#include "code_page.h"

namespace table {

bool IsWordCharacter(uint32_t cp);

// Whether the character that ends just before `at` in `text`, or starts at `at`, is a word
// character; false at the text's ends and for bytes that are no character of `page`.
bool WordCharacterBefore(std::string_view text, size_t at, AnsiCodePage page);
bool WordCharacterAt(std::string_view text, size_t at, AnsiCodePage page);

}  // namespace table
