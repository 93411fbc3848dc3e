/*
 * Keeps the recent list in four parallel arrays: one index is one entry across all of them, and
 * index 0 is the file put first last. Entries are found by an exact search on the name, and an
 * empty name marks an unused entry. A chosen delimiter is stored as a text made with its file's
 * name, so reading it back can check that it belongs to that file.
 */
#include "plankwright/rules/recent_files.h"

#include <algorithm>

#include "core/file_delimiters.h"
#include "plankwright/rules/commands.h"

namespace plankwright {

void AddFileName(RecentTexts& RF, RecentTexts& RW, RecentTexts& RS, RecentTexts& RD,
                 const std::string& fileName, const std::string& colWidths,
                 const std::string& sortOrder) {
  const auto found = std::find(RF.begin(), RF.end(), fileName);
  // The same name moves up from its place; a new name pushes the last entry out.
  const bool listed = found != RF.end();
  const size_t end = listed ? static_cast<size_t>(found - RF.begin()) : RF.size() - 1;
  // Taken out before the shift overwrites this slot; the widths and sort are replaced by the
  // arguments anyway.
  std::string delimiter = listed ? std::move(RD[end]) : std::string();
  // Runs downward so that each text moves on before its slot is filled. A name found at 3 shifts 0
  // to 2 into 1 to 3 and leaves 4 to 9 alone; a new name starts at 9.
  for (size_t i = end; i > 0; --i) {
    RF[i] = std::move(RF[i - 1]);
    RW[i] = std::move(RW[i - 1]);
    RS[i] = std::move(RS[i - 1]);
    RD[i] = std::move(RD[i - 1]);
  }
  RF[0] = fileName;
  RW[0] = colWidths;
  RS[0] = sortOrder;
  RD[0] = std::move(delimiter);
}

void ClearRecentFiles(RecentTexts& RF, RecentTexts& RW, RecentTexts& RS, RecentTexts& RD,
                      const std::string& fileName, const std::string& colWidths,
                      const std::string& sortOrder) {
  // Read before the fills below wipe the arrays it is looked up in.
  const std::optional<char> delimiter = EntryDelimiter(RF, RD, fileName);
  RF.fill({});
  RW.fill({});
  RS.fill({});
  RD.fill({});
  RF[0] = fileName;
  RW[0] = colWidths;
  RS[0] = sortOrder;
  if (delimiter) RD[0] = table::FileDelimiterEntry(*delimiter, fileName);
}

std::optional<char> EntryDelimiter(const RecentTexts& RF, const RecentTexts& RD,
                                   const std::string& fileName) {
  // Unused entries have empty names, so an empty name would match the first of them.
  if (fileName.empty()) return std::nullopt;
  const auto found = std::find(RF.begin(), RF.end(), fileName);
  if (found == RF.end()) return std::nullopt;
  return table::DelimiterOfEntry(RD[static_cast<size_t>(found - RF.begin())], fileName);
}

void KeepEntryDelimiter(RecentTexts& RF, RecentTexts& RW, RecentTexts& RS, RecentTexts& RD,
                        const std::string& fileName, char delimiter) {
  if (fileName.empty()) return;
  auto found = std::find(RF.begin(), RF.end(), fileName);
  if (found == RF.end()) {
    AddFileName(RF, RW, RS, RD, fileName, "", "");
    // AddFileName puts its entry at index 0.
    found = RF.begin();
  }
  RD[static_cast<size_t>(found - RF.begin())] = table::FileDelimiterEntry(delimiter, fileName);
}

void KeepFileView(const RecentTexts& RF, RecentTexts& RW, RecentTexts& RS,
                  const std::string& fileName, const FileView& view) {
  if (fileName.empty()) return;
  const auto found = std::find(RF.begin(), RF.end(), fileName);
  if (found == RF.end()) return;
  const auto i = static_cast<size_t>(found - RF.begin());
  RW[i] = view.colWidths;
  RS[i] = view.sortOrder;
}

FileView StoredFileView(const RecentTexts& RF, const RecentTexts& RW, const RecentTexts& RS,
                        const std::string& sortOrder, const std::string& fileName) {
  if (fileName.empty()) return {};
  const auto found = std::find(RF.begin(), RF.end(), fileName);
  if (found == RF.end()) return {};
  const auto i = static_cast<size_t>(found - RF.begin());
  return {RW[i], i == 0 && RS[i].empty() ? sortOrder : RS[i]};
}

std::vector<RecentMenuItem> RecentMenuItems(const RecentTexts& RF) {
  std::vector<RecentMenuItem> items;
  for (size_t i = 0; i < RF.size(); ++i) {
    // With only entries 0 and 2 in use, the commands are 1000 and 1002.
    if (!RF[i].empty()) items.push_back({kCmdRecentFirst + static_cast<int>(i), RF[i]});
  }
  return items;
}

}  // namespace plankwright
