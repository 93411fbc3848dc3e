#include "grid/rules/replace_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "core/shown_rows.h"
#include "core/table.h"
#include "test_support.h"

namespace table {
namespace {

// The cells the journal hears of.
class CellsHeard : public TableChangeSink {
 public:
  void CellChanged(const Table&, int32_t col, int32_t row) override { cells.insert({col, row}); }
  // Display rows and columns from 1, as the journal hears them; the cells it reads then.
  void BlockChanged(const Table& t, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                    int32_t lastRow) override {
    for (int32_t r = firstRow; r <= lastRow; ++r) {
      for (int32_t c = firstCol; c <= lastCol; ++c) {
        if (!cells.insert({c, t.DX[static_cast<size_t>(r)]}).second) ++others;
      }
    }
  }
  void RowOrderInEffect(const Table&) override { ++others; }
  void ShapeChanged(const ShapeChange&, std::string_view) override { ++others; }
  void TitleChanged(const Table&, int32_t) override { ++others; }
  void RowsReordered(std::span<const int32_t>) override { ++others; }
  void ReencodedToUtf8() override { ++others; }
  void SortChanged(std::string_view) override { ++others; }
  void CodePageChanged(const Table&) override { ++others; }

  std::set<std::pair<int32_t, int32_t>> cells;
  int others = 0;
};

ReplaceApplied Replace(Table& t, std::string_view text, FindOptions o, std::string_view with,
                       const FindScope& scope = {}) {
  const FindPattern pattern(text, t.CodePage, o);
  const auto prepared = CellMatcher::PreparedReplacement(pattern, with);
  EXPECT_TRUE(prepared.has_value());
  ReplacePlan plan = PlanReplaceAll(t, pattern, prepared.value_or(""), scope);
  EXPECT_FALSE(plan.stopped || plan.outOfMemory || !plan.error.empty());
  return ApplyReplacePlan(t, plan);
}

// A regular expression with groups over a sorted table, in a selection of display blocks, in
// both code pages: the cells that change are told to the journal by their storage place, and
// every other cell keeps its handle.
TEST(ReplaceAll, GroupsInASelectionOfASortedTableTouchOnlyTheChangedCells) {
  // The same cells in both code pages: a Windows-1252 title makes the second file Windows-1252.
  for (const std::string e : {"\xC3\xA9", "\xE9"}) {
    Table t =
        testing::LoadBytes("n" + e + ",v\r\nb" + e + "-1,x\r\nad-2,ad-3\r\nc" + e + "-4,same\r\n");
    SCOPED_TRACE(CodePageName(t.CodePage));
    t.DX = {0, 2, 3, 1};  // ad, cé, bé
    CellsHeard heard;
    t.Changes = &heard;
    std::vector<CellHandle> before;
    for (int32_t r = 1; r <= 3; ++r) {
      for (int32_t c = 1; c <= 2; ++c) before.push_back(t.D.Handle(c, r));
    }
    // Display rows 0 ... 1 of column 0, and the "same" cell.
    const FindScope scope{true, {{0, 1, 0, 0}, {1, 1, 1, 1}}};
    const ReplaceApplied applied = Replace(t, "(\\w+)-(\\d)|same", {.regex = true}, "$2:$1", scope);
    EXPECT_EQ(applied.changed, 3);
    EXPECT_EQ(ToUtf8(t.D.Cell(1, 2), t.CodePage), "2:ad");
    EXPECT_EQ(ToUtf8(t.D.Cell(1, 3), t.CodePage), "4:c\xC3\xA9");
    EXPECT_EQ(ToUtf8(t.D.Cell(2, 3), t.CodePage), ":");  // groups that took no part are empty
    EXPECT_EQ(t.D.Cell(2, 2), "ad-3");                   // outside the selection
    EXPECT_EQ(heard.cells, (std::set<std::pair<int32_t, int32_t>>{{1, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(heard.others, 0);
    EXPECT_EQ(t.Dirty, 1);
    for (int32_t r = 1; r <= 3; ++r) {
      for (int32_t c = 1; c <= 2; ++c) {
        if (!heard.cells.contains({c, r})) {
          EXPECT_EQ(t.D.Handle(c, r), before[static_cast<size_t>((r - 1) * 2 + c - 1)]);
        }
      }
    }
  }
}

// Many changed cells are told as blocks of neighbouring display rows, each holding changed cells
// only, however the rows are sorted.
TEST(ReplaceAll, ManyChangesReachTheJournalAsBlocksOfChangedCellsOnly) {
  std::string bytes = "a,b\r\n";
  for (int r = 0; r < 9000; ++r) bytes += (r % 3 == 0 ? "x," : "y,") + std::to_string(r) + "\r\n";
  Table t = testing::LoadBytes(bytes);
  std::reverse(t.DX.begin() + 1, t.DX.end());
  std::swap(t.DX[10], t.DX[4000]);
  CellsHeard heard;
  t.Changes = &heard;
  EXPECT_EQ(Replace(t, "x", {}, "z").changed, 3000);
  EXPECT_EQ(Replace(t, "^\\d*[05]$", {.regex = true}, "").changed, 1800);
  std::set<std::pair<int32_t, int32_t>> changed;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    if (t.D.Cell(1, r) == "z") changed.insert({1, r});
    if (t.D.Cell(2, r).empty()) changed.insert({2, r});
  }
  EXPECT_EQ(heard.cells, changed);
  EXPECT_EQ(heard.others, 0);
}

TEST(ReplaceAll, TextsWholeWordsAndCellsThatStayTheSame) {
  Table t = testing::LoadBytes("a\r\nCat cat concat\r\ndog\r\nCAT\r\n");
  EXPECT_EQ(Replace(t, "cat", {.wholeWords = true}, "$1").changed, 2);
  EXPECT_EQ(t.D.Cell(1, 1), "$1 $1 concat");
  EXPECT_EQ(t.D.Cell(1, 3), "$1");
  t.Dirty = 0;
  const CellHandle dog = t.D.Handle(1, 2);
  EXPECT_EQ(Replace(t, "dog", {}, "dog").changed, 0);
  EXPECT_EQ(t.D.Handle(1, 2), dog);
  EXPECT_EQ(t.Dirty, 0);
}

// Under a row filter Replace All changes the rows shown only: a hidden row keeps its handles
// and its record, so that it is saved as it was read.
TEST(ReplaceAll, TheRowsAFilterHidesKeepTheirCells) {
  Table t = testing::LoadBytes("a,b\r\ncat,1\r\ncat,2\r\ncat,3\r\ncat,4\r\n");
  ASSERT_TRUE(ShowOnlyRows(t, {0, 0, 1, 0, 1}));
  const CellHandle hidden = t.D.Handle(1, 1);
  EXPECT_EQ(Replace(t, "cat", {}, "dog").changed, 2);
  EXPECT_EQ(t.D.Handle(1, 1), hidden);
  EXPECT_EQ(FormatTable(t, t.Delimiter), "a,b\r\ncat,1\r\ndog,2\r\ncat,3\r\ndog,4\r\n");
}

// Empty cells, those past the end of a short record too, match a pattern that matches the
// empty text.
TEST(ReplaceAll, APatternForTheEmptyTextFillsEmptyCells) {
  for (const bool shortRows : {false, true}) {
    SCOPED_TRACE(shortRows ? "short rows" : "dense");
    Table t = testing::MakeTable({"a", "b", "c"}, {{"1", "", ""}, {"", "2", ""}}, shortRows);
    EXPECT_EQ(Replace(t, "^$", {.regex = true}, "-").changed, 4);
    EXPECT_EQ(testing::CellsOf(t), (testing::Rows{{"1", "-", "-"}, {"-", "2", "-"}}));
  }
}

// ESC, a replacement that names a group the pattern lacks: the plan is not stored, and nothing
// changes.
TEST(ReplaceAll, AStoppedOrFailedPlanChangesNothing) {
  Table t = testing::LoadBytes("a\r\nx1\r\nx2\r\n");
  const FindPattern pattern("x(\\d)", t.CodePage, {.regex = true});
  std::atomic<bool> stop{true};
  EXPECT_TRUE(PlanReplaceAll(t, pattern, "y", {}, {&stop, nullptr}).stopped);
  const ReplacePlan failed = PlanReplaceAll(t, pattern, "$2", {});
  EXPECT_FALSE(failed.error.empty());
  EXPECT_EQ(failed.Cells(), 0);
  // A pattern that gives up on one cell plans nothing that could be stored.
  Table long_ = testing::LoadBytes("a\r\nac\r\n" + std::string(40, 'a') + "!c\r\nac\r\n");
  const FindPattern complex("(a|aa)+c", long_.CodePage, {.regex = true});
  const ReplacePlan gaveUp = PlanReplaceAll(long_, complex, "y", {});
  EXPECT_TRUE(gaveUp.gaveUp);
  EXPECT_EQ(gaveUp.Cells(), 0);
  EXPECT_EQ(t.D.Cell(1, 1), "x1");
  EXPECT_EQ(t.Dirty, 0);
}

TEST(ReplaceAll, CountTextsGroupDigits) {
  EXPECT_EQ(MatchCountText(1204), "1,204 cells match");
  EXPECT_EQ(MatchCountText(1), "1 cell matches");
  EXPECT_EQ(MatchCountText(0), "0 cells match");
  EXPECT_EQ(ChangedCountText(10000000), "10,000,000 cells changed");
  EXPECT_EQ(ChangedCountText(1), "1 cell changed");
}

}  // namespace
}  // namespace table
