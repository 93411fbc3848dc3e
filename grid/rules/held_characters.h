#pragma once

// Which typed characters a table's code page can store. A character it cannot hold would be
// written as "?", so the editors refuse it where it is typed instead.

#include <optional>
#include <string>
#include <string_view>

#include "core/code_page.h"

namespace table {

// The first character of the UTF-8 text `utf8` that `page` cannot hold, or nothing when it
// holds them all. UTF-8 holds every character. Windows-1252 holds ASCII, U+00A0 ... U+00FF,
// its 27 characters of 0x80 ... 0x9F and the five controls that stand for its undefined bytes.
std::optional<char32_t> FirstCharacterNotHeld(std::string_view utf8, AnsiCodePage page);

// The status text that names a refused character, in UTF-8, after `lead` (what was not done:
// window_texts::kNotTyped, kNotPasted).
std::string CharacterNotHeldText(char32_t c, AnsiCodePage page, const char* lead = nullptr);

}  // namespace table
