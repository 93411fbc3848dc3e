#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_result.h"

namespace table {

// Which program's keys the settings file holds.
enum class Variant { Zellom, Plankwright };

// Every setting of both programs, named after its key. A program uses the keys of its own
// table (see settings.cpp); the others keep their defaults.
struct ProgramSettings {
  // Main window placement in pixels.
  int32_t Left = 200;
  int32_t Top = 200;
  int32_t Width = 1000;
  int32_t Height = 500;
  std::string FileName;  // Zellom's start-up file
  std::string FontName = "Tahoma";
  std::string FindThis;
  std::string ReplaceWithThis;  // Plankwright's too, since its dialog has Replace All
  std::string CopySep = "|";
  std::string ColWidths;
  int32_t EditColor = 14745599;  // colours are 0x00BBGGRR
  int32_t OnColor = 9498256;
  int32_t OffColor = 13816530;
  int32_t EnterDown = 1;
  int32_t EditInPlace = 1;
  int32_t FontSize = 10;
  int32_t FontAttr = 0;
  int32_t MonitorFile = 0;
  int32_t UseColors = 1;
  int32_t UseEditDialog = 0;
  int32_t XTask = 5;
  int32_t EditMode = 0;
  int32_t FixedAlwaysVisible = 1;
  int32_t FixedAbove = 1;
  // The delimiters the user chose for files (core/file_delimiters.h), the most recent first.
  // Written after every key Zellom had before.
  std::array<std::string, 10> FileDelimiters;
  // Edit Record dialog placement.
  int32_t ELeft = 100;
  int32_t ETop = 100;
  int32_t EWidth = 400;
  int32_t EHeight = 600;
  std::array<int32_t, 16> CustomColors{};
  // Plankwright only.
  std::string SortOrder;
  std::array<std::string, 10> RF;  // recent file names, entry 0 opened at start-up
  std::array<std::string, 10> RW;  // their column widths texts
  // Their sorts, in the "SortOrder" form: each file keeps the sort made on it. Written after
  // every key the programs had before, so that older settings files read as they did.
  std::array<std::string, 10> RS;
  // The delimiter the user chose for each, as an entry of core/file_delimiters.h that names its
  // file; empty where the file's own was found. Written after RS.
  std::array<std::string, 10> RD;
  int32_t CurrentRow = 0;
  int32_t TrueImageSize = 0;
  int32_t CaseSensitive = 0;
  int32_t ETopTB = 200;
  // The find dialog's switches, in both programs; written after every older key.
  int32_t FindRegex = 0;
  int32_t FindWholeWords = 0;
  int32_t FindInSelection = 0;
};

// A 0/1 setting switched by its command: any value other than 0 is on (a hand-edited 2 as
// well as 1), so it becomes 0, and 0 becomes 1.
inline int32_t ToggledFlag(int32_t flag) { return flag != 0 ? 0 : 1; }

// The values of a first start, for that program.
ProgramSettings DefaultSettings(Variant variant);

// The longest a cut text setting may be, in UTF-16 units. File names, "ColWidths", "SortOrder"
// and the recent-file texts are never cut.
inline constexpr size_t kSettingTextLimit = 259;

// What Settings does with the file: the action words "get" and "save".
enum class SettingsMode { Get, Save };

// Added to the settings file's name for the copy of a file that could not be read.
inline constexpr const char* kSettingsBackupSuffix = ".bak";

// Get: reads every key of the variant's table from `settingsFile` into `s`; a missing key
// keeps the default (set `s` = DefaultSettings first), and so does every key when the file is
// missing. A file that exists but cannot be settings (unreadable, not a file, larger than
// 16 MB, holding NUL bytes) leaves every value and returns SettingsFileError, naming it.
// Save: writes every key, keeping the file's other lines; with `keepPlacement` (a maximised
// or minimised window) Left, Top, Width and Height keep their values in the file. A file that
// Get could not read is first renamed to <file>.bak, so it is never replaced unseen. The file
// is replaced only once the new one is complete. Returns the reason when the file cannot be
// written.
FileResult Settings(SettingsMode mode, Variant variant, const std::string& settingsFile,
                    ProgramSettings& s, bool keepPlacement = false);

// The halves of Settings on a settings file's text, without the file:
// Get: false, with `s` as it was, when the text cannot be settings (NUL bytes, too large).
bool GetSettingsText(Variant variant, std::string_view text, ProgramSettings& s);
// Save: the text that takes the place of `old`, a text Get could read (its other lines kept).
std::string SavedSettingsText(Variant variant, std::string_view old, ProgramSettings& s,
                              bool keepPlacement = false);

// "Cannot read settings file "<file>": <reason>. The default settings are used; the file
// will be kept as "<file>.bak"."
std::string SettingsFileError(const std::string& path, const std::string& reason);

// Cuts UTF-8 `text` to at most `units` UTF-16 units, never inside a character.
void CutToUtf16Units(std::string& text, size_t units);
// The start of `text` that cutting it would keep.
std::string_view CutToUtf16Units(std::string_view text, size_t units);

}  // namespace table
