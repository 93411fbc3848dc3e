#include "core/cell_store.h"

#include <gtest/gtest.h>

namespace table {
namespace {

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
