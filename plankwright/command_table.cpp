/*
 * Holds the one list that ties each command identifier of the window to its action and to what
 * must be refreshed afterwards. MainWindow::Dispatch looks an identifier up here and runs the
 * entry through the command runner: onState when it is set, with the document state, grid and UI
 * services, otherwise onWindow with the window itself. The action returns a CommandResult, which
 * carries what the user has to be told, and the refresh bits go to
 * MainWindow::RefreshAfterCommand. An action therefore changes state and leaves redrawing to its
 * entry's bits.
 */
#include "command_table.h"

#include "commands.h"
#include "grid/command_lookup.h"
#include "grid/text_box_actions.h"
#include "main_window.h"
#include "record_commands.h"

namespace plankwright {
namespace {

using C = const CommandContext&;
using R = CommandResult;
// Has to be the same variant that MainWindow::HeaderClickSort passes, so that sorting again and
// sorting by a header click go by the same program's rules.
constexpr table::Variant kVariant = table::Variant::Plankwright;

}  // namespace

// Null when there is no such identifier; Dispatch then returns without starting a command.
const CommandEntry* FindCommand(std::span<const CommandEntry> commands, int command) {
  return table::FindCommandEntry(commands, command);
}

// For callers that have only the identifier. Dispatch already holds the entry and asks its
// Available() directly.
bool CommandAvailable(std::span<const CommandEntry> commands, int command) {
  return table::CommandEntryAvailable(commands, command);
}

// Defined as a member so that the window's entries reach its private actions.
std::span<const CommandEntry> MainWindow::Commands() {
  using W = MainWindow;
  // For entries that change the row order or the marked row. RefreshAfterCommand tests the bits
  // one by one, so these two give RedrawAll first and RefreshCellStatus after it, whatever order
  // they are written in here.
  constexpr uint32_t kOrder = kRefreshStatus | kRefreshGrid;
  // In the short entries the comma operator runs the action and then returns an empty result, R().
  // An onWindow action is given the window but not the identifier, so each recent-file entry
  // carries its index as a template argument: kCmdRecentFirst + 3 runs OpenRecentEntry<3>.
  static const CommandEntry kCommands[] = {
      // ENTER counts only while the grid has the focus.
      {.command = kCmdOk,
       .onWindow = [](W& w) { return w.grid_->hasFocus() ? w.OpenEditRecordDialog() : R(); }},

      // The document.
      {.command = kCmdNew, .onWindow = [](W& w) { return w.NewCommand(), R(); }},
      {.command = kCmdOpen, .onWindow = [](W& w) { return w.OpenCommand(), R(); }},
      {.command = kCmdSave, .onWindow = [](W& w) { return w.SaveCommand(), R(); }},
      {.command = kCmdSaveAs, .onWindow = [](W& w) { return w.SaveAsCommand(), R(); }},
      {.command = kCmdReload, .onWindow = [](W& w) { return w.ReloadCommand(), R(); }},
      // Closes as the close box does, with its question while there are edits.
      {.command = kCmdExit, .onWindow = [](W& w) { return w.close(), R(); }},
      {.command = kCmdClearRecent, .onWindow = [](W& w) { return w.ClearRecent(), R(); }},
      {.command = kCmdRecentFirst + 0, .onWindow = OpenRecentEntry<0>},
      {.command = kCmdRecentFirst + 1, .onWindow = OpenRecentEntry<1>},
      {.command = kCmdRecentFirst + 2, .onWindow = OpenRecentEntry<2>},
      {.command = kCmdRecentFirst + 3, .onWindow = OpenRecentEntry<3>},
      {.command = kCmdRecentFirst + 4, .onWindow = OpenRecentEntry<4>},
      {.command = kCmdRecentFirst + 5, .onWindow = OpenRecentEntry<5>},
      {.command = kCmdRecentFirst + 6, .onWindow = OpenRecentEntry<6>},
      {.command = kCmdRecentFirst + 7, .onWindow = OpenRecentEntry<7>},
      {.command = kCmdRecentFirst + 8, .onWindow = OpenRecentEntry<8>},
      {.command = kCmdRecentFirst + 9, .onWindow = OpenRecentEntry<9>},

      // Order and view.
      {.command = kCmdSortOriginalData,
       .onState = [](C c) { return SortOriginalData(c.state.table, c.state.sort, c.header), R(); },
       .refresh = kOrder},
      {.command = kCmdUnSort,
       .onState =
           [](C c) {
             // Saved before UnSort is handed the same sort state, so that the spec is taken as it
             // stood. kCmdRestoreOrder makes the same UnSort call without saving first.
             table::SaveSortSpec(c.state.sort);
             table::UnSort(c.state.table, c.state.sort, c.header);
             return R();
           },
       .refresh = kOrder},
      {.command = kCmdRestoreOrder,
       .onState = [](C c) { return table::UnSort(c.state.table, c.state.sort, c.header), R(); },
       .refresh = kOrder},
      {.command = kCmdReSort,
       .onState =
           [](C c) {
             R sorted;
             // The outcome must travel in the result: WindowCommandHost::ApplyResult reads it to
             // report a sort that ran out of memory or met invalid dates. With a plain R() the
             // user would hear of neither.
             sorted.sort = table::ReSort(c.state.table, c.state.sort, kVariant, c.header);
             return sorted;
           },
       .refresh = kOrder},
      {.command = kCmdCaseSensitive,
       .onState =
           [](C c) {
             // Only the flag and the menus change here. The rows keep their present order, as this
             // entry neither sorts nor redraws the grid.
             c.state.sort.CaseSensitive = table::ToggledFlag(c.state.sort.CaseSensitive);
             return R();
           },
       .refresh = kRefreshMenus},
      {.command = kCmdTrueImageSize,
       .onState =
           [](C c) {
             c.state.settings.TrueImageSize = table::ToggledFlag(c.state.settings.TrueImageSize);
             return R();
           },
       .refresh = kRefreshMenus},
      {.command = kCmdSetColumnWidths,
       .onWindow =
           [](W& w) {
             // Fitting goes first, so that the widths applied are the newly fitted ones.
             w.FitColumnWidths();
             w.ApplyColumnWidths();
             return R();
           }},
      {.command = kCmdFont, .onWindow = [](W& w) { return w.ChooseFont(), R(); }},
      {.command = kCmdRedraw, .refresh = kRefreshGrid},
      {.command = kCmdAbout, .onWindow = [](W& w) { return w.DisplayLocalHelp(), R(); }},

      // Records, rows and columns.
      {.command = kCmdInsertRow,
       .onState = [](C c) { return RecordChangeOutcome(InsertRecordRow(c.state)); }},
      {.command = kCmdDeleteRow,
       .onState = [](C c) { return RecordChangeOutcome(DeleteRecordRow(c.state)); }},
      {.command = kCmdMoveRowUp,
       .onState = [](C c) { return RecordChangeOutcome(MoveRecordRow(c.state, false)); }},
      {.command = kCmdMoveRowDown,
       .onState = [](C c) { return RecordChangeOutcome(MoveRecordRow(c.state, true)); }},
      {.command = kCmdInsertColumn,
       .onState = [](C c) { return RecordChangeOutcome(InsertRecordColumn(c.state)); }},
      {.command = kCmdDeleteColumn,
       .onState = [](C c) { return RecordChangeOutcome(DeleteRecordColumn(c.state)); }},
      {.command = kCmdSetHeaderText, .onWindow = [](W& w) { return w.SetHeaderText(); }},
      {.command = kCmdGoToRow, .onWindow = [](W& w) { return w.GoToRow(), R(); }},
      {.command = kCmdUnmarkRow,
       .onState =
           [](C c) {
             // -1 stands for no marked row, since 0 is a row of its own: RefreshAfterCommand
             // scrolls to CurrentRow only from 0 up. kOrder then redraws the grid and the status
             // without the mark.
             c.state.table.CurrentRow = -1;
             return R();
           },
       .refresh = kOrder},

      // The value box's clipboard commands.
      {.command = kCmdEditorCut, .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Cut, W>},
      {.command = kCmdEditorCopy,
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Copy, W>},
      {.command = kCmdEditorPaste,
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Paste, W>},
      {.command = kCmdEditorDelete,
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Delete, W>},

      {.command = kCmdEditRecord, .onWindow = [](W& w) { return w.OpenEditRecordDialog(); }},
      // The dialog's case box may have changed the flag "&Case Sensitive Sort" shows. The
      // dialog lets the window go on; each of its searches runs as a command of its own.
      {.command = kCmdFind,
       .onWindow = [](W& w) { return w.ShowFindDialog(), R(); },
       .refresh = kRefreshMenus,
       .holdsFileCheck = false},

      // Select Image runs in the record dialog, from its own menu.
      {.command = kCmdSelectImage},
  };
  // The span only points at the array, and FindCommand's result is used after this returns, so the
  // array has to stay static.
  return kCommands;
}

}  // namespace plankwright
