// Zellom's commands that need no widget, run on a state built directly.

#include <gtest/gtest.h>

#include "test_support.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/settings_commands.h"
#include "zellom/commands/sort_commands.h"

namespace zellom {
namespace {

using Flag = int32_t table::ProgramSettings::*;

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
    EXPECT_EQ(state.settings.EditMode, before.EditMode);
  }
}

TEST(SettingsCommands, ChecksAndTheFixedEditorFollowTheSettings) {
  ZellomState state;
  state.settings.FixedAlwaysVisible = 0;
  for (Flag flag : kToggles) state.settings.*flag = 0;
  SetEditMode(state, 1);
  EXPECT_TRUE(FixedEditorShown(state.settings));
  ToggleMonitorFile(state);
  ToggleFixedAbove(state);
  EXPECT_EQ(MenuChecks(state.settings), (std::vector<MenuCheck>{{kCmdEditInPlace, false},
                                                                {kCmdEditFixed, true},
                                                                {kCmdEditDialog, false},
                                                                {kCmdMonitorFile, true},
                                                                {kCmdEnableColors, false},
                                                                {kCmdEnterDown, false},
                                                                {kCmdFixedAlwaysVisible, false},
                                                                {kCmdFixedAbove, true}}));
  SetEditMode(state, 0);
  EXPECT_FALSE(FixedEditorShown(state.settings));
  ToggleFixedAlwaysVisible(state);
  EXPECT_TRUE(FixedEditorShown(state.settings));
}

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
    state.sort.Types = table::ClassifyColumns(state.table, table::Variant::Zellom);
    FakeHeader header;
    // The window counts columns from 0; the second column is sorted.
    SortByHeaderClick(state, 1, false, header);
    EXPECT_EQ(state.sort.Spec, (table::SortSpec{{2, table::SortDirection::Ascending}}));
    EXPECT_EQ(table::testing::CellsOf(state.table),
              (table::testing::Rows{{"Ann", "1"}, {"Bob", "2"}, {"Cid", "3"}}));
    EXPECT_FALSE(header.images.empty());
    if (keep) {
      KeepSortedOrder(state, header);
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

}  // namespace
}  // namespace zellom
