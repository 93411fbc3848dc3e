#pragma once

// The commands that change a setting the window shows: the edit mode and the toggles of the
// Settings menu, and the check marks that show them.

#include <cstdint>
#include <vector>

#include "zellom/commands/zellom_state.h"

namespace zellom {

// 0 edits in place, 1 in the fixed editor, 2 in the Edit Record dialog.
void SetEditMode(ZellomState& state, int32_t mode);

void ToggleEnterDown(ZellomState& state);
void ToggleUseColors(ZellomState& state);
void ToggleMonitorFile(ZellomState& state);
void ToggleFixedAlwaysVisible(ZellomState& state);
void ToggleFixedAbove(ZellomState& state);

// The fixed editor shows while it is set always visible or is the edit location.
bool FixedEditorShown(const table::ProgramSettings& settings);

struct MenuCheck {
  int command;
  bool checked;
  bool operator==(const MenuCheck&) const = default;
};

// The check state of every checkable button and menu item: the edit-mode buttons and the
// Settings menu's toggles.
std::vector<MenuCheck> MenuChecks(const table::ProgramSettings& settings);

}  // namespace zellom
