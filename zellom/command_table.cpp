#include "command_table.h"

#include <QString>

#include "cell_content.h"
#include "clipboard_commands.h"
#include "commands.h"
#include "grid/command_lookup.h"
#include "grid/text_box_actions.h"
#include "main_window.h"
#include "print_job.h"
#include "row_column_commands.h"
#include "settings_commands.h"
#include "sort_commands.h"
#include "window_texts.h"

namespace zellom {
namespace {

using C = const CommandContext&;
using R = CommandResult;

// A format or a fill: the cells it could not store keep their texts, and the user hears why.
R StoredOrSaid(bool stored) { return stored ? R() : R::RefusedWith(window_texts::kCellsNotStored); }

R SelectedLines() { return R::Refreshing(kRefreshGrid | kRefreshStatus | kRefreshCurrentCell); }

// A format of the last block's cells.
template <FormatKind kKind>
R FormatBlock(C c) {
  return StoredOrSaid(FormatCells(c.state.table, c.state.selection, kKind, c.ui.Now()));
}

}  // namespace

const CommandEntry* FindCommand(std::span<const CommandEntry> commands, int command) {
  return table::FindCommandEntry(commands, command);
}

bool CommandAvailable(std::span<const CommandEntry> commands, int command) {
  return table::CommandEntryAvailable(commands, command);
}

// Defined as a member so that the window's entries reach its private actions.
std::span<const CommandEntry> MainWindow::Commands() {
  using W = MainWindow;
  constexpr uint32_t kEditMode = kRefreshFixedEditor | kRefreshMenus | kRefreshLayout;
  constexpr uint32_t kBlock = kRefreshMenus | kRefreshGrid;
  static const CommandEntry kCommands[] = {
      // The edit itself.
      {.command = kCmdOk, .onWindow = [](W& w) { return w.HandleEnter(); }, .endsEdit = false},
      {.command = kCmdCancel,
       .onWindow =
           [](W& w) {
             w.CancelEdit();
             return R();
           },
       .refresh = kRefreshLayout,
       .endsEdit = false},
      {.command = kCmdCancelEdit,
       .onWindow =
           [](W& w) {
             w.CancelEdit();
             return R();
           },
       .refresh = kRefreshLayout,
       .endsEdit = false},
      {.command = kCmdKillEdit,
       .onWindow =
           [](W& w) {
             w.CancelEdit();
             return R();
           },
       .refresh = kRefreshLayout,
       .endsEdit = false},
      {.command = kCmdBeginEdit, .onWindow = [](W& w) { return w.BeginEdit(false); }},
      {.command = kCmdInPlaceEdit, .onWindow = [](W& w) { return w.BeginEdit(true); }},
      {.command = kCmdEditRecord, .onWindow = [](W& w) { return w.OpenEditRecordDialog(); }},
      {.command = kCmdEditorCut,
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Cut, W>,
       .endsEdit = false},
      {.command = kCmdEditorCopy,
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Copy, W>,
       .endsEdit = false},
      {.command = kCmdEditorPaste,
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Paste, W>,
       .endsEdit = false},
      {.command = kCmdEditorDelete,
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Delete, W>,
       .endsEdit = false},

      // The document. Only a table that was replaced is clean: after a cancelled question
      // the edits stay marked, so that closing still asks about them.
      {.command = kCmdOpen,
       .onWindow = [](W& w) { return w.OpenChosenFile(); },
       .refresh = kEditMode},
      {.command = kCmdSaveAs,
       .onWindow =
           [](W& w) {
             w.SaveFileAs();
             return R();
           }},
      {.command = kCmdReload, .onWindow = [](W& w) { return w.ReloadCommand(); }},
      {.command = kCmdSummaryReport, .onWindow = [](W& w) { return w.ShowSummaryReport(); }},
      // The dialog lets the window go on; each of its searches runs as a command of its own.
      {.command = kCmdSearch,
       .onWindow =
           [](W& w) {
             w.ShowFindDialog();
             return R();
           },
       .holdsFileCheck = false},

      // Settings.
      {.command = kCmdEditInPlace,
       .onState = [](C c) { return SetEditMode(c.state, 0), R(); },
       .refresh = kEditMode},
      {.command = kCmdEditFixed,
       .onState = [](C c) { return SetEditMode(c.state, 1), R(); },
       .refresh = kEditMode},
      {.command = kCmdEditDialog,
       .onState = [](C c) { return SetEditMode(c.state, 2), R(); },
       .refresh = kEditMode},
      {.command = kCmdEnterDown,
       .onState = [](C c) { return ToggleEnterDown(c.state), R(); },
       .refresh = kRefreshMenus},
      {.command = kCmdEnableColors,
       .onState = [](C c) { return ToggleUseColors(c.state), R(); },
       .refresh = kRefreshColors | kRefreshMenus},
      {.command = kCmdMonitorFile,
       .onState = [](C c) { return ToggleMonitorFile(c.state), R(); },
       .refresh = kRefreshMenus},
      {.command = kCmdFixedAlwaysVisible,
       .onState = [](C c) { return ToggleFixedAlwaysVisible(c.state), R(); },
       .refresh = kEditMode | kRefreshWindow},
      {.command = kCmdFixedAbove,
       .onState = [](C c) { return ToggleFixedAbove(c.state), R(); },
       .refresh = kRefreshMenus | kRefreshLayout | kRefreshWindow},
      {.command = kCmdFocusColor,
       .onWindow =
           [](W& w) {
             w.ChooseColor(w.state_.settings.OnColor);
             return R();
           }},
      {.command = kCmdNonFocusColor,
       .onWindow =
           [](W& w) {
             w.ChooseColor(w.state_.settings.OffColor);
             return R();
           }},
      {.command = kCmdEditColor,
       .onWindow =
           [](W& w) {
             w.ChooseColor(w.state_.settings.EditColor);
             return R();
           }},
      {.command = kCmdFont,
       .onWindow =
           [](W& w) {
             w.ChooseFont();
             return R();
           }},

      // The grid's order and view.
      {.command = kCmdUnSort,
       .onState = [](C c) { return UnSortRows(c.state, c.header), R(); },
       .refresh = kRefreshGrid},
      {.command = kCmdSortOriginalData,
       .onState = [](C c) { return KeepSortedOrder(c.state, c.header), R(); },
       .refresh = kRefreshGrid},
      {.command = kCmdVisible, .onState = [](C) { return R(); }, .refresh = kRefreshCurrentCell},
      {.command = kCmdFitColumns,
       .onWindow =
           [](W& w) {
             w.grid_->FitColumnWidths();
             return R();
           }},
      {.command = kCmdFitColumnsToo,
       .onWindow =
           [](W& w) {
             w.grid_->FitColumnWidths();
             return R();
           }},

      // Printing: the dialog's answer and any failure end the command silently.
      {.command = kCmdPrint,
       .onWindow =
           [](W& w) {
             static_cast<void>(PrintSelectedCells(w.ui_, &w, w.state_));
             return R();
           }},

      // Help.
      {.command = kCmdOnlineHelp,
       .onWindow =
           [](W& w) {
             w.OpenHelpPage(QStringLiteral("index.html"));
             return R();
           }},
      {.command = kCmdLocalHelp,
       .onWindow =
           [](W& w) {
             w.DisplayLocalHelp();
             return R();
           }},
      {.command = kCmdTutorial1,
       .onWindow =
           [](W& w) {
             w.OpenTutorial(1);
             return R();
           }},
      {.command = kCmdTutorial2,
       .onWindow =
           [](W& w) {
             w.OpenTutorial(2);
             return R();
           }},
      {.command = kCmdTutorial3,
       .onWindow =
           [](W& w) {
             w.OpenTutorial(3);
             return R();
           }},
      {.command = kCmdTutorial4,
       .onWindow =
           [](W& w) {
             w.OpenTutorial(4);
             return R();
           }},

      // Rows and columns, and going to a cell. Inserting a row or a column moves the handles
      // of every cell after it.
      {.command = kCmdSelectRows,
       .onState = [](C c) { return SelectBlockRows(c.state), SelectedLines(); }},
      {.command = kCmdSelectColumns,
       .onState = [](C c) { return SelectBlockColumns(c.state), SelectedLines(); }},
      {.command = kCmdSelectHeaderColumn,
       .onState = [](C c) { return SelectHeaderColumn(c.state) ? SelectedLines() : R(); }},
      {.command = kCmdInsertRows,
       .onState = [](C c) { return ShapeCommandOutcome(InsertBlockRows(c.state)); },
       .busy = true},
      {.command = kCmdDeleteRows,
       .onState = [](C c) { return ShapeCommandOutcome(DeleteBlockRows(c.state)); },
       .busy = true},
      {.command = kCmdInsertColumns,
       .onState = [](C c) { return ShapeCommandOutcome(InsertBlockColumns(c.state)); },
       .busy = true},
      {.command = kCmdDeleteColumns,
       .onState = [](C c) { return ShapeCommandOutcome(DeleteBlockColumns(c.state)); },
       .busy = true},
      {.command = kCmdInsertHeaderColumn,
       .onState = [](C c) { return ShapeCommandOutcome(InsertHeaderColumn(c.state)); },
       .busy = true},
      {.command = kCmdDeleteHeaderColumn,
       .onState = [](C c) { return ShapeCommandOutcome(DeleteHeaderColumn(c.state)); },
       .busy = true},
      {.command = kCmdSetHeaderText, .onWindow = [](W& w) { return w.SetHeaderTextCommand(); }},
      {.command = kCmdGoToCell, .onWindow = [](W& w) { return w.GoToCellCommand(); }},

      // The clipboard and undo. Every one of them brings the Undo button up to date.
      {.command = kCmdCut,
       .onWindow = [](W& w) { return w.CopyCommand(CopyAction::Cut); },
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdCopy,
       .onWindow = [](W& w) { return w.CopyCommand(CopyAction::Copy); },
       .refresh = kRefreshMenus,
       .busy = true},
      {.command = kCmdPaste,
       .onWindow = [](W& w) { return w.PasteCommand(); },
       .refresh = kBlock,
       .busy = true},
      {.command = kCmdDelete,
       .onWindow = [](W& w) { return w.CopyCommand(CopyAction::Delete); },
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdUndo,
       .onWindow = [](W& w) { return w.UndoCommand(); },
       .refresh = kBlock,
       .busy = true},
      {.command = kCmdCellCut,
       .onWindow = [](W& w) { return w.CopyCommand(CopyAction::Cut); },
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdCellCopy,
       .onWindow = [](W& w) { return w.CopyCommand(CopyAction::Copy); },
       .refresh = kRefreshMenus,
       .busy = true},
      {.command = kCmdCellDelete,
       .onWindow = [](W& w) { return w.CopyCommand(CopyAction::Delete); },
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdCellPaste,
       .onWindow = [](W& w) { return w.PasteCommand(); },
       .refresh = kBlock,
       .busy = true},

      // The cell content commands; all but the sum record the last block for undo.
      {.command = kCmdInsertDate,
       .onState = FormatBlock<FormatKind::Date>,
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdInsertTime,
       .onState = FormatBlock<FormatKind::Time>,
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdFormatNumber,
       .onState = FormatBlock<FormatKind::Number>,
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdFormatCurrency,
       .onState = FormatBlock<FormatKind::Currency>,
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdSumCells,
       .onState =
           [](C c) {
             // The sum is digits, blanks, "-", "." and "E" only: the same in every code page.
             const std::string sum = SumSelectedCells(c.state.table, c.state.selection);
             c.ui.SetClipboardText(QString::fromLatin1(sum));
             R r;
             r.status = window_texts::kSumPrefix + sum;
             return r;
           },
       .refresh = kBlock,
       .busy = true},
      {.command = kCmdFillColumnRight,
       .onState =
           [](C c) { return StoredOrSaid(FillColumnRight(c.state.table, c.state.selection)); },
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdFillRowDown,
       .onState = [](C c) { return StoredOrSaid(FillRowDown(c.state.table, c.state.selection)); },
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
      {.command = kCmdFillCornerAll,
       .onState = [](C c) { return StoredOrSaid(FillCornerAll(c.state.table, c.state.selection)); },
       .refresh = kBlock,
       .recordsUndo = true,
       .busy = true},
  };
  return kCommands;
}

}  // namespace zellom
