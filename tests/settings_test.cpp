/*
 * Saves and loads program settings as INI files in temporary folders and checks the text on disk
 * as well as the values read back, for the Zellom and Plankwright variants. The usual test starts
 * from DefaultSettings, calls Settings with Get or Save on a path, and looks at the FileResult.
 * Get fills the struct it is handed, so a round trip reads into a second, fresh one; a match then
 * shows that the value went through the file. Later tests cover damaged and unusable files,
 * failing writes and the cutting of long text.
 */
#include "core/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ini_file.h"
#include "test_support.h"

namespace table {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The key names of a settings file, in file order.
std::vector<std::string> KeysIn(const std::string& text) {
  std::vector<std::string> keys;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (const size_t eq = line.find('='); eq != std::string::npos)
      keys.push_back(line.substr(0, eq));
    start = end + 1;
  }
  return keys;
}

// Takes the list by value and returns the longer copy, so the caller has to assign the result. The
// numbers have two digits: 9 gives CustomColorC09 and 10 gives CustomColorC10.
std::vector<std::string> WithCustomColors(std::vector<std::string> keys) {
  for (int i = 0; i < 16; ++i)
    keys.push_back((i < 10 ? "CustomColorC0" : "CustomColorC") + std::to_string(i));
  return keys;
}

TEST(Settings, FirstStartWritesEveryKeyInOrder) {
  struct Expect {
    Variant variant;
    std::vector<std::string> keys;
  };
  std::vector<std::string> plankKeys = {"Left",     "Top",      "Width",    "Height",
                                        "FontName", "FindThis", "SortOrder"};
  // RF and RW alternate as RF0, RW0, RF1, RW1, while RS and RD further down are two separate
  // blocks of ten.
  for (int i = 0; i < 10; ++i) {
    plankKeys.push_back("RF" + std::to_string(i));
    plankKeys.push_back("RW" + std::to_string(i));
  }
  for (const char* k : {"FontSize", "FontAttr", "CurrentRow", "TrueImageSize", "CaseSensitive",
                        "ELeft", "ETop", "EWidth", "EHeight", "ETopTB"}) {
    plankKeys.push_back(k);
  }
  plankKeys = WithCustomColors(plankKeys);
  for (int i = 0; i < 10; ++i) plankKeys.push_back("RS" + std::to_string(i));
  for (int i = 0; i < 10; ++i) plankKeys.push_back("RD" + std::to_string(i));
  // The find dialog's switches come after every older key, in both programs.
  const std::vector<std::string> findKeys = {"FindRegex", "FindWholeWords", "FindInSelection"};
  plankKeys.insert(plankKeys.end(), findKeys.begin(), findKeys.end());
  plankKeys.push_back("ReplaceWithThis");
  std::vector<std::string> zellomKeys = WithCustomColors(testing::ZellomSettingsKeys());
  for (int i = 0; i < 10; ++i) zellomKeys.push_back("FileDelimiter" + std::to_string(i));
  zellomKeys.insert(zellomKeys.end(), findKeys.begin(), findKeys.end());
  const Expect expects[] = {
      {Variant::Zellom, zellomKeys},
      {Variant::Plankwright, plankKeys},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.variant == Variant::Zellom ? "Zellom" : "Plankwright");
    TempFolder folder;
    const std::string path = folder.File("program.ini");
    ProgramSettings s = DefaultSettings(e.variant);
    // The folder is new, so there is no file yet. Get must still succeed and leave the defaults in
    // s, which Save then writes out.
    ASSERT_TRUE(Settings(SettingsMode::Get, e.variant, path, s).ok);
    EXPECT_EQ(s.Left, 200);
    EXPECT_EQ(s.Width, 1000);
    EXPECT_EQ(s.Height, 500);
    ASSERT_TRUE(Settings(SettingsMode::Save, e.variant, path, s).ok);
    const std::string text = ReadBytes(path);
    EXPECT_EQ(text.substr(0, 6), "[All]\n");
    EXPECT_EQ(KeysIn(text), e.keys);
    const IniFile ini(text);
    EXPECT_EQ(ini.Get("All", "Left"), "200");  // written " 200", read back trimmed
    EXPECT_NE(text.find("Left= 200\n"), std::string::npos);
  }
}

TEST(Settings, DefaultsDifferByProgram) {
  const ProgramSettings z = DefaultSettings(Variant::Zellom);
  const ProgramSettings p = DefaultSettings(Variant::Plankwright);
  EXPECT_EQ(z.FontName, "Tahoma");
  EXPECT_EQ(z.FontSize, 10);
  EXPECT_EQ(z.EHeight, 600);
  EXPECT_EQ(z.CopySep, "|");
  EXPECT_EQ(z.EditColor, 14745599);
  EXPECT_EQ(p.FontName, "Courier New");
  EXPECT_EQ(p.FontSize, 9);
  EXPECT_EQ(p.EHeight, 400);
  EXPECT_EQ(p.ETopTB, 200);
}

TEST(Settings, RoundTripKeepsEveryValue) {
  for (Variant variant : {Variant::Zellom, Variant::Plankwright}) {
    TempFolder folder;
    const std::string path = folder.File("program.ini");
    ProgramSettings s = DefaultSettings(variant);
    s.Left = -30;
    s.Height = 777;
    // With 8 + 400 + 6 = 414 bytes this path is longer than the 300-byte font name that a later
    // test sees cut to kSettingTextLimit, so it would come back short if paths had that limit.
    s.FileName = "/home/u/" + std::string(400, 'd') + "/t.csv";
    s.FontName = "DejaVu Sans";
    s.FindThis = "caf\xC3\xA9";
    s.CopySep = " ";
    s.ColWidths = std::string(300, '9') + "|";
    s.MonitorFile = 1;
    s.CustomColors[15] = 16777215;
    s.SortOrder = "2|0|5|1";
    s.RF[3] = "/tmp/x.psv";
    s.RW[3] = " 75| 120|";
    s.RS[3] = " 2| 1";
    s.RD[3] = "TAB|/tmp/x.psv";
    s.FileDelimiters[9] = ";|/tmp/y.csv";
    s.CaseSensitive = 1;
    ASSERT_TRUE(Settings(SettingsMode::Save, variant, path, s).ok);
    ProgramSettings back = DefaultSettings(variant);
    ASSERT_TRUE(Settings(SettingsMode::Get, variant, path, back).ok);
    EXPECT_EQ(back.Left, -30);
    EXPECT_EQ(back.Height, 777);
    EXPECT_EQ(back.FontName, "DejaVu Sans");
    EXPECT_EQ(back.FindThis, s.FindThis);
    EXPECT_EQ(back.CustomColors[15], 16777215);
    // The fields were set for both variants, but a file holds the keys of its own program.
    // Plankwright's expected keys above have no FileName, CopySep, ColWidths, MonitorFile or
    // FileDelimiter, so those values are checked for Zellom.
    if (variant == Variant::Zellom) {
      EXPECT_EQ(back.FileName, s.FileName);  // paths are never cut
      EXPECT_EQ(back.CopySep, " ");
      EXPECT_EQ(back.ColWidths, s.ColWidths);
      EXPECT_EQ(back.MonitorFile, 1);
      EXPECT_EQ(back.FileDelimiters[9], s.FileDelimiters[9]);
    } else {
      EXPECT_EQ(back.RD[3], s.RD[3]);
      EXPECT_EQ(back.SortOrder, s.SortOrder);
      EXPECT_EQ(back.RF[3], s.RF[3]);
      EXPECT_EQ(back.RW[3], s.RW[3]);
      EXPECT_EQ(back.RS[3], s.RS[3]);
      EXPECT_EQ(back.CaseSensitive, 1);
    }
  }
}

TEST(Settings, NumbersAreWrittenAfterABlankOrTheirMinusSign) {
  ProgramSettings s = DefaultSettings(Variant::Zellom);
  s.Left = 0;
  // The lowest 32-bit int, built by subtraction because the literal 2147483648 doesn't fit an int.
  s.Top = -2147483647 - 1;
  s.Width = 2147483647;
  s.Height = -8;
  const std::string text = SavedSettingsText(Variant::Zellom, "", s);
  // The line end in front ties a match to a whole key: without it "Left=" could also be found
  // inside "ELeft=".
  for (const char* line :
       {"\nLeft= 0\n", "\nTop=-2147483648\n", "\nWidth= 2147483647\n", "\nHeight=-8\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

TEST(Settings, MaximisedWindowKeepsThePlacementInTheFile) {
  TempFolder folder;
  const std::string path = folder.File("z.ini");
  WriteBytes(path, "[All]\nLeft=11\nTop=12\nWidth=13\nHeight=14\n");
  ProgramSettings s = DefaultSettings(Variant::Zellom);
  s.Left = 500;
  s.FontSize = 12;
  // With keepPlacement the window position and size in the file win: Left stays 11 although s
  // holds 500, and Height stays 14 although s holds the default 500. FontSize isn't part of the
  // placement, so 12 is written.
  ASSERT_TRUE(Settings(SettingsMode::Save, Variant::Zellom, path, s, /*keepPlacement=*/true).ok);
  const IniFile ini(ReadBytes(path));
  EXPECT_EQ(ini.Get("All", "Left"), "11");
  EXPECT_EQ(ini.Get("All", "Height"), "14");
  EXPECT_EQ(ini.Get("All", "FontSize"), "12");
}

TEST(Settings, ReadsOddValuesAsDocumented) {
  TempFolder folder;
  const std::string path = folder.File("z.ini");
  const std::string megabyte(1 << 20, 'm');
  // Leading blanks are skipped and reading stops at the first character that doesn't fit, so "
  // 640px" gives 640 and "abc" gives 0. An exponent counts, so "1e12" is too large and is held at
  // 2147483647; "&H10" is hexadecimal for 16.
  WriteBytes(path, "[All]\nFontSize=\nWidth=  640px\nTop=abc\nHeight=1e12\nLeft=&H10\nFontName=" +
                       std::string(300, 'f') + "\nFindThis=" + megabyte + "\nFileName=" + megabyte +
                       "\n");
  ProgramSettings s = DefaultSettings(Variant::Zellom);
  ASSERT_TRUE(Settings(SettingsMode::Get, Variant::Zellom, path, s).ok);
  EXPECT_EQ(s.FontSize, 0);  // present but empty: 0, not the default
  EXPECT_EQ(s.Width, 640);
  EXPECT_EQ(s.Top, 0);
  EXPECT_EQ(s.Height, 2147483647);  // held within 32 bits
  EXPECT_EQ(s.Left, 16);
  EXPECT_EQ(s.FontName.size(), kSettingTextLimit);
  EXPECT_EQ(s.FindThis.size(), kSettingTextLimit);
  EXPECT_EQ(s.FileName.size(), megabyte.size());
  EXPECT_EQ(s.EditColor, 14745599);  // missing: the default
}

TEST(Settings, CorruptFilesGiveDefaultsAndLoseNothingOnSave) {
  const std::string corrupt[] = {
      "Left=5\nTop=6\n",                           // no section line
      "[All]\nthis line has no equals\n==\n=5\n",  // lines without keys
      "[All]\nLeft=1\nLeft=2\n",                   // duplicate keys
      "[All]\nLeft=3",                             // truncated, no final line end
      std::string("\xFF\xFE[All\n\x01=\x02\n", 11),
      "[All\nLeft=9\n",  // broken section header
  };
  for (const std::string& text : corrupt) {
    SCOPED_TRACE(text);
    TempFolder folder;
    const std::string path = folder.File("z.ini");
    WriteBytes(path, text);
    ProgramSettings s = DefaultSettings(Variant::Zellom);
    ASSERT_TRUE(Settings(SettingsMode::Get, Variant::Zellom, path, s).ok);
    // The list holds the default and the values a file may yield. The 5 that stands before any
    // section and the 2 of the second Left aren't in it, so a key needs its section and the first
    // of two duplicates wins.
    EXPECT_TRUE(s.Left == 200 || s.Left == 1 || s.Left == 3 || s.Left == 9) << s.Left;
    ASSERT_TRUE(Settings(SettingsMode::Save, Variant::Zellom, path, s).ok);
    ProgramSettings back = DefaultSettings(Variant::Zellom);
    ASSERT_TRUE(Settings(SettingsMode::Get, Variant::Zellom, path, back).ok);
    EXPECT_EQ(back.Left, s.Left);
    EXPECT_EQ(back.FontName, "Tahoma");
  }
}

// A file that cannot be settings at all is not read in part: the defaults stand, the message
// names the file, and the first save keeps the old file beside the new one.
TEST(Settings, UnusableFilesGiveDefaultsAndAreKeptAsBackup) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: a folder or a named pipe stands where the file should be
    bool pipe = false;
  };
  // Valid keys come first in the binary and the huge file, so reading just the good part would
  // show up as Left 5 and Arial where 200 and Tahoma are expected.
  const std::string keys = "[All]\nLeft=5\nFontName=Arial\n";
  // The lengths 4 and 14 are passed because a std::string built from a plain literal ends at its
  // first zero byte. The huge file holds 17 MiB of semicolons.
  const Case cases[] = {
      {"binary", keys + std::string("\0\0\x01\x02", 4) + "Top=7\n"},
      {"utf16", std::string("\xFF\xFE[\0A\0l\0l\0]\0\n\0", 14)},
      {"huge", keys + std::string((size_t{17} << 20), ';') + "\n"},
      {"folder", ""},
      {"named pipe, never waited on", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("z.ini");
    // Tested before the empty check, since the pipe case has empty bytes as well.
    if (c.pipe) {
      // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test
      // instead of failing it.
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else if (c.bytes.empty()) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    } else {
      WriteBytes(path, c.bytes);
    }
    ProgramSettings s = DefaultSettings(Variant::Zellom);
    const FileResult read = Settings(SettingsMode::Get, Variant::Zellom, path, s);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find(path), std::string::npos) << read.error;
    EXPECT_EQ(s.Left, 200);
    EXPECT_EQ(s.FontName, "Tahoma");

    // The unusable thing still occupies the path, so Save has to get it out of the way, to the
    // same name with .bak added, before the new file can stand there.
    ASSERT_TRUE(Settings(SettingsMode::Save, Variant::Zellom, path, s).ok);
    if (c.bytes.empty()) {
      struct stat st;
      ASSERT_EQ(stat((path + ".bak").c_str(), &st), 0);
      EXPECT_TRUE(c.pipe ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    } else {
      // Compared inside EXPECT_TRUE, so that a mismatch doesn't print 17 MiB of bytes.
      EXPECT_TRUE(ReadBytes(path + ".bak") == c.bytes);
    }
    ProgramSettings back = DefaultSettings(Variant::Zellom);
    ASSERT_TRUE(Settings(SettingsMode::Get, Variant::Zellom, path, back).ok);
    EXPECT_EQ(back.Left, 200);
  }
}

TEST(Settings, UsableFilesAreSavedWithoutBackup) {
  TempFolder folder;
  const std::string path = folder.File("z.ini");
  WriteBytes(path, "[All]\nLeft=5\n");
  ProgramSettings s = DefaultSettings(Variant::Zellom);
  ASSERT_TRUE(Settings(SettingsMode::Get, Variant::Zellom, path, s).ok);
  ASSERT_TRUE(Settings(SettingsMode::Save, Variant::Zellom, path, s).ok);
  EXPECT_NE(access((path + ".bak").c_str(), F_OK), 0);
}

TEST(Settings, FailedWritesSayWhy) {
  TempFolder folder;
  ProgramSettings s = DefaultSettings(Variant::Zellom);
  const FileResult failed =
      Settings(SettingsMode::Save, Variant::Zellom, folder.File("missing/z.ini"), s);
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error.find("missing/z.ini"), std::string::npos);
}

TEST(CutToUtf16Units, CountsUnitsAndNeverSplitsACharacter) {
  struct Case {
    std::string text;
    size_t units;
    std::string cut;
  };
  // é is two bytes but one unit; the emoji is four bytes and two units. With a limit of 2, "a"
  // uses one and the unit left can't hold half a pair, so the emoji goes as a whole. Bytes that
  // aren't UTF-8 count one unit each.
  const Case cases[] = {
      {"abcdef", 3, "abc"},
      {"\xC3\xA9\xC3\xA9", 1, "\xC3\xA9"},
      {"a\xF0\x9F\x98\x80", 2, "a"},  // a pair needs two units
      {"a\xF0\x9F\x98\x80", 3, "a\xF0\x9F\x98\x80"},
      {"\xFF\xFE", 1, "\xFF"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    CutToUtf16Units(text, c.units);
    EXPECT_EQ(text, c.cut);
  }
}

}  // namespace
}  // namespace table
