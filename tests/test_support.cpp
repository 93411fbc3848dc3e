/*
 * Gives tests real files to load and ready-made tables, and turns tables back into plain strings
 * to compare. LoadBytes goes the long way: it writes the bytes into a TempFolder and reads them
 * back through LoadFile. MakeTable fills the cell store directly, and leaves short rows to
 * MakeStore. The store, the titles and the row order count from 1 here, while the vectors handed
 * in count from 0. A failed step is reported to gtest without ending the helper, so the caller
 * still gets a value back.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace table::testing {

TempFolder::TempFolder() {
  // mkdtemp replaces the six X in place, so the pattern must be a writable string, and path_ is
  // taken only after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / "table-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A folder whose permissions a test took away could not be emptied, so they are given back
  // first. The error code overloads keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Rows CellsOf(const Table& t) {
  Rows rows;
  // DisplayCell is asked with row and column from 0, unlike the store's Cell and SetCell, which
  // count from 1.
  for (int32_t r = 0; r < t.RowCount; ++r) {
    std::vector<std::string> row;
    for (int32_t c = 0; c < t.ColCount; ++c) row.emplace_back(DisplayCell(t, r, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> TitlesOf(const Table& t) {
  // Slot 0 of HeaderTitles belongs to no column, so the vector must hold at least that slot.
  return std::vector<std::string>(t.HeaderTitles.begin() + 1, t.HeaderTitles.end());
}

Table LoadBytes(std::string_view bytes, std::string_view name) {
  TempFolder folder;
  Table t;
  // The table keeps this name after the return, when the folder and the file are already gone.
  t.FileName = folder.File(name);
  WriteBytes(t.FileName, bytes);
  const FileResult loaded = LoadFile(t);
  EXPECT_TRUE(loaded.ok) << loaded.error;
  return t;
}

// A store of `cols` columns holding `rows`, in the dense or the short-row layout. Short
// rows keep only their cells up to the last non-empty one.
CellStore MakeStore(bool shortRows, int32_t cols, const Rows& rows) {
  CellStore s;
  const auto count = static_cast<int32_t>(rows.size());
  if (!shortRows) {
    EXPECT_TRUE(s.Reset(cols, count));
  } else {
    EXPECT_TRUE(s.Reset(cols, 0));
    std::vector<CellHandle> handles;
    ByteBuffer index(rows.size() * sizeof(uint64_t));
    for (size_t r = 0; r < rows.size(); ++r) {
      // Only the empty cells at the end are cut: "a", "", "b", "" has width 3 and keeps the gap. A
      // row of empty cells has width 0.
      size_t width = rows[r].size();
      while (width > 0 && rows[r][width - 1].empty()) --width;
      // The row starts where the pool ends now, so this must come before its handles are pushed.
      // Rows of 2 and 1 cells start at 0 and 2.
      reinterpret_cast<uint64_t*>(index.data())[r] = CellStore::ShortRow(handles.size(), width);
      for (size_t c = 0; c < width; ++c) handles.push_back(s.AddText(rows[r][c]));
    }
    ByteBuffer pool(handles.size() * sizeof(CellHandle));
    if (!handles.empty())
      std::memcpy(pool.data(), handles.data(), handles.size() * sizeof(CellHandle));
    s.AdoptShortRows(cols, count, std::move(index), std::move(pool), handles.size());
    return s;
  }
  for (int32_t r = 1; r <= count; ++r) {
    for (size_t c = 0; c < rows[static_cast<size_t>(r - 1)].size(); ++c) {
      EXPECT_TRUE(s.SetCell(static_cast<int32_t>(c + 1), r, rows[static_cast<size_t>(r - 1)][c]));
    }
  }
  return s;
}

Table MakeTable(const std::vector<std::string>& titles, const Rows& rows, bool shortRows) {
  Table t;
  t.ColCount = static_cast<int32_t>(titles.size());
  t.RowCount = static_cast<int32_t>(rows.size());
  if (shortRows) {
    t.D = MakeStore(true, t.ColCount, rows);
  } else {
    EXPECT_TRUE(t.D.Reset(t.ColCount, t.RowCount));
  }
  // The blank title fills slot 0, so that column c finds its title at index c.
  t.HeaderTitles.assign(1, "");
  t.HeaderTitles.insert(t.HeaderTitles.end(), titles.begin(), titles.end());
  for (int32_t r = 1; r <= t.RowCount && !shortRows; ++r) {
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      EXPECT_TRUE(t.D.SetCell(c, r, rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]));
    }
  }
  // The row order is set up last, when RowCount is final.
  ResetRowOrder(t);
  return t;
}

std::vector<std::string> ZellomSettingsKeys() {
  return {"Left",
          "Top",
          "Width",
          "Height",
          "FileName",
          "FontName",
          "FindThis",
          "ReplaceWithThis",
          "CopySep",
          "ColWidths",
          "EditColor",
          "OnColor",
          "OffColor",
          "EnterDown",
          "EditInPlace",
          "FontSize",
          "FontAttr",
          "MonitorFile",
          "UseColors",
          "UseEditDialog",
          "XTask",
          "EditMode",
          "FixedAlwaysVisible",
          "FixedAbove",
          "ELeft",
          "ETop",
          "EWidth",
          "EHeight"};
}

size_t AddressSpaceBytes() {
  // The first number in statm is the whole address space in pages: 1000 pages of 4096 bytes give
  // 4096000. The result is 0 when the file cannot be read.
  size_t pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace table::testing
