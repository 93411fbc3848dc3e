#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace table {

// The single-byte or multi-byte encoding a document's cells are shown and typed in. Cells
// stay bytes; the code page only matters where text meets the user interface.
enum class AnsiCodePage { Utf8, Windows1252 };

// The byte-order mark a UTF-8 file may start with. The reader keeps it as the start of the
// first title, so it is written back with the titles.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut at the end).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 when the whole text is valid UTF-8, Windows-1252 otherwise.
inline AnsiCodePage DetectCodePage(std::string_view bytes) {
  return IsValidUtf8(bytes) ? AnsiCodePage::Utf8 : AnsiCodePage::Windows1252;
}

// "UTF-8" or "Windows-1252".
const char* CodePageName(AnsiCodePage page);

}  // namespace table

namespace table {

// Cell bytes as UTF-8 for display: UTF-8 text unchanged, Windows-1252 bytes converted. Bytes
// that are not valid UTF-8 in a UTF-8 document are shown as U+FFFD.
std::string ToUtf8(std::string_view bytes, AnsiCodePage page);

// The Unicode character a Windows-1252 byte stands for; its five undefined bytes stand for the
// controls of their number.
uint32_t Windows1252CodePoint(unsigned char byte);

// Typed UTF-8 text as cell bytes in the document's code page; a character Windows-1252 cannot
// hold becomes "?".
std::string FromUtf8(std::string_view text, AnsiCodePage page);

}  // namespace table
