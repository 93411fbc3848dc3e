#pragma once

// Which record values name pictures, which file they name, and where the Edit Record dialog
// puts the Value box, the picture area and the picture inside it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// True when the last four characters of `value` (all of it when shorter), in lower case, occur
// in ".jpg.gif.bmp.png". Empty never matches.
bool IsImageValue(std::string_view value);

// The file a picture value names. A value that starts with "..\", ".\", "../" or "./" is taken
// from `programFolder` (which ends with "/"); every "\" is read as "/". Only the start is
// resolved: "../" further on is an ordinary part of the path, so that an absolute path through
// a parent folder keeps naming the file it names.
std::string ResolveImagePath(std::string_view value, std::string_view programFolder);

// The file a picture value names, looked up: a value with one of those prefixes, or a full
// path, as ResolveImagePath gives it; any other (a bare name, a relative path) beside the
// table's file in `tableFolder` first, then in `programFolder`, never in the current folder.
// Where neither holds it, the name beside the table (or in the program folder for a table with
// no file), which names no file.
std::string FindImagePath(std::string_view value, std::string_view tableFolder,
                          std::string_view programFolder);

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Where a picture of `imageWidth` x `imageHeight` is drawn to fill `availWidth` x `availHeight`
// with its aspect ratio kept, enlarged or reduced, centred; sizes and offsets rounded to the
// nearest integer, halves to even. Nothing for a picture or a space without area.
std::optional<PixelRect> FitPicture(int64_t imageWidth, int64_t imageHeight, int availWidth,
                                    int availHeight);

// The places the dialog's client size and split give the Value box and the picture area.
struct RecordPictureLayout {
  PixelRect valueBox;
  // Nothing: the picture area is hidden.
  std::optional<PixelRect> pictureArea;
  // False when the free space is under 10 pixels: the area keeps its last place and contents.
  bool placeArea = false;
};

struct RecordPictureSpace {
  int clientWidth = 0;   // "EWidth"
  int clientHeight = 0;  // "EHeight"
  int listWidth = 0;
  int listHeight = 0;
  int valueBoxX = 0;
  int valueBoxY = 0;
  int gridRowHeight = 0;  // the main grid's row height
};

RecordPictureLayout LayoutRecordPicture(const RecordPictureSpace& space, bool showPicture);

}  // namespace table
