#pragma once

// The ten recent files and their column widths (RF and RW): who goes first, who drops out,
// and what the "Recent" menu lists.

#include <array>
#include <string>
#include <vector>

namespace plankwright {

using RecentTexts = std::array<std::string, 10>;

// Puts `fileName` with `colWidths` first. An entry of the same name (compared exactly, letter
// case included) leaves its place; otherwise the tenth entry drops out.
void AddFileName(RecentTexts& RF, RecentTexts& RW, const std::string& fileName,
                 const std::string& colWidths);

// Forgets every entry; the open file stays as entry 0.
void ClearRecentFiles(RecentTexts& RF, RecentTexts& RW, const std::string& fileName,
                      const std::string& colWidths);

struct RecentMenuItem {
  int command;  // 1000 + the entry's index, also where gaps leave entries out
  std::string text;
};

// The menu items of the used entries, in index order.
std::vector<RecentMenuItem> RecentMenuItems(const RecentTexts& RF);

}  // namespace plankwright
