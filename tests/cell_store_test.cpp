#include "core/cell_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace table {
namespace {

using Grid = std::vector<std::vector<std::string>>;
using testing::MakeStore;

Grid CellsOf(const CellStore& s) {
  Grid out;
  for (int32_t r = 1; r <= s.Rows(); ++r) {
    std::vector<std::string> row;
    for (int32_t c = 1; c <= s.Cols(); ++c) row.emplace_back(s.Cell(c, r));
    out.push_back(row);
  }
  return out;
}

class CellStoreLayout : public ::testing::TestWithParam<bool> {};

TEST_P(CellStoreLayout, EditsReorderingAndResizingKeepEveryCell) {
  CellStore s = MakeStore(GetParam(), 4, {{"a"}, {}, {"b", "", "c"}});
  EXPECT_EQ(s.HasShortRows(), GetParam());
  EXPECT_EQ(CellsOf(s), (Grid{{"a", "", "", ""}, {"", "", "", ""}, {"b", "", "c", ""}}));

  // Past a short row's end: the row takes the cell and keeps the rest.
  s.SetCell(4, 1, "d");
  s.SetCell(2, 2, "e");
  s.SetCell(4, 3, "");
  EXPECT_EQ(CellsOf(s), (Grid{{"a", "", "", "d"}, {"", "e", "", ""}, {"b", "", "c", ""}}));

  CellHandle* row3 = s.RowHandles(3);
  EXPECT_EQ(s.Text(row3[2]), "c");
  row3[3] = s.AddText("f");
  EXPECT_EQ(s.Cell(4, 3), "f");

  ASSERT_TRUE(s.ReorderRows({0, 3, 1, 2}));
  EXPECT_EQ(CellsOf(s), (Grid{{"b", "", "c", "f"}, {"a", "", "", "d"}, {"", "e", "", ""}}));

  // Cells cut off by a narrower shape do not come back when it widens again.
  ASSERT_TRUE(s.ResizeColumns(2));
  ASSERT_TRUE(s.ResizeColumns(5));
  EXPECT_EQ(CellsOf(s), (Grid{{"b", "", "", "", ""}, {"a", "", "", "", ""}, {"", "e", "", "", ""}}));
}

INSTANTIATE_TEST_SUITE_P(DenseAndShortRows, CellStoreLayout, ::testing::Bool());

// Widening a tall dense store by far more columns than its rows hold turns it into short
// rows instead of allocating every new handle.
TEST(CellStore, WideningFarPastTheRowsTurnsIntoShortRows) {
  CellStore s;
  const int32_t rows = 1000000;
  ASSERT_TRUE(s.Reset(1, rows));
  s.SetCell(1, rows, "last");
  ASSERT_TRUE(s.ResizeColumns(5000));
  EXPECT_TRUE(s.HasShortRows());
  EXPECT_LT(s.HandleBytes(), size_t{32} << 20);
  s.SetCell(5000, 7, "far");
  EXPECT_EQ(s.Cell(1, rows), "last");
  EXPECT_EQ(s.Cell(5000, 7), "far");
  EXPECT_EQ(s.Cell(4999, 7), "");
  EXPECT_EQ(s.Cell(5000, 8), "");

  // An ordinary widening stays dense.
  CellStore d;
  ASSERT_TRUE(d.Reset(10, rows));
  ASSERT_TRUE(d.ResizeColumns(11));
  EXPECT_FALSE(d.HasShortRows());
}

TEST(ByteBuffer, FailedAllocationIsNotValid) {
  EXPECT_TRUE(ByteBuffer().Valid());
  EXPECT_TRUE(ByteBuffer(0).Valid());
  for (const size_t size : {size_t{16}, size_t{8} << 20}) {
    SCOPED_TRACE(size);
    ByteBuffer::FailAllocationForTesting(0);
    const ByteBuffer failed(size);
    EXPECT_FALSE(failed.Valid());
    EXPECT_EQ(failed.size(), 0u);
  }
  ByteBuffer grown(size_t{4} << 20);
  grown.data()[100] = 'x';
  ByteBuffer::FailAllocationForTesting(0);
  EXPECT_FALSE(grown.Resize(size_t{64} << 20));
  EXPECT_EQ(grown.size(), size_t{4} << 20);
  ASSERT_TRUE(grown.Resize(size_t{64} << 20));
  EXPECT_EQ(grown.data()[100], 'x');
  EXPECT_EQ(grown.data()[(size_t{64} << 20) - 1], 0);
  // Far more than any machine has.
  EXPECT_FALSE(ByteBuffer(size_t{1} << 62).Valid());
}

TEST(CellStore, ReplacingTheLastStoredTextReusesItsBytes) {
  CellStore d;
  ASSERT_TRUE(d.Reset(2, 1));
  d.SetCell(1, 1, "first");
  for (const std::string& text : {std::string("a longer text"), std::string("x"), std::string(9'000'000, 'L'), std::string("end")}) {
    d.ReplaceCell(1, 1, text);
    EXPECT_TRUE(d.Cell(1, 1) == text);
  }
  EXPECT_EQ(d.ArenaSize(), 3u);
  // Another cell's text in between: the earlier text stays, the new one is appended.
  d.SetCell(2, 1, "other");
  d.ReplaceCell(1, 1, "again");
  EXPECT_EQ(d.Cell(1, 1), "again");
  EXPECT_EQ(d.Cell(2, 1), "other");
  EXPECT_EQ(d.ArenaSize(), 13u);
  // A text taken from the cell itself.
  d.ReplaceCell(1, 1, d.Cell(1, 1).substr(1));
  EXPECT_EQ(d.Cell(1, 1), "gain");
  EXPECT_EQ(d.ArenaSize(), 12u);
  d.ReplaceCell(1, 1, "");
  EXPECT_EQ(d.Cell(1, 1), "");
  EXPECT_EQ(d.Cell(2, 1), "other");
}

}  // namespace
}  // namespace table
