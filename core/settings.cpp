#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "atomic_file.h"
#include "directory_entry.h"
#include "file_bytes.h"
#include "ini_file.h"
#include "messages.h"
#include "numbers.h"

namespace table {
namespace {

constexpr std::string_view kSection = "All";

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
      v.Text("RF" + std::to_string(i), s.RF[i], Cut::Never);
      v.Text("RW" + std::to_string(i), s.RW[i], Cut::Never);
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
  for (size_t i = 0; i < s.CustomColors.size(); ++i) {
    char key[40];  // room for any size_t, which the compiler cannot rule out
    std::snprintf(key, sizeof key, "CustomColorC%02zu", i);
    v.Number(key, s.CustomColors[i]);
  }
  if (variant == Variant::Plankwright) {
    for (size_t i = 0; i < s.RS.size(); ++i) v.Text("RS" + std::to_string(i), s.RS[i], Cut::Never);
  }
}

struct Reader {
  const IniFile& ini;

  void Number(const std::string& key, int32_t& value) const {
    if (auto text = ini.Get(kSection, key)) {
      CutToUtf16Units(*text, kSettingTextLimit);
      value = NumericValueInt32(*text);
    }
  }
  void Text(const std::string& key, std::string& value, Cut cut) const {
    if (auto text = ini.Get(kSection, key)) {
      if (cut == Cut::Yes) CutToUtf16Units(*text, kSettingTextLimit);
      value = std::move(*text);
    }
  }
};

struct Writer {
  IniFile& ini;
  bool keepPlacement;

  void Number(const std::string& key, int32_t& value) const {
    if (keepPlacement && (key == "Left" || key == "Top" || key == "Width" || key == "Height"))
      return;
    // Numbers keep the blank of their written form (" 200"); reading trims it.
    ini.Set(kSection, key, NumberToText(value), /*quoteText=*/false);
  }
  void Text(const std::string& key, std::string& value, Cut) const {
    ini.Set(kSection, key, value);
  }
};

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

void CutToUtf16Units(std::string& text, size_t units) {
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
  text.resize(i);
}

bool GetSettingsText(Variant variant, std::string_view text, ProgramSettings& s) {
  const SettingsRead read = ReadIniText(text);
  if (!read.problem.empty()) return false;
  ForEachKey(variant, s, Reader{read.ini});
  return true;
}

std::string SavedSettingsText(Variant variant, std::string_view old, ProgramSettings& s,
                              bool keepPlacement) {
  SettingsRead read = ReadIniText(old);
  ForEachKey(variant, s, Writer{read.ini, keepPlacement});
  return read.ini.Text();
}

FileResult Settings(SettingsMode mode, Variant variant, const std::string& settingsFile,
                    ProgramSettings& s, bool keepPlacement) {
  SettingsRead read = ReadIni(settingsFile);
  if (mode == SettingsMode::Get) {
    if (!read.problem.empty())
      return FileResult::Failed(SettingsFileError(settingsFile, read.problem));
    ForEachKey(variant, s, Reader{read.ini});
    return FileResult::Ok();
  }
  // What could not be read is not written over: it moves aside, whole, first.
  if (!read.problem.empty()) {
    const std::string backup = settingsFile + kSettingsBackupSuffix;
    if (std::rename(settingsFile.c_str(), backup.c_str()) != 0)
      return FileResult::Failed(FileError(messages::kCannotWrite, backup, std::strerror(errno)));
  }
  ForEachKey(variant, s, Writer{read.ini, keepPlacement});
  const std::string text = read.ini.Text();
  return ReplaceFile(settingsFile, [&](int fd) { return WriteAll(fd, text); });
}

}  // namespace table
