/*
 * Keeps RF and RW in step as parallel arrays: every shift, fill and store touches both at the same
 * index, so a width text stays with its file. An empty name marks an unused entry, which the menu
 * list skips without renumbering the others.
 */
#include "recent_files.h"

#include <algorithm>

#include "commands.h"

namespace plankwright {

void AddFileName(RecentTexts& RF, RecentTexts& RW, const std::string& fileName,
                 const std::string& colWidths) {
  const auto found = std::find(RF.begin(), RF.end(), fileName);
  // The same name moves up from its place; a new name pushes the last entry out.
  const size_t end = found != RF.end() ? static_cast<size_t>(found - RF.begin()) : RF.size() - 1;
  // Runs downwards so that each entry is moved on before it is overwritten. For a name found at
  // index 3, entries 2, 1 and 0 go to 3, 2 and 1; for one found at 0 nothing moves.
  for (size_t i = end; i > 0; --i) {
    RF[i] = std::move(RF[i - 1]);
    RW[i] = std::move(RW[i - 1]);
  }
  RF[0] = fileName;
  RW[0] = colWidths;
}

void ClearRecentFiles(RecentTexts& RF, RecentTexts& RW, const std::string& fileName,
                      const std::string& colWidths) {
  // The two texts passed in must not be elements of RF or RW, or they would be emptied here before
  // they are stored.
  RF.fill({});
  RW.fill({});
  RF[0] = fileName;
  RW[0] = colWidths;
}

std::vector<RecentMenuItem> RecentMenuItems(const RecentTexts& RF) {
  std::vector<RecentMenuItem> items;
  for (size_t i = 0; i < RF.size(); ++i) {
    if (!RF[i].empty()) items.push_back({kCmdRecentFirst + static_cast<int>(i), RF[i]});
  }
  return items;
}

}  // namespace plankwright
