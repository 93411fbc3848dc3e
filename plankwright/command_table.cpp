/*
 * Ties each command number to the code that carries it out and to the parts of the window to
 * refresh afterwards. Commands that need only the program's state and the sort header use the
 * first function; those that need the window, for its dialogs, focus or messages, use the second.
 * Record, row and column commands change the state through free functions and hand the result to
 * FollowRecordChange, so that the window catches up in one place.
 */
#include "command_table.h"

#include "commands.h"
#include "grid/text_box_actions.h"
#include "main_window.h"
#include "record_commands.h"

namespace plankwright {

// Defined as a member so that the window's entries reach its private actions.
std::span<const CommandEntry> MainWindow::Commands() {
  using W = MainWindow;
  using S = PlankwrightState&;
  using H = table::SortHeader&;
  // A constexpr constant can be passed by value inside the lambdas below without being captured.
  constexpr table::Variant kVariant = table::Variant::Plankwright;
  // One function serves all ten recent-file entries: it receives the command number, and
  // OpenRecent tells the files apart by it.
  const auto recent = [](W& w, int command) { w.OpenRecent(command); };
  // Each entry gives the number, the state function, the window function and the refresh flags,
  // and what is left out at the end stays empty. Redraw has neither function: its refresh flag is
  // its whole effect. The case-sensitivity entry refreshes only the menus, so the rows keep their
  // order until the next sort.
  static const CommandEntry kCommands[] = {
      // ENTER counts only while the grid has the focus.
      {kCmdOk, nullptr,
       [](W& w, int) {
         // Goes through Dispatch rather than opening the dialog directly, so that ENTER takes the
         // same way as the edit command itself.
         if (w.grid_->hasFocus()) w.Dispatch(kCmdEditRecord);
       }},

      // The document.
      {kCmdNew, nullptr, [](W& w, int) { w.NewCommand(); }},
      {kCmdOpen, nullptr, [](W& w, int) { w.OpenCommand(); }},
      {kCmdSave, nullptr, [](W& w, int) { w.SaveCommand(); }},
      {kCmdSaveAs, nullptr, [](W& w, int) { w.SaveAsCommand(); }},
      {kCmdReload, nullptr, [](W& w, int) { w.ReloadCommand(); }},
      // Closes as the close box does, with its question while there are edits.
      {kCmdExit, nullptr, [](W& w, int) { w.close(); }},
      {kCmdClearRecent, nullptr, [](W& w, int) { w.ClearRecent(); }},
      {kCmdRecentFirst + 0, nullptr, recent},
      {kCmdRecentFirst + 1, nullptr, recent},
      {kCmdRecentFirst + 2, nullptr, recent},
      {kCmdRecentFirst + 3, nullptr, recent},
      {kCmdRecentFirst + 4, nullptr, recent},
      {kCmdRecentFirst + 5, nullptr, recent},
      {kCmdRecentFirst + 6, nullptr, recent},
      {kCmdRecentFirst + 7, nullptr, recent},
      {kCmdRecentFirst + 8, nullptr, recent},
      {kCmdRecentFirst + 9, nullptr, recent},

      // Order and view.
      {kCmdSortOriginalData, [](S s, H h) { table::SortOriginalData(s.table, s.sort, h); }, nullptr,
       kRefreshStatus | kRefreshGrid},
      {kCmdUnSort,
       [](S s, H h) {
         // The spec must be saved before UnSort empties it, or ReSort would have no columns to
         // sort by. The restore-order entry below calls UnSort alone and so leaves an earlier
         // saved spec as it was.
         table::SaveSortSpec(s.sort);
         table::UnSort(s.table, s.sort, h);
       },
       nullptr, kRefreshStatus | kRefreshGrid},
      {kCmdRestoreOrder, [](S s, H h) { table::UnSort(s.table, s.sort, h); }, nullptr,
       kRefreshStatus | kRefreshGrid},
      {kCmdReSort, nullptr,
       [](W& w, int) {
         // This is a window function because the sort's report has to reach the user; the grid
         // itself serves as the header whose arrows are set.
         w.ShowInvalidDates(table::ReSort(w.state_.table, w.state_.sort, kVariant, *w.grid_));
       },
       kRefreshStatus | kRefreshGrid},
      {kCmdCaseSensitive,
       [](S s, H) { s.sort.CaseSensitive = table::ToggledFlag(s.sort.CaseSensitive); }, nullptr,
       kRefreshMenus},
      {kCmdTrueImageSize,
       [](S s, H) { s.settings.TrueImageSize = table::ToggledFlag(s.settings.TrueImageSize); },
       nullptr, kRefreshMenus},
      {kCmdSetColumnWidths, nullptr,
       [](W& w, int) {
         w.FitColumnWidths();
         w.ApplyColumnWidths();
       }},
      {kCmdFont, nullptr, [](W& w, int) { w.ChooseFont(); }},
      {kCmdRedraw, nullptr, nullptr, kRefreshGrid},
      {kCmdAbout, nullptr, [](W& w, int) { w.DisplayLocalHelp(); }},

      // Records, rows and columns.
      {kCmdInsertRow, nullptr, [](W& w, int) { w.FollowRecordChange(InsertRecordRow(w.state_)); }},
      {kCmdDeleteRow, nullptr, [](W& w, int) { w.FollowRecordChange(DeleteRecordRow(w.state_)); }},
      {kCmdMoveRowUp, nullptr,
       [](W& w, int) { w.FollowRecordChange(MoveRecordRow(w.state_, false)); }},
      {kCmdMoveRowDown, nullptr,
       [](W& w, int) { w.FollowRecordChange(MoveRecordRow(w.state_, true)); }},
      {kCmdInsertColumn, nullptr,
       [](W& w, int) { w.FollowRecordChange(InsertRecordColumn(w.state_)); }},
      {kCmdDeleteColumn, nullptr,
       [](W& w, int) { w.FollowRecordChange(DeleteRecordColumn(w.state_)); }},
      {kCmdSetHeaderText, nullptr, [](W& w, int) { w.SetHeaderText(); }},
      {kCmdGoToRow, nullptr, [](W& w, int) { w.GoToRow(); }},
      {kCmdUnmarkRow, nullptr, [](W& w, int) { w.UnmarkRow(); }},

      // The value box's clipboard commands.
      {kCmdEditorCut, nullptr,
       [](W&, int) { table::RunOnFocusedTextBox(table::TextBoxAction::Cut); }},
      {kCmdEditorCopy, nullptr,
       [](W&, int) { table::RunOnFocusedTextBox(table::TextBoxAction::Copy); }},
      {kCmdEditorPaste, nullptr,
       [](W&, int) { table::RunOnFocusedTextBox(table::TextBoxAction::Paste); }},
      {kCmdEditorDelete, nullptr,
       [](W&, int) { table::RunOnFocusedTextBox(table::TextBoxAction::Delete); }},

      {kCmdEditRecord, nullptr, [](W& w, int) { w.OpenEditRecordDialog(); }},
      // The dialog's case box may have changed the flag "&Case Sensitive Sort" shows.
      {kCmdFind, nullptr, [](W& w, int) { w.ShowFindDialog(); }, kRefreshMenus},

      // Select Image runs in the record dialog, from its own menu.
      {kCmdSelectImage},
  };
  // The span only points at the array, which is static and so outlives the call; each call returns
  // the same entries.
  return kCommands;
}

}  // namespace plankwright
