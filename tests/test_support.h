#pragma once

// Helpers shared by the tests: a temporary folder, whole-file reads and writes, and the
// cells of a table as plain strings.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/table.h"

namespace table::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// Runs `undo` when the scope ends, also when an assertion leaves the test early: a test seam
// left set (a chunk size, a hook) would change every test that runs after it.
class OnScopeExit {
 public:
  explicit OnScopeExit(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~OnScopeExit() { undo_(); }
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

 private:
  std::function<void()> undo_;
};

void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

using Rows = std::vector<std::vector<std::string>>;

// Rows 1 ... RowCount in display order, every column.
Rows CellsOf(const Table& t);
// Titles 1 ... ColCount.
std::vector<std::string> TitlesOf(const Table& t);

// Loads `bytes` as a file called `name` in a temporary folder.
Table LoadBytes(std::string_view bytes, std::string_view name = "t.csv");

// A store of `cols` columns holding `rows`, in the dense or the short-row layout. Short
// rows keep only their cells up to the last non-empty one.
CellStore MakeStore(bool shortRows, int32_t cols, const Rows& rows);

// A table built from titles and rows (all rows as wide as the titles), its cells in the
// dense layout or in short rows.
Table MakeTable(const std::vector<std::string>& titles, const Rows& rows, bool shortRows = false);

// The keys of Zellom's settings file in file order, before its sixteen custom colours.
std::vector<std::string> ZellomSettingsKeys();

// The address space the process takes now, for death tests that limit it (RLIMIT_AS) to a
// little more.
size_t AddressSpaceBytes();

}  // namespace table::testing
