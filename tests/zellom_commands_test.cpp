// Zellom's commands that need no widget, run on a state built directly.

#include <gtest/gtest.h>

#include "core/shown_rows.h"
#include "test_support.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/filter_commands.h"
#include "zellom/commands/row_column_commands.h"
#include "zellom/commands/settings_commands.h"
#include "zellom/commands/sort_commands.h"
#include "zellom/rules/block_text.h"
#include "zellom/rules/cell_content.h"
#include "zellom/rules/print_layout.h"

namespace zellom {
namespace {

using Flag = int32_t table::ProgramSettings::*;

// Both tests below walk this list, one to see that a toggle leaves the other flags alone and one
// to start from all zeros, so a new on/off setting has to be added here to be covered by them.
const Flag kToggles[] = {&table::ProgramSettings::EnterDown, &table::ProgramSettings::UseColors,
                         &table::ProgramSettings::MonitorFile,
                         &table::ProgramSettings::FixedAlwaysVisible,
                         &table::ProgramSettings::FixedAbove};

TEST(SettingsCommands, EachToggleFlipsItsOwnFlagOnly) {
  struct Case {
    const char* name;
    void (*toggle)(ZellomState&);
    Flag flag;
  };
  const Case cases[] = {
      {"enter down", ToggleEnterDown, &table::ProgramSettings::EnterDown},
      {"use colors", ToggleUseColors, &table::ProgramSettings::UseColors},
      {"monitor file", ToggleMonitorFile, &table::ProgramSettings::MonitorFile},
      {"fixed always visible", ToggleFixedAlwaysVisible,
       &table::ProgramSettings::FixedAlwaysVisible},
      {"fixed above", ToggleFixedAbove, &table::ProgramSettings::FixedAbove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZellomState state;
    // A stored value other than 0 or 1 still counts as set.
    state.settings.*c.flag = 7;
    // Taken after the 7 is stored and before the first toggle, so the loop below can compare the
    // other flags with what they held before either call. The flag under test goes 7, 0, 1.
    const table::ProgramSettings before = state.settings;
    c.toggle(state);
    EXPECT_EQ(state.settings.*c.flag, 0);
    c.toggle(state);
    EXPECT_EQ(state.settings.*c.flag, 1);
    for (Flag other : kToggles) {
      if (other != c.flag) {
        EXPECT_EQ(state.settings.*other, before.*other);
      }
    }
    // EditMode is not one of kToggles, so the loop does not reach it and it needs its own check.
    EXPECT_EQ(state.settings.EditMode, before.EditMode);
  }
}

TEST(SettingsCommands, ChecksAndTheFixedEditorFollowTheSettings) {
  ZellomState state;
  state.settings.FixedAlwaysVisible = 0;
  for (Flag flag : kToggles) state.settings.*flag = 0;
  // Edit mode 1 shows the fixed editor by itself, even though FixedAlwaysVisible is 0.
  SetEditMode(state, 1);
  EXPECT_TRUE(FixedEditorShown(state.settings));
  ToggleMonitorFile(state);
  ToggleFixedAbove(state);
  // The whole vector is compared, so the order of the entries counts too. The three edit modes
  // share one setting, so exactly one of them is checked.
  EXPECT_EQ(MenuChecks(state.settings), (std::vector<MenuCheck>{{kCmdEditInPlace, false},
                                                                {kCmdEditFixed, true},
                                                                {kCmdEditDialog, false},
                                                                {kCmdMonitorFile, true},
                                                                {kCmdEnableColors, false},
                                                                {kCmdEnterDown, false},
                                                                {kCmdFixedAlwaysVisible, false},
                                                                {kCmdFixedAbove, true}}));
  // With mode 0 the fixed editor depends on FixedAlwaysVisible alone: hidden while it is 0, shown
  // once it is toggled to 1.
  SetEditMode(state, 0);
  EXPECT_FALSE(FixedEditorShown(state.settings));
  ToggleFixedAlwaysVisible(state);
  EXPECT_TRUE(FixedEditorShown(state.settings));
}

// Stands in for the window's header and records the sort images. Setting one appends and only a
// clear empties the list, so an image left behind by a command stays visible to the test.
class FakeHeader : public table::SortHeader {
 public:
  void ClearHeaderSortImages() override { images.clear(); }
  void SetHeaderSortImage(int32_t column, table::SortDirection direction) override {
    images.push_back({column, direction});
  }
  table::SortSpec images;
};

TEST(SortCommands, HeaderClickThenUnSortOrKeepTheOrder) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep" : "unsort");
    ZellomState state;
    state.table =
        table::testing::MakeTable({"name", "n"}, {{"Cid", "3"}, {"Ann", "1"}, {"Bob", "2"}});
    // The state is built by hand, so the column types the sort works with are filled in here,
    // before the first click.
    state.sort.Types = table::ClassifyColumns(state.table, table::Variant::Zellom);
    FakeHeader header;
    // The window counts columns from 0; the second column is sorted.
    SortByHeaderClick(state, 1, false, header);
    // Column 1 of the window is column 2 in the Spec, which counts from 1. This check pins the
    // column, because names and numbers put these three rows in the same order.
    EXPECT_EQ(state.sort.Spec, (table::SortSpec{{2, table::SortDirection::Ascending}}));
    EXPECT_EQ(table::testing::CellsOf(state.table),
              (table::testing::Rows{{"Ann", "1"}, {"Bob", "2"}, {"Cid", "3"}}));
    EXPECT_FALSE(header.images.empty());
    if (keep) {
      KeepSortedOrder(state, header);
      // D.Cell takes the column first, then the stored row, both from 1. Keeping the order makes
      // Ann the first stored row, which is a change to the table, so Dirty becomes 1; undoing the
      // sort leaves it 0.
      EXPECT_EQ(state.table.D.Cell(1, 1), "Ann");
      EXPECT_EQ(state.table.Dirty, 1);
    } else {
      UnSortRows(state, header);
      EXPECT_EQ(table::testing::CellsOf(state.table)[0][0], "Cid");
      EXPECT_EQ(state.table.Dirty, 0);
    }
    EXPECT_TRUE(state.sort.Spec.empty());
    EXPECT_TRUE(header.images.empty());
  }
}

// Under a filter every command reaches the rows shown alone: rows 2 and 4 of five here.
TEST(FilterCommands, TheRowsShownAreTheRowsTheCommandsReach) {
  ZellomState state;
  state.table = table::testing::LoadBytes("a,b\r\nx1,p\r\ny2,q\r\nx3,r\r\ny4,s\r\nx5,t\r\n");
  table::Table& t = state.table;
  // A block is left, top, right, bottom, counted from 0: here columns 0 to 1 and rows 1 to 3. The
  // last entry is the one the checks read.
  state.selection.Blocks = {{}, {0, 1, 1, 3}};
  state.filter.text = "zz";
  // No cell holds "zz", so the filter beeps and leaves the selected block as it was.
  EXPECT_TRUE(FilterRows(state).beep);
  EXPECT_EQ(state.selection.Blocks.back(), (BlockRect{0, 1, 1, 3}));
  state.filter.text = "y";
  t.CurrentCol = 1;
  const table::CommandResult shown = FilterRows(state);
  EXPECT_EQ(shown.status, "  2 of 5 rows");
  // The old block reached row 3, which no longer exists among two shown rows. The selection
  // shrinks to one cell, in the current column 1 of the first shown row.
  EXPECT_EQ(state.selection.Blocks, (std::vector<BlockRect>{{}, {1, 0, 1, 0}}));

  // Column 1, row 9, counted from 1: the row is held to the last one shown, index 1, and the
  // column becomes index 0, which the next selection starts from.
  ASSERT_TRUE(GoToCell(state, "1,9"));
  EXPECT_EQ(t.CurrentRow, 1);
  SelectBlockColumns(state);
  EXPECT_EQ(state.selection.Blocks.back(), (BlockRect{0, 0, 0, 1}));
  EXPECT_EQ(ClipBlock({0, 0, 1, 4}, t), (BlockRect{0, 0, 1, 1}));
  const PrintLayout printed = LayOutSelectedCells(t, state.selection, {});
  // The rows may be spread over several runs, so their counts are added up before comparing.
  int32_t printedRows = 0;
  for (const PrintRun& run : printed.runs) printedRows += run.rowCount;
  EXPECT_EQ(printedRows, 2);

  // A fill down and a paste of three rows stop at the last row shown.
  state.selection.Blocks = {{}, {0, 0, 0, 4}};
  EXPECT_EQ(FillCellsThrough(nullptr, t, state.selection, FillKind::RowDown), FormatOutcome::Done);
  // Stored row 4 is the second row shown, so the fill went from y2 to y4 and passed over the
  // hidden x3 between them.
  EXPECT_EQ(t.D.Cell(1, 4), "y2");
  // The paste starts at shown row 0, column 1. The values 2 and 4 fall beyond the last column and
  // the line with 5 and 6 beyond the last shown row, leaving 1 and 3. The tabs split the cells
  // although "|" is the separator passed in.
  const PasteExtent pasted = PasteText(t, 0, 1, "1\t2\r\n3\t4\r\n5\t6\r\n", "|");
  EXPECT_EQ(pasted.rows, 2);
  EXPECT_EQ(pasted.cols, 1);
  // The shown rows come first here and the hidden ones after them, so this also proves that x1, x3
  // and x5 kept their texts.
  EXPECT_EQ(
      table::testing::CellsOf(t),
      (table::testing::Rows{{"y2", "1"}, {"y2", "3"}, {"x1", "p"}, {"x3", "r"}, {"x5", "t"}}));
}

}  // namespace
}  // namespace zellom
