/*
 * Changes the edit mode and the on/off settings in the state and works out from them what the
 * window shows. Nothing here touches a widget, so a change becomes visible only once the caller
 * asks MenuChecks and FixedEditorShown again.
 */
#include "zellom/commands/settings_commands.h"

#include "zellom/commands/commands.h"

namespace zellom {

void SetEditMode(ZellomState& state, int32_t mode) { state.settings.EditMode = mode; }

void ToggleEnterDown(ZellomState& state) {
  state.settings.EnterDown = table::ToggledFlag(state.settings.EnterDown);
}

void ToggleUseColors(ZellomState& state) {
  state.settings.UseColors = table::ToggledFlag(state.settings.UseColors);
}

void ToggleMonitorFile(ZellomState& state) {
  state.settings.MonitorFile = table::ToggledFlag(state.settings.MonitorFile);
}

void ToggleFixedAlwaysVisible(ZellomState& state) {
  state.settings.FixedAlwaysVisible = table::ToggledFlag(state.settings.FixedAlwaysVisible);
}

void ToggleFixedAbove(ZellomState& state) {
  state.settings.FixedAbove = table::ToggledFlag(state.settings.FixedAbove);
}

bool FixedEditorShown(const table::ProgramSettings& settings) {
  return settings.FixedAlwaysVisible != 0 || settings.EditMode == 1;
}

std::vector<MenuCheck> MenuChecks(const table::ProgramSettings& settings) {
  std::vector<MenuCheck> checks;
  // Relies on the edit-mode command ids being consecutive and in mode order: with EditMode 1 only
  // kCmdEditInPlace + 1 is checked, and a mode beyond kCmdEditDialog checks none.
  for (int command = kCmdEditInPlace; command <= kCmdEditDialog; ++command) {
    checks.push_back({command, command == kCmdEditInPlace + settings.EditMode});
  }
  // The flags are integers, so a nonzero value counts as on.
  checks.push_back({kCmdMonitorFile, settings.MonitorFile != 0});
  checks.push_back({kCmdEnableColors, settings.UseColors != 0});
  checks.push_back({kCmdEnterDown, settings.EnterDown != 0});
  checks.push_back({kCmdFixedAlwaysVisible, settings.FixedAlwaysVisible != 0});
  checks.push_back({kCmdFixedAbove, settings.FixedAbove != 0});
  return checks;
}

}  // namespace zellom
