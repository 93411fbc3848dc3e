#pragma once

// The ten recent files with the column widths (RF and RW) and the sort (RS) each was last shown
// with, and the delimiter the user chose for it (RD, an entry of core/file_delimiters.h that
// names its file; empty where the file's own is used): who goes first, who drops out, what each
// entry keeps, and what the "Recent" menu lists.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace plankwright {

using RecentTexts = std::array<std::string, 10>;

// Puts `fileName` with `colWidths` and `sortOrder` first. An entry of the same name (compared
// exactly, letter case included) leaves its place, keeping its delimiter; otherwise the tenth
// entry drops out.
void AddFileName(RecentTexts& RF, RecentTexts& RW, RecentTexts& RS, RecentTexts& RD,
                 const std::string& fileName, const std::string& colWidths,
                 const std::string& sortOrder);

// Forgets every entry; the open file stays as entry 0, with its delimiter.
void ClearRecentFiles(RecentTexts& RF, RecentTexts& RW, RecentTexts& RS, RecentTexts& RD,
                      const std::string& fileName, const std::string& colWidths,
                      const std::string& sortOrder);

// The delimiter the user chose for `fileName`, kept in its entry; nothing where none is kept,
// or where RD's entry names another file (a settings file whose list an older version reordered
// without RD).
std::optional<char> EntryDelimiter(const RecentTexts& RF, const RecentTexts& RD,
                                   const std::string& fileName);

// Keeps `delimiter` in the entry of `fileName`, which goes first in the list when it is not in
// it yet (with no widths and no sort).
void KeepEntryDelimiter(RecentTexts& RF, RecentTexts& RW, RecentTexts& RS, RecentTexts& RD,
                        const std::string& fileName, char delimiter);

// The widths and sort a file was last shown with.
struct FileView {
  std::string colWidths;
  std::string sortOrder;  // the "SortOrder" form
};

// Keeps `view` in the entry of `fileName`, where it is in the list; nothing for another name
// (or none). Called before the table shown is replaced, so that each file keeps its own.
void KeepFileView(const RecentTexts& RF, RecentTexts& RW, RecentTexts& RS,
                  const std::string& fileName, const FileView& view);

// What the entry of `fileName` kept; nothing known for a name not in the list. Entry 0's sort
// is the "SortOrder" setting `sortOrder` where the entry has none of its own: settings written
// before each entry kept its sort name the sort of entry 0 there only.
FileView StoredFileView(const RecentTexts& RF, const RecentTexts& RW, const RecentTexts& RS,
                        const std::string& sortOrder, const std::string& fileName);

struct RecentMenuItem {
  int command;  // 1000 + the entry's index, also where gaps leave entries out
  std::string text;
};

// The menu items of the used entries, in index order.
std::vector<RecentMenuItem> RecentMenuItems(const RecentTexts& RF);

}  // namespace plankwright
