/*
 * Recognises cell values that name an image, turns them into paths, and computes where the picture
 * and the value box go. Path lookup rewrites the value first and then tries the table's folder
 * before the program's. The geometry functions work on plain numbers, and nothing is kept between
 * calls.
 */
#include "grid/rules/record_picture.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/directory_entry.h"

namespace table {

bool IsImageValue(std::string_view value) {
  static constexpr std::string_view kExtensions = ".jpg.gif.bmp.png";
  // An empty tail would be found at position 0 and count as an image.
  if (value.empty()) return false;
  std::string tail(value.substr(value.size() - std::min<size_t>(4, value.size())));
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return kExtensions.find(tail) != std::string_view::npos;
}

// The prefix is replaced by the program folder, even for "..", with no step up to a parent. No
// separator is added, so the folder must bring its own: "..\pics\a.jpg" with "/app/" gives
// "/app/pics/a.jpg".
std::string ResolveImagePath(std::string_view value, std::string_view programFolder) {
  std::string path;
  for (std::string_view prefix : {"..\\", "../", ".\\", "./"}) {
    if (value.starts_with(prefix)) {
      path = programFolder;
      value.remove_prefix(prefix.size());
      // One prefix at most is removed; a second one stays in the path.
      break;
    }
  }
  path += value;
  // Only the part that came from the value is converted; the folder in front keeps its
  // backslashes.
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(path.size() - value.size()), path.end(),
               '\\', '/');
  return path;
}

std::string FindImagePath(std::string_view value, std::string_view tableFolder,
                          std::string_view programFolder) {
  const std::string resolved = ResolveImagePath(value, programFolder);
  // Asked of the value itself, since the resolved path has lost its prefix.
  const bool prefixed =
      std::ranges::any_of(std::initializer_list<std::string_view>{"..\\", "../", ".\\", "./"},
                          [value](std::string_view p) { return value.starts_with(p); });
  if (prefixed || value.empty() || value.starts_with('/')) return resolved;
  const std::string beside =
      tableFolder.empty() ? std::string() : std::string(tableFolder) + resolved;
  if (!beside.empty() && IsExistingFile(beside)) return beside;
  const std::string inProgram = std::string(programFolder) + resolved;
  // When neither file exists, the path beside the table is returned, or the program's if there is
  // no table folder; the result may name a missing file.
  if (IsExistingFile(inProgram) || beside.empty()) return inProgram;
  return beside;
}

std::optional<PixelRect> FitPicture(int64_t imageWidth, int64_t imageHeight, int availWidth,
                                    int availHeight) {
  if (imageWidth <= 0 || imageHeight <= 0 || availWidth <= 0 || availHeight <= 0) {
    return std::nullopt;
  }
  // The larger ratio makes both sides fit, and one below 1 enlarges. 400 x 300 in 200 x 200 gives
  // m = 2, so 200 x 150 at (0, 25).
  const double m = std::max(static_cast<double>(imageWidth) / availWidth,
                            static_cast<double>(imageHeight) / availHeight);
  // std::nearbyint rounds halves to even in the default rounding mode.
  const double dw = std::nearbyint(static_cast<double>(imageWidth) / m);
  const double dh = std::nearbyint(static_cast<double>(imageHeight) / m);
  PixelRect r;
  r.width = static_cast<int>(dw);
  r.height = static_cast<int>(dh);
  r.x = static_cast<int>(std::nearbyint((availWidth - dw) / 2));
  r.y = static_cast<int>(std::nearbyint((availHeight - dh) / 2));
  // A very thin picture can round to nothing: 1000 x 1 in 100 x 100 has a height of 0.1.
  if (r.width <= 0 || r.height <= 0) return std::nullopt;
  return r;
}

RecordPictureLayout LayoutRecordPicture(const RecordPictureSpace& s, bool showPicture) {
  RecordPictureLayout layout;
  const int rowH = s.gridRowHeight + 2;
  if (!showPicture) {
    layout.valueBox = {s.valueBoxX, s.valueBoxY, s.listWidth, s.clientHeight - s.listHeight - 45};
    return layout;
  }
  layout.valueBox = {s.valueBoxX, s.valueBoxY, s.listWidth, rowH + 5};
  const int availW = s.clientWidth - 10;
  // With the area starting rowH + 10 below the value box's top, this leaves 30 pixels under it.
  const int availH = s.clientHeight - s.valueBoxY - rowH - 40;
  // The area is as wide as the space the picture is fitted into, so that the fitted picture is
  // never cut at its right edge.
  layout.pictureArea = PixelRect{s.valueBoxX, s.valueBoxY + rowH + 10, availW, availH};
  // The area is filled in even when it is tiny or negative, so this flag has to be checked before
  // using it.
  layout.placeArea = availW >= 10 && availH >= 10;
  return layout;
}

}  // namespace table
