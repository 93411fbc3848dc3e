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
  ASSERT_TRUE(s.SetCell(4, 1, "d"));
  ASSERT_TRUE(s.SetCell(2, 2, "e"));
  ASSERT_TRUE(s.SetCell(4, 3, ""));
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
  EXPECT_EQ(CellsOf(s),
            (Grid{{"b", "", "", "", ""}, {"a", "", "", "", ""}, {"", "e", "", "", ""}}));
}

INSTANTIATE_TEST_SUITE_P(DenseAndShortRows, CellStoreLayout, ::testing::Bool());

// Widening a tall dense store by far more columns than its rows hold turns it into short
// rows instead of allocating every new handle.
TEST(CellStore, WideningFarPastTheRowsTurnsIntoShortRows) {
  CellStore s;
  const int32_t rows = 1000000;
  ASSERT_TRUE(s.Reset(1, rows));
  ASSERT_TRUE(s.SetCell(1, rows, "last"));
  ASSERT_TRUE(s.ResizeColumns(5000));
  EXPECT_TRUE(s.HasShortRows());
  EXPECT_LT(s.HandleBytes(), size_t{32} << 20);
  ASSERT_TRUE(s.SetCell(5000, 7, "far"));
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
  ASSERT_TRUE(d.SetCell(1, 1, "first"));
  for (const std::string& text : {std::string("a longer text"), std::string("x"),
                                  std::string(9'000'000, 'L'), std::string("end")}) {
    ASSERT_TRUE(d.ReplaceCell(1, 1, text));
    EXPECT_TRUE(d.Cell(1, 1) == text);
  }
  EXPECT_EQ(d.ArenaSize(), 3u);
  // Another cell's text in between: the earlier text stays, the new one is appended.
  ASSERT_TRUE(d.SetCell(2, 1, "other"));
  ASSERT_TRUE(d.ReplaceCell(1, 1, "again"));
  EXPECT_EQ(d.Cell(1, 1), "again");
  EXPECT_EQ(d.Cell(2, 1), "other");
  EXPECT_EQ(d.ArenaSize(), 13u);
  // A text taken from the cell itself.
  ASSERT_TRUE(d.ReplaceCell(1, 1, d.Cell(1, 1).substr(1)));
  EXPECT_EQ(d.Cell(1, 1), "gain");
  EXPECT_EQ(d.ArenaSize(), 12u);
  ASSERT_TRUE(d.ReplaceCell(1, 1, ""));
  EXPECT_EQ(d.Cell(1, 1), "");
  EXPECT_EQ(d.Cell(2, 1), "other");
}

// Out of memory while a text is stored, at every allocation the store makes for it (the edit
// arena, a short row's widening): the call says so and every cell stays as it was.
TEST(CellStore, AFailedStoreLeavesEveryCellAsItWas) {
  struct Case {
    const char* name;
    bool shortRows;
    bool replace;
    int32_t col, row;
    std::string text;
  };
  const std::string big(100'000, 'x');
  const std::string longText(9'000'000, 'L');
  const Case cases[] = {
      {"dense", false, false, 2, 2, big},
      {"dense, a long text", false, false, 2, 2, longText},
      {"short row widened", true, false, 3, 1, "wide"},
      {"short row widened, a text the arena grows for", true, false, 3, 1, big},
      {"replacing the last stored text", false, true, 1, 1, big},
      {"replacing the last stored text, short rows", true, true, 1, 1, longText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellStore s = MakeStore(c.shortRows, 3, {{"a"}, {"b", "c"}});
    ASSERT_TRUE(s.SetCell(1, 1, "live"));
    int failures = 0;
    for (int64_t successes = 0;; ++successes) {
      const Grid before = CellsOf(s);
      ByteBuffer::FailAllocationForTesting(successes);
      const bool stored =
          c.replace ? s.ReplaceCell(c.col, c.row, c.text) : s.SetCell(c.col, c.row, c.text);
      ByteBuffer::FailAllocationForTesting(-1);
      if (stored) break;
      ++failures;
      EXPECT_EQ(CellsOf(s), before);
      ASSERT_LT(successes, 5);
    }
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(s.Cell(c.col, c.row) == c.text);
    EXPECT_TRUE(s.IsConsistent(nullptr));
  }
}

#ifndef NDEBUG
// A cell outside the store stops a Debug or sanitizer build at once, wherever it is asked for.
TEST(CellStoreDeathTest, CellsOutsideTheStoreStopDebugBuilds) {
  CellStore store;
  ASSERT_TRUE(store.Reset(2, 3));
  EXPECT_DEATH((void)store.Cell(1, 4), "");
  EXPECT_DEATH((void)store.Cell(3, 1), "");
  EXPECT_DEATH((void)store.Handle(0, 1), "");
  EXPECT_DEATH(store.SetHandle(1, 0, 0), "");
  EXPECT_DEATH((void)store.StoredRow(4), "");
}
#endif

}  // namespace
}  // namespace table
