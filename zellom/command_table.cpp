#include "command_table.h"

#include <QString>

#include "clipboard_commands.h"
#include "commands.h"
#include "grid/command_lookup.h"
#include "grid/window_texts.h"
#include "main_window.h"
#include "print_job.h"
#include "settings_commands.h"
#include "sort_commands.h"
#include "window_texts.h"

namespace zellom {

// The result points into the caller's array, so it may be used only as long as that array lives.
// Test it for nullptr before use, since identifiers such as kToolbar and kCmdMenuSeparator have no
// entry in the window's table.
const CommandEntry* FindCommand(std::span<const CommandEntry> commands, int command) {
  return table::FindCommandEntry(commands, command);
}

// Every entry in the window's table sets one of its two functions, so for that table this asks
// only whether the identifier is listed. The answer says nothing of the moment: Undo counts as
// available even when there is nothing to undo.
bool CommandAvailable(std::span<const CommandEntry> commands, int command) {
  return table::CommandEntryAvailable(commands, command);
}

// Defined as a member so that the window's entries reach its private actions.
std::span<const CommandEntry> MainWindow::Commands() {
  using W = MainWindow;
  using C = const CommandContext&;
  static constexpr auto kContent = [](W& w, int command) { w.RunCellContentCommand(command); };
  static const CommandEntry kCommands[] = {
      {kCmdOk, nullptr, [](W& w, int) { w.HandleEnter(); }},
      {kCmdCancel, nullptr, [](W& w, int) { w.CancelEdit(); }, kRefreshLayout},
      {kCmdCancelEdit, nullptr, [](W& w, int) { w.CancelEdit(); }, kRefreshLayout},
      {kCmdKillEdit, nullptr, [](W& w, int) { w.CancelEdit(); }, kRefreshLayout},
      {kCmdBeginEdit, nullptr, [](W& w, int) { w.BeginEdit(false); }},
      {kCmdInPlaceEdit, nullptr, [](W& w, int) { w.BeginEdit(true); }},
      {kCmdEditRecord, nullptr, [](W& w, int) { w.OpenEditRecordDialog(); }},
      {kCmdEditorCut, nullptr, [](W& w, int command) { w.RunEditorCommand(command); }},
      {kCmdEditorCopy, nullptr, [](W& w, int command) { w.RunEditorCommand(command); }},
      {kCmdEditorPaste, nullptr, [](W& w, int command) { w.RunEditorCommand(command); }},
      {kCmdEditorDelete, nullptr, [](W& w, int command) { w.RunEditorCommand(command); }},

      // The document.
      {kCmdOpen, nullptr,
       // Only a table that was replaced is clean: after a cancelled question the edits stay
       // marked, so that closing still asks about them.
       [](W& w, int) { w.OpenChosenFile(); }, kRefreshFixedEditor | kRefreshMenus | kRefreshLayout},
      {kCmdSaveAs, nullptr, [](W& w, int) { w.SaveFileAs(); }},
      {kCmdReload, nullptr, [](W& w, int) { w.ReloadCommand(); }},
      {kCmdSummaryReport, nullptr, [](W& w, int) { w.ShowSummaryReport(); }},
      {kCmdSearch, nullptr, [](W& w, int) { w.ShowFindDialog(); }},

      // Settings.
      {kCmdEditInPlace, [](C c) { SetEditMode(c.state, c.command - kCmdEditInPlace); }, nullptr,
       kRefreshFixedEditor | kRefreshMenus | kRefreshLayout},
      {kCmdEditFixed, [](C c) { SetEditMode(c.state, c.command - kCmdEditInPlace); }, nullptr,
       kRefreshFixedEditor | kRefreshMenus | kRefreshLayout},
      {kCmdEditDialog, [](C c) { SetEditMode(c.state, c.command - kCmdEditInPlace); }, nullptr,
       kRefreshFixedEditor | kRefreshMenus | kRefreshLayout},
      {kCmdEnterDown, [](C c) { ToggleEnterDown(c.state); }, nullptr, kRefreshMenus},
      {kCmdEnableColors, [](C c) { ToggleUseColors(c.state); }, nullptr,
       kRefreshColors | kRefreshMenus},
      {kCmdMonitorFile, [](C c) { ToggleMonitorFile(c.state); }, nullptr, kRefreshMenus},
      {kCmdFixedAlwaysVisible, [](C c) { ToggleFixedAlwaysVisible(c.state); }, nullptr,
       kRefreshFixedEditor | kRefreshMenus | kRefreshLayout | kRefreshWindow},
      {kCmdFixedAbove, [](C c) { ToggleFixedAbove(c.state); }, nullptr,
       kRefreshMenus | kRefreshLayout | kRefreshWindow},
      {kCmdFocusColor, nullptr, [](W& w, int) { w.ChooseColor(w.state_.settings.OnColor); }},
      {kCmdNonFocusColor, nullptr, [](W& w, int) { w.ChooseColor(w.state_.settings.OffColor); }},
      {kCmdEditColor, nullptr, [](W& w, int) { w.ChooseColor(w.state_.settings.EditColor); }},
      {kCmdFont, nullptr, [](W& w, int) { w.ChooseFont(); }},

      // The grid's order and view.
      {kCmdUnSort, [](C c) { UnSortRows(c.state, c.header); }, nullptr, kRefreshGrid},
      {kCmdSortOriginalData, [](C c) { KeepSortedOrder(c.state, c.header); }, nullptr,
       kRefreshGrid},
      {kCmdVisible, nullptr,
       [](W& w, int) {
         w.grid_->EnsureCellVisible(w.state_.table.CurrentRow, w.state_.table.CurrentCol);
       }},
      {kCmdFitColumns, nullptr, [](W& w, int) { w.grid_->FitColumnWidths(); }},
      {kCmdFitColumnsToo, nullptr, [](W& w, int) { w.grid_->FitColumnWidths(); }},

      // Printing: the dialog's answer and any failure end the command silently.
      {kCmdPrint, nullptr,
       [](W& w, int) {
         static_cast<void>(PrintSelectedCells(w.ui_, &w, w.state_, [&w](int percent) {
           if (percent < 0) {
             w.RefreshCellStatus();
             return;
           }
           w.statusParts_[2]->setText(QString::fromUtf8(window_texts::kPrinting) +
                                      QString::number(percent) +
                                      QString::fromUtf8(table::window_texts::kEscStops));
         }));
       }},

      // Help.
      {kCmdOnlineHelp, nullptr, [](W& w, int) { w.OpenHelpPage(QStringLiteral("index.html")); }},
      {kCmdLocalHelp, nullptr, [](W& w, int) { w.DisplayLocalHelp(); }},
      {kCmdTutorial1, nullptr, [](W& w, int command) { w.OpenTutorial(command); }},
      {kCmdTutorial2, nullptr, [](W& w, int command) { w.OpenTutorial(command); }},
      {kCmdTutorial3, nullptr, [](W& w, int command) { w.OpenTutorial(command); }},
      {kCmdTutorial4, nullptr, [](W& w, int command) { w.OpenTutorial(command); }},

      // Rows and columns, and going to a cell.
      {kCmdSelectRows, nullptr, [](W& w, int command) { w.RunSelectCommand(command); }},
      {kCmdSelectColumns, nullptr, [](W& w, int command) { w.RunSelectCommand(command); }},
      {kCmdSelectHeaderColumn, nullptr, [](W& w, int command) { w.RunSelectCommand(command); }},
      {kCmdInsertRows, nullptr, [](W& w, int command) { w.RunShapeCommand(command); }},
      {kCmdDeleteRows, nullptr, [](W& w, int command) { w.RunShapeCommand(command); }},
      {kCmdInsertColumns, nullptr, [](W& w, int command) { w.RunShapeCommand(command); }},
      {kCmdDeleteColumns, nullptr, [](W& w, int command) { w.RunShapeCommand(command); }},
      {kCmdInsertHeaderColumn, nullptr, [](W& w, int command) { w.RunShapeCommand(command); }},
      {kCmdDeleteHeaderColumn, nullptr, [](W& w, int command) { w.RunShapeCommand(command); }},
      {kCmdSetHeaderText, nullptr, [](W& w, int) { w.SetHeaderTextCommand(); }},
      {kCmdGoToCell, nullptr, [](W& w, int) { w.GoToCellCommand(); }},

      // The clipboard and undo. Every one of them brings the Undo button up to date.
      {kCmdCut, nullptr, [](W& w, int) { w.CopyCommand(CopyAction::Cut); },
       kRefreshMenus | kRefreshGrid, true},
      {kCmdCopy, nullptr, [](W& w, int) { w.CopyCommand(CopyAction::Copy); }, kRefreshMenus},
      {kCmdPaste, nullptr, [](W& w, int) { w.PasteCommand(); }, kRefreshMenus | kRefreshGrid},
      {kCmdDelete, nullptr, [](W& w, int) { w.CopyCommand(CopyAction::Delete); },
       kRefreshMenus | kRefreshGrid, true},
      {kCmdUndo, nullptr, [](W& w, int) { w.UndoCommand(); }, kRefreshMenus | kRefreshGrid},
      {kCmdCellCut, nullptr, [](W& w, int) { w.CopyCommand(CopyAction::Cut); },
       kRefreshMenus | kRefreshGrid, true},
      {kCmdCellCopy, nullptr, [](W& w, int) { w.CopyCommand(CopyAction::Copy); }, kRefreshMenus},
      {kCmdCellDelete, nullptr, [](W& w, int) { w.CopyCommand(CopyAction::Delete); },
       kRefreshMenus | kRefreshGrid, true},
      {kCmdCellPaste, nullptr, [](W& w, int) { w.PasteCommand(); }, kRefreshMenus | kRefreshGrid},

      // The cell content commands; all but the sum record the last block for undo.
      {kCmdInsertDate, nullptr, kContent, kRefreshMenus | kRefreshGrid, true},
      {kCmdInsertTime, nullptr, kContent, kRefreshMenus | kRefreshGrid, true},
      {kCmdFormatNumber, nullptr, kContent, kRefreshMenus | kRefreshGrid, true},
      {kCmdFormatCurrency, nullptr, kContent, kRefreshMenus | kRefreshGrid, true},
      {kCmdSumCells, nullptr, kContent, kRefreshMenus | kRefreshGrid},
      {kCmdFillColumnRight, nullptr, kContent, kRefreshMenus | kRefreshGrid, true},
      {kCmdFillRowDown, nullptr, kContent, kRefreshMenus | kRefreshGrid, true},
      {kCmdFillCornerAll, nullptr, kContent, kRefreshMenus | kRefreshGrid, true},
  };
  return kCommands;
}

}  // namespace zellom
