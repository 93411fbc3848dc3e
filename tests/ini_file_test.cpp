#include "core/ini_file.h"

#include <gtest/gtest.h>

namespace table {
namespace {

TEST(IniFile, ReadsByPrivateProfileRules) {
  const IniFile ini(
      "\xEF\xBB\xBF; a comment\r\n"
      "Top=1\r\n"  // before any section: never matches
      "[Other]\r\n"
      "Width=7\r\n"
      "[aLL]\r\n"
      "  width =  42  \r\n"
      "Width=99\r\n"  // the first one counts
      "no equals sign here\r\n"
      "Quoted=\"  kept blanks  \"\r\n"
      "Single='x'\r\n"
      "Half=\"x\r\n"
      "Empty=\r\n"
      "Eq=a=b\r\n"
      "[All]\r\n"
      "Later=from a second section\r\n");
  EXPECT_EQ(ini.Get("All", "Width"), "42");
  EXPECT_EQ(ini.Get("ALL", "WIDTH"), "42");
  EXPECT_EQ(ini.Get("Other", "Width"), "7");
  EXPECT_EQ(ini.Get("All", "Top"), std::nullopt);
  EXPECT_EQ(ini.Get("All", "no equals sign here"), std::nullopt);
  EXPECT_EQ(ini.Get("All", "Quoted"), "  kept blanks  ");
  EXPECT_EQ(ini.Get("All", "Single"), "x");
  EXPECT_EQ(ini.Get("All", "Half"), "\"x");
  EXPECT_EQ(ini.Get("All", "Empty"), "");
  EXPECT_EQ(ini.Get("All", "Eq"), "a=b");
  EXPECT_EQ(ini.Get("All", "Later"), "from a second section");
  EXPECT_EQ(ini.Get("Missing", "Width"), std::nullopt);
}

TEST(IniFile, WritesInPlaceOrAtTheEndOfTheSection) {
  IniFile ini("[All]\nA=1\n\n[Other]\nB=2\n");
  ini.Set("all", "a", "10");
  ini.Set("All", "C", "3");
  ini.Set("New", "D", "4");
  EXPECT_EQ(ini.Text(), "[All]\na=10\nC=3\n\n[Other]\nB=2\n[New]\nD=4\n");
}

// Many keys read and written in one pass give what one key at a time gives: replaced where
// their first line is (in a later section of the name too), the others after the last
// non-empty line of the first section, in the order given; a key without a value is left.
TEST(IniFile, AllKeysAtOnceActAsOneAtATime) {
  const std::string_view names[] = {"B", "a", "Z", "New", "Kept"};
  const IniKeys keys(names);
  const std::optional<IniValue> values[] = {IniValue{"2"}, IniValue{" 1", false}, IniValue{"z\nz"},
                                            IniValue{" n"}, std::nullopt};
  const char* const texts[] = {
      "",
      "[All]\nA=old\n\n[Other]\nB=x\n[all]\nb=old\nA=second\nKept=k\n\n",
      "x=1\n[All]\n; note\n  \n[All]\nZ=\n",
      "[Other]\nNew=1\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    IniFile one(text);
    for (size_t i = 0; i < keys.size(); ++i)
      if (values[i]) one.Set("ALL", keys[i], values[i]->text, values[i]->quoteText);
    IniFile all(text);
    all.SetAll("ALL", keys, values);
    EXPECT_EQ(all.Text(), one.Text());

    std::optional<std::string_view> read[std::size(names)];
    all.GetAll("all", keys, read);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(read[i], all.Get("all", keys[i])) << i;
  }
  IniFile ini("[Other]\nk=v\n[All]\nA=1\n\n");
  ini.SetAll("All", keys, values);
  EXPECT_EQ(ini.Text(), "[Other]\nk=v\n[All]\na= 1\nB=2\nZ=z z\nNew=\" n\"\n\n");
}

TEST(IniFile, ValuesThatWouldChangeOnReadingAreQuoted) {
  IniFile ini;
  for (const std::string value : {" ", " lead", "trail ", "\"q\"", "'", "plain", "two\nlines"}) {
    SCOPED_TRACE(value);
    ini.Set("All", "K", value);
    const IniFile back(ini.Text());
    EXPECT_EQ(back.Get("All", "K"), value == "two\nlines" ? "two lines" : value);
  }
}

TEST(IniFile, LinesEndAtLfWithOrWithoutCr) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"empty file", "", ""},
      {"one empty line", "\n", "\n"},
      {"last line without its end", "a=1\r\nb=2", "a=1\nb=2\n"},
      {"empty lines kept", "a=1\n\n\r\n", "a=1\n\n\n"},
      {"lone CR is text", "a=1\rb=2\n", "a=1\rb=2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IniFile(c.text).Text(), c.written);
  }
}

// An editor that adds a byte-order mark to a file that already has one leaves several; all of
// them go, or the first line would not be what it says.
TEST(IniFile, LeadingByteOrderMarksAreSkippedAndNeverWritten) {
  const std::string bom = "\xEF\xBB\xBF";
  for (int marks = 1; marks <= 3; ++marks) {
    SCOPED_TRACE(marks);
    std::string text;
    for (int i = 0; i < marks; ++i) text += bom;
    IniFile ini(text + "[All]\r\nLeft=5\r\n");
    EXPECT_EQ(ini.Get("All", "Left"), "5");
    ini.Set("All", "Left", "7");
    EXPECT_EQ(ini.Text(), "[All]\nLeft=7\n");
    EXPECT_EQ(IniFile(ini.Text()).Get("All", "Left"), "7");
  }
  // A key on the first line, with no section yet, is kept as a line and read back unchanged.
  EXPECT_EQ(IniFile(bom + bom + "x=1\n").Text(), "x=1\n");
}

}  // namespace
}  // namespace table
