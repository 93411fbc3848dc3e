/*
 * Fills the dialog's options from the grid's look and the caller's arguments, runs EditRecord,
 * then returns activation, focus and a fresh paint to the grid.
 */
#include "grid/widgets/grid_record_dialog.h"

namespace table {

RecordEditOutcome EditRecordFromGrid(QWidget* window, GridView& grid, Table& t,
                                     ProgramSettings& settings, UiServices& ui, Variant variant,
                                     const std::string& programFolder,
                                     std::function<void(const std::string&)> showStatus) {
  RecordDialogOptions options;
  options.variant = variant;
  options.gridFont = grid.font();
  options.gridRowHeight = grid.RowHeight();
  options.programFolder = programFolder;
  options.showStatus = std::move(showStatus);
  const RecordEditOutcome outcome = EditRecord(window, t, settings, ui, options);
  // Without an opened dialog there is no focus to give back and nothing to repaint.
  if (!outcome.opened) return outcome;
  window->activateWindow();
  grid.setFocus();
  grid.RedrawAll();
  return outcome;
}

}  // namespace table
