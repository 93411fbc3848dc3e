/*
 * Pins the rules for showing a record's value as a picture: whether the value names an image,
 * which file it means, how the image is scaled into an area, and how a value box and picture share
 * the window. Most tests run a table of cases, with SCOPED_TRACE naming the failing row. Only the
 * lookup test creates files; the others compare computed results.
 */
#include "grid/rules/record_picture.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace table {
namespace {

// The tail need not be a whole extension: "x.g.gi" passes on "g.gi", and values shorter than four
// characters such as "g" can pass too. A trailing space makes the tail "png ", which fails.
TEST(RecordPictureTest, ImageValuesByTheirLastFourCharacters) {
  struct Case {
    const char* value;
    bool image;
  };
  const Case cases[] = {
      {"cat.png", true},      {"cat.PNG", true},   {"a.JpG", true},
      {"x.gif", true},        {"x.bmp", true},     {"x.g.gi", true},
      {"png", true},          {"g", true},         {"", false},
      {"cat.jpeg", false},    {"cat.png ", false}, {"cat.tif", false},
      {"caf\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IsImageValue(c.value), c.image);
  }
}

// A leading parent step means the program folder itself, not its parent: "..\pics\cat.PNG" gives
// /opt/pw/pics, not /opt/pics. Backslashes become slashes and letter case is kept.
TEST(RecordPictureTest, PathFormsResolveAgainstTheProgramFolder) {
  const std::string folder = "/opt/pw/";
  struct Case {
    const char* value;
    const char* path;
  };
  const Case cases[] = {
      {"..\\pics\\cat.PNG", "/opt/pw/pics/cat.PNG"},
      {".\\pics\\cat.png", "/opt/pw/pics/cat.png"},
      {"../pics/cat.png", "/opt/pw/pics/cat.png"},
      {"./pics/cat.png", "/opt/pw/pics/cat.png"},
      {"/home/me/a.jpg", "/home/me/a.jpg"},
      // Only the start is a program-folder form; a parent step inside a path stays one.
      {"/home/me/pics/../a.jpg", "/home/me/pics/../a.jpg"},
      {"pics\\a.jpg", "pics/a.jpg"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ResolveImagePath(c.value, folder), c.path);
  }
}

// A bare name or a relative path is looked up beside the table's file, then in the program
// folder, never in the current folder.
TEST(RecordPictureTest, RelativeValuesAreFoundBesideTheTableThenInTheProgramFolder) {
  testing::TempFolder tables;
  testing::TempFolder program;
  const std::string tableFolder = tables.path() + "/";
  const std::string programFolder = program.path() + "/";
  testing::WriteBytes(tables.File("both.png"), "t");
  testing::WriteBytes(program.File("both.png"), "p");
  testing::WriteBytes(program.File("program.png"), "p");
  struct Case {
    const char* value;
    const char* table;  // folder of the table's file, or "" for a table with no file
    std::string path;
  };
  // A file found nowhere yields the path beside the table. The "./" and "..\" forms skip the
  // table's folder, even though both.png exists there too.
  const Case cases[] = {
      {"both.png", "t", tableFolder + "both.png"},
      {"program.png", "t", programFolder + "program.png"},
      {"nowhere.png", "t", tableFolder + "nowhere.png"},
      {"both.png", "", programFolder + "both.png"},
      {"./both.png", "t", programFolder + "both.png"},
      {"..\\both.png", "t", programFolder + "both.png"},
      {"/abs/a.png", "t", "/abs/a.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.table);
    EXPECT_EQ(FindImagePath(c.value, *c.table ? tableFolder : "", programFolder), c.path);
  }
}

TEST(RecordPictureTest, FitKeepsTheAspectRatioAndCentres) {
  struct Case {
    const char* name;
    int64_t w, h;
    int availW, availH;
    PixelRect drawn;
  };
  // The tighter side sets the scale. For 4000x3000 in 390x300 the width does: the height is 292.5,
  // rounded to the even 292, and the top is 3.75, rounded to 4.
  const Case cases[] = {
      {"wide enlarged", 100, 50, 400, 400, {0, 100, 400, 200}},
      {"tall reduced", 1000, 2000, 400, 400, {100, 0, 200, 400}},
      {"exact", 400, 400, 400, 400, {0, 0, 400, 400}},
      {"jpeg 4000x3000", 4000, 3000, 390, 300, {0, 4, 390, 292}},
      // 3 / (3/2) = 2 wide in 5: x0 = 1.5 rounds to the even 2.
      {"half to even", 3, 3, 5, 2, {2, 0, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fit = FitPicture(c.w, c.h, c.availW, c.availH);
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, c.drawn);
  }
  // A zero size on either side has no usable ratio, so the result is empty rather than a
  // rectangle.
  EXPECT_FALSE(FitPicture(0, 0, 400, 400));
  EXPECT_FALSE(FitPicture(100, 0, 400, 400));
  EXPECT_FALSE(FitPicture(100, 50, 0, 400));
}

TEST(RecordPictureTest, LayoutGivesThePictureTheSpaceBelowAOneRowValueBox) {
  RecordPictureSpace s;
  s.clientWidth = 410;
  s.clientHeight = 700;
  s.listWidth = 395;
  s.listHeight = 185;
  s.valueBoxX = 5;
  s.valueBoxY = 200;
  s.gridRowHeight = 18;
  const RecordPictureLayout picture = LayoutRecordPicture(s, true);
  // The one-row box is 25 high, the grid row's 18 plus 7.
  EXPECT_EQ(picture.valueBox, (PixelRect{5, 200, 395, 25}));
  ASSERT_TRUE(picture.pictureArea);
  // The area starts 5 below the box, at 200 + 25 + 5 = 230, and ends at 670, where the text-only
  // box below ends too.
  EXPECT_EQ(*picture.pictureArea, (PixelRect{5, 230, 400, 440}));
  EXPECT_TRUE(picture.placeArea);

  const RecordPictureLayout text = LayoutRecordPicture(s, false);
  EXPECT_EQ(text.valueBox, (PixelRect{5, 200, 395, 470}));
  EXPECT_FALSE(text.pictureArea);

  s.clientHeight = 265;  // 265 - 200 - 20 - 40 = 5 pixels free
  EXPECT_FALSE(LayoutRecordPicture(s, true).placeArea);
}

}  // namespace
}  // namespace table
