#include "settings.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "atomic_file.h"
#include "directory_entry.h"
#include "file_bytes.h"
#include "ini_file.h"
#include "messages.h"
#include "numbers.h"

namespace table {
namespace {

constexpr std::string_view kSection = "All";

// The numbered keys' names.
constexpr std::array<std::string_view, 10> kRecentFileKeys = {"RF0", "RF1", "RF2", "RF3", "RF4",
                                                              "RF5", "RF6", "RF7", "RF8", "RF9"};
constexpr std::array<std::string_view, 10> kRecentWidthsKeys = {"RW0", "RW1", "RW2", "RW3", "RW4",
                                                                "RW5", "RW6", "RW7", "RW8", "RW9"};
constexpr std::array<std::string_view, 10> kRecentSortKeys = {"RS0", "RS1", "RS2", "RS3", "RS4",
                                                              "RS5", "RS6", "RS7", "RS8", "RS9"};
constexpr std::array<std::string_view, 10> kRecentDelimiterKeys = {
    "RD0", "RD1", "RD2", "RD3", "RD4", "RD5", "RD6", "RD7", "RD8", "RD9"};
constexpr std::array<std::string_view, 10> kFileDelimiterKeys = {
    "FileDelimiter0", "FileDelimiter1", "FileDelimiter2", "FileDelimiter3", "FileDelimiter4",
    "FileDelimiter5", "FileDelimiter6", "FileDelimiter7", "FileDelimiter8", "FileDelimiter9"};
constexpr std::array<std::string_view, 16> kCustomColorKeys = {
    "CustomColorC00", "CustomColorC01", "CustomColorC02", "CustomColorC03",
    "CustomColorC04", "CustomColorC05", "CustomColorC06", "CustomColorC07",
    "CustomColorC08", "CustomColorC09", "CustomColorC10", "CustomColorC11",
    "CustomColorC12", "CustomColorC13", "CustomColorC14", "CustomColorC15"};
static_assert(kRecentFileKeys.size() == std::tuple_size_v<decltype(ProgramSettings::RF)> &&
              kRecentWidthsKeys.size() == std::tuple_size_v<decltype(ProgramSettings::RW)> &&
              kRecentSortKeys.size() == std::tuple_size_v<decltype(ProgramSettings::RS)> &&
              kRecentDelimiterKeys.size() == std::tuple_size_v<decltype(ProgramSettings::RD)> &&
              kFileDelimiterKeys.size() ==
                  std::tuple_size_v<decltype(ProgramSettings::FileDelimiters)> &&
              kCustomColorKeys.size() ==
                  std::tuple_size_v<decltype(ProgramSettings::CustomColors)>);

enum class Cut { Yes, Never };

// Walks the keys of one program in the order they are read and written.
template <typename Visitor>
void ForEachKey(Variant variant, ProgramSettings& s, Visitor&& v) {
  v.Number("Left", s.Left);
  v.Number("Top", s.Top);
  v.Number("Width", s.Width);
  v.Number("Height", s.Height);
  if (variant == Variant::Zellom) {
    v.Text("FileName", s.FileName, Cut::Never);
    v.Text("FontName", s.FontName, Cut::Yes);
    v.Text("FindThis", s.FindThis, Cut::Yes);
    v.Text("ReplaceWithThis", s.ReplaceWithThis, Cut::Yes);
    v.Text("CopySep", s.CopySep, Cut::Yes);
    v.Text("ColWidths", s.ColWidths, Cut::Never);
    v.Number("EditColor", s.EditColor);
    v.Number("OnColor", s.OnColor);
    v.Number("OffColor", s.OffColor);
    v.Number("EnterDown", s.EnterDown);
    v.Number("EditInPlace", s.EditInPlace);
    v.Number("FontSize", s.FontSize);
    v.Number("FontAttr", s.FontAttr);
    v.Number("MonitorFile", s.MonitorFile);
    v.Number("UseColors", s.UseColors);
    v.Number("UseEditDialog", s.UseEditDialog);
    v.Number("XTask", s.XTask);
    v.Number("EditMode", s.EditMode);
    v.Number("FixedAlwaysVisible", s.FixedAlwaysVisible);
    v.Number("FixedAbove", s.FixedAbove);
  } else {
    v.Text("FontName", s.FontName, Cut::Yes);
    v.Text("FindThis", s.FindThis, Cut::Yes);
    v.Text("SortOrder", s.SortOrder, Cut::Never);
    for (size_t i = 0; i < s.RF.size(); ++i) {
      v.Text(kRecentFileKeys[i], s.RF[i], Cut::Never);
      v.Text(kRecentWidthsKeys[i], s.RW[i], Cut::Never);
    }
    v.Number("FontSize", s.FontSize);
    v.Number("FontAttr", s.FontAttr);
    v.Number("CurrentRow", s.CurrentRow);
    v.Number("TrueImageSize", s.TrueImageSize);
    v.Number("CaseSensitive", s.CaseSensitive);
  }
  v.Number("ELeft", s.ELeft);
  v.Number("ETop", s.ETop);
  v.Number("EWidth", s.EWidth);
  v.Number("EHeight", s.EHeight);
  if (variant == Variant::Plankwright) v.Number("ETopTB", s.ETopTB);
  for (size_t i = 0; i < s.CustomColors.size(); ++i)
    v.Number(kCustomColorKeys[i], s.CustomColors[i]);
  if (variant == Variant::Plankwright) {
    for (size_t i = 0; i < s.RS.size(); ++i) v.Text(kRecentSortKeys[i], s.RS[i], Cut::Never);
    for (size_t i = 0; i < s.RD.size(); ++i) v.Text(kRecentDelimiterKeys[i], s.RD[i], Cut::Never);
  } else {
    for (size_t i = 0; i < s.FileDelimiters.size(); ++i)
      v.Text(kFileDelimiterKeys[i], s.FileDelimiters[i], Cut::Never);
  }
  // Keys added later still: older settings files read as before, and older programs skip them.
  v.Number("FindRegex", s.FindRegex);
  v.Number("FindWholeWords", s.FindWholeWords);
  v.Number("FindInSelection", s.FindInSelection);
  if (variant == Variant::Plankwright) v.Text("ReplaceWithThis", s.ReplaceWithThis, Cut::Yes);
}

// The names ForEachKey walks.
struct KeyNames {
  std::vector<std::string_view> names;

  void Number(std::string_view key, int32_t&) { names.push_back(key); }
  void Text(std::string_view key, std::string&, Cut) { names.push_back(key); }
};

IniKeys KeysWalked(Variant variant) {
  ProgramSettings unused;
  KeyNames keys;
  ForEachKey(variant, unused, keys);
  return IniKeys(keys.names);
}

// Every key of a program, in the order ForEachKey walks them, made once: a read or a save
// then finds all of them in one pass over the file.
const IniKeys& KeysOf(Variant variant) {
  static const IniKeys zellom = KeysWalked(Variant::Zellom);
  static const IniKeys plankwright = KeysWalked(Variant::Plankwright);
  return variant == Variant::Zellom ? zellom : plankwright;
}

// Takes the values of the keys, found in one pass over the file, as ForEachKey walks them.
struct Reader {
  const IniKeys& keys;
  std::span<const std::optional<std::string_view>> values;
  size_t next = 0;

  const std::optional<std::string_view>& ValueOf(std::string_view key) {
    assert(keys[next] == key);
    (void)key;
    return values[next++];
  }
  void Number(std::string_view key, int32_t& value) {
    if (const auto& text = ValueOf(key))
      value = NumericValueInt32(CutToUtf16Units(*text, kSettingTextLimit));
  }
  void Text(std::string_view key, std::string& value, Cut cut) {
    if (const auto& text = ValueOf(key))
      value = cut == Cut::Yes ? CutToUtf16Units(*text, kSettingTextLimit) : *text;
  }
};

// A number as the programs write it, made in `buffer`: its digits after a blank, or after its
// minus sign (" 200", "-8"); reading trims the blank.
using NumberBuffer = std::array<char, 12>;
std::string_view WrittenNumber(int32_t value, NumberBuffer& buffer) {
  buffer[0] = value < 0 ? '-' : ' ';
  const int64_t magnitude = value < 0 ? -int64_t{value} : value;
  const char* end = std::to_chars(buffer.data() + 1, buffer.data() + buffer.size(), magnitude).ptr;
  return {buffer.data(), static_cast<size_t>(end - buffer.data())};
}

// Gives the values of the keys as ForEachKey walks them, to be written in one pass.
struct Writer {
  Writer(const IniKeys& keys, bool keepPlacement)
      : keys(keys), keepPlacement(keepPlacement), values(keys.size()), numbers(keys.size()) {}

  const IniKeys& keys;
  bool keepPlacement;
  std::vector<std::optional<IniValue>> values;
  std::vector<NumberBuffer> numbers;  // the written numbers, which `values` point into
  size_t next = 0;

  std::optional<IniValue>& ValueOf(std::string_view key) {
    assert(keys[next] == key);
    (void)key;
    return values[next++];
  }
  void Number(std::string_view key, int32_t& value) {
    NumberBuffer& buffer = numbers[next];
    std::optional<IniValue>& written = ValueOf(key);
    if (keepPlacement && (key == "Left" || key == "Top" || key == "Width" || key == "Height"))
      return;
    written = IniValue{WrittenNumber(value, buffer), /*quoteText=*/false};
  }
  void Text(std::string_view key, std::string& value, Cut) { ValueOf(key) = IniValue{value}; }
};

void ReadKeys(Variant variant, const IniFile& ini, ProgramSettings& s) {
  const IniKeys& keys = KeysOf(variant);
  std::vector<std::optional<std::string_view>> values(keys.size());
  ini.GetAll(kSection, keys, values);
  ForEachKey(variant, s, Reader{keys, values});
}

void WriteKeys(Variant variant, IniFile& ini, ProgramSettings& s, bool keepPlacement) {
  const IniKeys& keys = KeysOf(variant);
  Writer writer(keys, keepPlacement);
  ForEachKey(variant, s, writer);
  ini.SetAll(kSection, keys, writer.values);
}

// Larger than any settings file the programs write (a few column widths texts).
constexpr int64_t kSettingsFileLimit = int64_t{16} << 20;

// The settings file as read: the reason it cannot be used, if there is one, and nothing of it
// then. A missing file is a first start, not a problem.
struct SettingsRead {
  IniFile ini;
  std::string problem;
};

SettingsRead ReadIniText(std::string_view text) {
  if (static_cast<int64_t>(text.size()) > kSettingsFileLimit)
    return {IniFile(), messages::kSettingsTooLarge};
  // A text file holds no NUL byte; this is another kind of file, or UTF-16.
  if (text.find('\0') != std::string_view::npos) return {IniFile(), messages::kSettingsBinary};
  return {IniFile(text), {}};
}

SettingsRead ReadIni(const std::string& path) {
  const DirectoryEntry entry = ReadDirectoryEntry(path);
  if (!entry.exists) return {};
  if (entry.size > kSettingsFileLimit) return {IniFile(), messages::kSettingsTooLarge};
  ByteBuffer bytes;
  if (const FileResult read = ReadFileBytes(path, bytes); !read.ok) {
    // The reader's message names the file already; only its reason is wanted here.
    const size_t colon = read.error.rfind(": ");
    return {IniFile(), colon == std::string::npos ? read.error : read.error.substr(colon + 2)};
  }
  return ReadIniText(std::string_view(bytes.data(), bytes.size()));
}

}  // namespace

std::string SettingsFileError(const std::string& path, const std::string& reason) {
  return FileError(messages::kCannotReadSettings, path, reason) + ". " +
         messages::kSettingsDefaultsUsed + " \"" + path + kSettingsBackupSuffix + "\".";
}

ProgramSettings DefaultSettings(Variant variant) {
  ProgramSettings s;
  if (variant == Variant::Plankwright) {
    s.FontName = "Courier New";
    s.FontSize = 9;
    s.EHeight = 400;
  }
  return s;
}

std::string_view CutToUtf16Units(std::string_view text, size_t units) {
  // No character takes more UTF-16 units than it has bytes.
  if (text.size() <= units) return text;
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    // A broken sequence counts byte by byte.
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        length = 1;
        break;
      }
    }
    const size_t cost = length == 4 ? 2 : 1;
    if (used + cost > units) break;
    used += cost;
    i += length;
  }
  return text.substr(0, i);
}

void CutToUtf16Units(std::string& text, size_t units) {
  text.resize(CutToUtf16Units(std::string_view(text), units).size());
}

bool GetSettingsText(Variant variant, std::string_view text, ProgramSettings& s) {
  const SettingsRead read = ReadIniText(text);
  if (!read.problem.empty()) return false;
  ReadKeys(variant, read.ini, s);
  return true;
}

std::string SavedSettingsText(Variant variant, std::string_view old, ProgramSettings& s,
                              bool keepPlacement) {
  SettingsRead read = ReadIniText(old);
  WriteKeys(variant, read.ini, s, keepPlacement);
  return std::move(read.ini).Text();
}

FileResult Settings(SettingsMode mode, Variant variant, const std::string& settingsFile,
                    ProgramSettings& s, bool keepPlacement) {
  SettingsRead read = ReadIni(settingsFile);
  if (mode == SettingsMode::Get) {
    if (!read.problem.empty())
      return FileResult::Failed(SettingsFileError(settingsFile, read.problem));
    ReadKeys(variant, read.ini, s);
    return FileResult::Ok();
  }
  // What could not be read is not written over: it moves aside, whole, first.
  if (!read.problem.empty()) {
    const std::string backup = settingsFile + kSettingsBackupSuffix;
    if (std::rename(settingsFile.c_str(), backup.c_str()) != 0)
      return FileResult::Failed(FileError(messages::kCannotWrite, backup, std::strerror(errno)));
  }
  WriteKeys(variant, read.ini, s, keepPlacement);
  const std::string text = std::move(read.ini).Text();
  return ReplaceFile(settingsFile, [&](int fd) { return WriteAll(fd, text); });
}

}  // namespace table
