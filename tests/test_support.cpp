#include "test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace table::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "table-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(std::string_view name) const { return path_ + "/" + std::string(name); }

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
  for (int32_t r = 0; r < t.RowCount; ++r) {
    std::vector<std::string> row;
    for (int32_t c = 0; c < t.ColCount; ++c) row.emplace_back(DisplayCell(t, r, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> TitlesOf(const Table& t) {
  return std::vector<std::string>(t.HeaderTitles.begin() + 1, t.HeaderTitles.end());
}

Table LoadBytes(std::string_view bytes, std::string_view name) {
  TempFolder folder;
  Table t;
  t.FileName = folder.File(name);
  WriteBytes(t.FileName, bytes);
  const FileResult loaded = LoadFile(t);
  EXPECT_TRUE(loaded.ok) << loaded.error;
  return t;
}

Table MakeTable(const std::vector<std::string>& titles, const Rows& rows) {
  Table t;
  t.ColCount = static_cast<int32_t>(titles.size());
  t.RowCount = static_cast<int32_t>(rows.size());
  EXPECT_TRUE(t.D.Reset(t.ColCount, t.RowCount));
  t.HeaderTitles.assign(1, "");
  t.HeaderTitles.insert(t.HeaderTitles.end(), titles.begin(), titles.end());
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      t.D.SetCell(c, r, rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]);
    }
  }
  ResetRowOrder(t);
  return t;
}

}  // namespace table::testing
