/*
 * Holds the rows that Dispatch looks up by command identifier and that RunEntry turns into one run
 * of the command runner. A row's function is either onState, which gets a CommandContext made of
 * state, grid, services, window and work runner, or onWindow, which gets the window itself;
 * RunEntry takes onState when it is set. The small templates ahead of the table bring plain
 * actions, state changes, formats and fills to those two signatures, so that a CommandResult comes
 * back from each. What the views redraw is named by refresh bits, in the row or in the result,
 * which RefreshAfterCommand reads in an order of its own.
 */
#include "zellom/window/command_table.h"

#include <QString>

#include "grid/rules/status_line.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/text_box_actions.h"
#include "zellom/commands/clipboard_commands.h"
#include "zellom/commands/commands.h"
#include "zellom/commands/filter_commands.h"
#include "zellom/commands/row_column_commands.h"
#include "zellom/commands/settings_commands.h"
#include "zellom/commands/sort_commands.h"
#include "zellom/commands/undo_commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom/rules/cell_content.h"
#include "zellom/window/main_window.h"
#include "zellom/window/print_job.h"

namespace zellom {
namespace {

using C = const CommandContext&;
using R = CommandResult;

// A format or a fill: the cells it could not store keep their texts, and the user hears why.
R StoredOrSaid(bool stored) { return stored ? R() : R::RefusedWith(window_texts::kCellsNotStored); }

// The box of "Settings": the table's sizes and state.
R SummaryReport(C c) {
  // Bound by reference because the report only reads the table: nothing is copied or changed, and
  // so the row for this function names no refresh bits.
  const table::Table& t = c.state.table;
  R r;
  // The box is only described here and handed back in the result; this function opens no window
  // itself. The report text is in the table's code page, so it is converted to UTF-8 first, with
  // the same ToUtf8 call that EditorText uses for a cell. Without that step, letters outside ASCII
  // would come out wrong for a table in another code page.
  r.box = table::CommandBox{table::ToUtf8(table::SummaryReportText(t), t.CodePage),
                            table::window_texts::kSummaryReportCaption,
                            table::kIconInformation | table::kTaskModal, true};
  return r;
}

// The colour dialog on one of the colour settings.
template <int32_t table::ProgramSettings::*kColor>
R ChooseColor(C c) {
  // The context arrives as const, but its state is a reference to the window's own state, so a
  // write through this alias changes the live settings and not a copy.
  table::ProgramSettings& settings = c.state.settings;
  // The present colour goes in and whatever comes back is stored over it, so the call has to
  // return a value worth keeping on every path, a cancelled dialog included. kColor is a pointer
  // to member fixed at compile time, which lets the three colour rows share this body: the "Set
  // Focus Color" row reads and writes OnColor. CustomColors is one field that all three rows hand
  // to the dialog. Nothing is repainted here; the row's kRefreshColors leads to ApplyColors
  // afterwards.
  settings.*kColor =
      table::ChooseColorValue(c.ui, c.window, settings.*kColor, settings.CustomColors);
  return R();
}

// These bits travel in the result and not in the row, so a command can decide at run time whether
// it needs them: kCmdSelectHeaderColumn returns a plain R() when SelectHeaderColumn answers false.
// RefreshAfterCommand handles the three in a fixed order: it redraws the grid, then brings the
// cell status up to date, then scrolls the current cell into view.
R SelectedLines() { return R::Refreshing(kRefreshGrid | kRefreshStatus | kRefreshCurrentCell); }

// What a format or a fill of the blocks' cells leaves.
R CellsResult(FormatOutcome outcome) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when FormatOutcome gains a value. Until such a value gets a case it drops to the last return
  // and is reported exactly like Done.
  switch (outcome) {
    case FormatOutcome::Done:
      break;
    case FormatOutcome::NotStored:
      // A refusal that carries its reason, unlike the bare Refused() which RunEntry returns for a
      // command that is not available.
      return StoredOrSaid(false);
    case FormatOutcome::Stopped: {
      // A stopped run is not reported as a refusal: the result is built by hand from a text for
      // the user and a flag for the caller, and both have to be set. How a run can be stopped
      // depends on c.work. Rows with a longWork text get Runner().LongWork, while the Insert Date
      // and Insert Time rows have none and get a default WorkRunner.
      R stopped;
      stopped.status = table::window_texts::kCommandStopped;
      stopped.stopped = true;
      return stopped;
    }
  }
  return R();
}

// A format of the last block's cells.
template <FormatKind kKind>
R FormatBlock(C c) {
  // Now() is evaluated once, before the call starts, so one moment serves the whole block: a run
  // that begins at 10:59:59 and ends after 11:00:00 still works with 10:59:59. The moment is
  // passed for every kind, Number and Currency too, which keeps one body for all four format rows.
  return CellsResult(
      FormatCellsThrough(c.work, c.state.table, c.state.selection, kKind, c.ui.Now()));
}

// A fill of the last block.
template <FillKind kKind>
R FillBlock(C c) {
  // The three fill rows all name kFilling as their longWork, so c.work is the runner that RunEntry
  // made with that text. A new fill row without longWork would still compile, but it would get the
  // default WorkRunner and the wait cursor in place of the busy one.
  return CellsResult(FillCellsThrough(c.work, c.state.table, c.state.selection, kKind));
}

// A row's function for a window action that shows what it did itself.
template <auto kAction>
R Act(MainWindow& w) {
  // The cast drops whatever the action returns, so void and non-void actions both fit. An action
  // whose result matters must not go through here, because its refusal or status text would be
  // lost; ReloadCommand and HandleEnter are therefore called from lambdas that return their
  // result. The member pointers are named inside MainWindow::Commands, where private members are
  // accessible, so this free function can call them without being a friend.
  static_cast<void>((w.*kAction)());
  return R();
}

// A row's function for a change of the state that the row's refresh bits show.
template <void (*kChange)(ZellomState&)>
R Change(C c) {
  // The function gets the state alone and has no view to update, so the row's refresh bits are
  // what makes the change show. For "ENTER As Down Arrow", ToggleEnterDown changes the state and
  // kRefreshMenus then makes RefreshAfterCommand call SetMenus; without that bit the command
  // itself would not cause that call.
  kChange(c.state);
  return R();
}

}  // namespace

// Defined as a member so that the window's entries reach its private actions.
std::span<const CommandEntry> MainWindow::Commands() {
  using W = MainWindow;
  // The order of the bits in this expression does not matter. RefreshAfterCommand sets the order:
  // ManageFixedEditor first, then SetMenus, and ResizeWindow after both, so the layout is worked
  // out once the fixed editor has been dealt with.
  constexpr uint32_t kEditMode = kRefreshFixedEditor | kRefreshMenus | kRefreshLayout;
  // The editors and the undo buttons need no bit. RefreshAfterCommand calls SyncUndoButtons each
  // time, and it calls SyncEditorsWithCell unless kEditorsShowTheCell is given, which no row of
  // this table does. The cell status does need one, so a row that wants it must add kRefreshStatus
  // to this set, as kUndone does.
  constexpr uint32_t kBlock = kRefreshMenus | kRefreshGrid;
  // An undo may change cells, rows, columns and titles anywhere.
  constexpr uint32_t kUndone = kBlock | kRefreshStatus;
  // Designated initializers must follow the declaration order of the fields, so a new row keeps
  // the order command, look, function, undoName, refresh and so on as the rows here show it, and
  // leaves out what keeps its default. A key sequence may stand in keys of one row only: Qt treats
  // two active shortcuts with the same keys as ambiguous and triggers neither normally. Keys that
  // several rows display, such as Ctrl+C on the toolbar, cell menu and editor menu rows, therefore
  // stand in shownKeys.
  static const CommandEntry kCommands[] = {
      // The toolbar, left to right.
      {.command = kCmdOpen,
       .look = {.at = {kOnToolbar, "Open"},
                .keys = "Ctrl+O",
                .image = "xopen",
                .tooltip = "Open Existing CSV/PSV File"},
       // Only a table that was replaced is clean: after a cancelled question the edits stay
       // marked, so that closing still asks about them.
       .onWindow = [](W& w) { return w.OpenChosenFile(); },
       .refresh = kEditMode},
      {.command = kCmdSaveAs,
       .look = {.at = {kOnToolbar, "SaveAs"},
                .keys = "Ctrl+S",
                .image = "xsave",
                .tooltip = "Save As New File Name"},
       .onWindow = Act<&W::SaveFileAs>},
      {.command = kCmdReload,
       .look = {.at = {kOnToolbar, "Reload"},
                .keys = "F5",
                .image = "xreload",
                .tooltip = "Reload File (Loses Edits)"},
       .onWindow = [](W& w) { return w.ReloadCommand(); }},
      {.command = kCmdCut,
       .look = {.at = {kOnToolbar, "Cut", nullptr, true},
                .shownKeys = "Ctrl+X;Shift+Del",
                .image = "xcut",
                .tooltip = "Cut: Copy, then Erase Content of Selected Cells"},
       .onState = [](C c) { return CopyCommand(c, CopyAction::Cut); },
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kCutting},
      {.command = kCmdCopy,
       .look = {.at = {kOnToolbar, "Copy"},
                .shownKeys = "Ctrl+C;Ctrl+Ins",
                .image = "xcopy",
                .tooltip = "Copy: Copy Content of Select Cells"},
       .onState = [](C c) { return CopyCommand(c, CopyAction::Copy); },
       .refresh = kRefreshMenus,
       .busy = true,
       .longWork = window_texts::kCopying},
      {.command = kCmdPaste,
       .look = {.at = {kOnToolbar, "Paste"},
                .shownKeys = "Ctrl+V;Shift+Ins",
                .image = "xpaste",
                .tooltip = "Paste: Paste Content at Current Cell"},
       .onState = PasteCommand,
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kPasting},
      {.command = kCmdDelete,
       .look = {.at = {kOnToolbar, "Delete"},
                .shownKeys = "Del",
                .image = "xdelete",
                .tooltip = "Delete: Erase Content of Selected Cells"},
       .onState = [](C c) { return CopyCommand(c, CopyAction::Delete); },
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kDeleting},
      {.command = kCmdUndo,
       .look = {.at = {kOnToolbar, "Undo", nullptr, true},
                .keys = "Ctrl+Z",
                .image = "xundo",
                .tooltip = "Undo Last Cell Cut/Delete/Paste/Insert/Format"},
       .onState = [](C c) { return UndoCommand(c.state); },
       .refresh = kUndone,
       .busy = true},
      {.command = kCmdRedo,
       .look = {.at = {kOnToolbar, "Redo"},
                .keys = "Ctrl+Y;Ctrl+Shift+Z",
                .image = "xredo",
                .tooltip = "Redo the Last Undone Change"},
       .onState = [](C c) { return RedoCommand(c.state); },
       .refresh = kUndone,
       .busy = true},
      // The dialog lets the window go on; each of its searches runs as a command of its own.
      {.command = kCmdSearch,
       .look = {.at = {kOnToolbar, "Search", nullptr, true},
                .keys = "Ctrl+F;F3",
                .image = "xsearch",
                .tooltip = "Open Search & Replace Dialog"},
       .onWindow = Act<&W::ShowFindDialog>,
       .holdsFileCheck = false},
      // The box asks for a filter as the user types; each filter is a command of its own.
      {.command = kCmdFilter,
       .look = {.at = {kOnToolbar, "Filter"},
                .keys = "Ctrl+Shift+F",
                .image = "xfilter",
                .tooltip = table::window_texts::kFilterRowsTip},
       .onWindow = Act<&W::ShowFilterBar>},
      {.command = kCmdVisible,
       .look = {.at = {kOnToolbar, "Visible"},
                .keys = "Ctrl+L",
                .image = "xeyes",
                .tooltip = "Scroll to Ensure Current Cell Visibility"},
       .onState = [](C) { return R(); },
       .refresh = kRefreshCurrentCell},
      {.command = kCmdUnSort,
       .look = {.at = {kOnToolbar, "UnSort"},
                .keys = "Ctrl+Shift+O",
                .image = "xnosort",
                .tooltip = "Restore to Original Order"},
       .onState = [](C c) { return UnSortRows(c.state, c.header), R(); },
       .refresh = kRefreshGrid},
      {.command = kCmdCancelEdit,
       .look = {.at = {kOnToolbar, "Cancel"},
                .shownKeys = "Esc;Ctrl+K",
                .image = "xcanceledit",
                .tooltip = "Cancel Current Edit (Lose Changes)"},
       .onWindow = Act<&W::CancelEdit>,
       .refresh = kRefreshLayout,
       .endsEdit = false},
      // The three edit locations are one group of check buttons.
      {.command = kCmdEditInPlace,
       .look = {.at = {kOnToolbar, "InPlace", nullptr, true},
                .keys = "Ctrl+1",
                .checkable = true,
                .image = "xinplace",
                .tooltip = "EditMode -> Edit Cell Contents in the Cell"},
       .onState = [](C c) { return SetEditMode(c.state, 0), R(); },
       .refresh = kEditMode},
      {.command = kCmdEditFixed,
       .look = {.at = {kOnToolbar, "Fixed"},
                .keys = "Ctrl+2",
                .checkable = true,
                .image = "xfixed",
                .tooltip = "EditMode -> Edit Cell Contents in the Fixed Editor"},
       .onState = [](C c) { return SetEditMode(c.state, 1), R(); },
       .refresh = kEditMode},
      {.command = kCmdEditDialog,
       .look = {.at = {kOnToolbar, "Dialog"},
                .keys = "Ctrl+3",
                .checkable = true,
                .image = "xdialog",
                .tooltip = "EditMode -> Edit Cell Contents in Edit Row Dialog"},
       .onState = [](C c) { return SetEditMode(c.state, 2), R(); },
       .refresh = kEditMode},
      {.command = kCmdFont,
       .look = {.at = {kOnToolbar, "Font", nullptr, true},
                .keys = "Ctrl+Shift+T",
                .image = "xfont",
                .tooltip = "Select ListView Font"},
       .onWindow = Act<&W::ChooseFont>},
      // Printing: the dialog's answer and any failure end the command silently; a job that ESC
      // stopped says what became of it.
      {.command = kCmdPrint,
       .look = {.at = {kOnToolbar, "Print"},
                .keys = "Ctrl+P",
                .image = "xxprint",
                .tooltip = "Print All Selected Cells"},
       .onWindow =
           [](W& w) {
             // This row has neither busy nor longWork, so RunEntry sets no cursor and supplies no
             // long-work runner. The print job reports its progress through the callback and the
             // way it ended through the outcome.
             const PrintOutcome outcome =
                 PrintSelectedCells(w.ui_, &w, w.state_, [&w](int percent) {
                   // A negative value is not progress but the sign to take the progress text away
                   // and show the cell status again. Zero still counts as progress and is
                   // displayed as 0.
                   if (percent < 0) {
                     w.RefreshCellStatus();
                     return;
                   }
                   // Written straight to the label, because the status of a CommandResult reaches
                   // the user only after the command has returned. A report of 40 gives the
                   // kPrinting text, then 40, then the kEscStops text. RefuseCharacter and
                   // RefuseStoring write to this same status part, so the latest message replaces
                   // the one before it.
                   w.statusParts_[2]->setText(QString::fromUtf8(window_texts::kPrinting) +
                                              QString::number(percent) +
                                              QString::fromUtf8(table::window_texts::kEscStops));
                 });
             R result;
             // The two stopped outcomes have separate texts because in one of them part of the job
             // has already gone out. Any other outcome leaves the status empty.
             if (outcome == PrintOutcome::Stopped) result.status = window_texts::kPrintStopped;
             if (outcome == PrintOutcome::StoppedPartlySent)
               result.status = window_texts::kPrintStoppedPartlySent;
             return result;
           }},
      // The button part of "Settings" and "Help"; their arrows show the menus below.
      {.command = kCmdSummaryReport,
       .look = {.at = {kOnToolbar, "Settings"},
                .keys = "Alt+Return",
                .image = "xsettings",
                .tooltip = "Display Summary Report",
                .dropDown = kInSettingsMenu},
       .onState = SummaryReport},
      {.command = kCmdOnlineHelp,
       .look = {.at = {kOnToolbar, "Help"},
                .keys = "F1",
                .image = "xhelp",
                .tooltip = "Open Online Help Page",
                .dropDown = kInHelpMenu},
       .onWindow =
           [](W& w) {
             // OpenHelpPage needs a page name, so Act, which calls its action without arguments,
             // cannot serve this row.
             w.OpenHelpPage(QStringLiteral("index.html"));
             return R();
           }},

      // The Settings menu.
      {.command = kCmdFocusColor,
       .look = {.at = {kInSettingsMenu, "Set &Focus Color"}},
       .onState = ChooseColor<&table::ProgramSettings::OnColor>,
       .refresh = kRefreshColors},
      {.command = kCmdNonFocusColor,
       .look = {.at = {kInSettingsMenu, "Set &non-Focus Color"}},
       .onState = ChooseColor<&table::ProgramSettings::OffColor>,
       .refresh = kRefreshColors},
      {.command = kCmdEditColor,
       .look = {.at = {kInSettingsMenu, "Set &Edit Color"}},
       .onState = ChooseColor<&table::ProgramSettings::EditColor>,
       .refresh = kRefreshColors},
      {.command = kCmdSortOriginalData,
       .look = {.at = {kInSettingsMenu, "Sort &Original Data", nullptr, true}},
       .onState = [](C c) { return KeepSortedOrder(c.state, c.header, c.work); },
       .refresh = kRefreshGrid,
       .longWork = table::window_texts::kSortingOriginalData},
      {.command = kCmdEnableColors,
       .look = {.at = {kInSettingsMenu, "Enable &Colors", nullptr, true}, .checkable = true},
       .onState = Change<ToggleUseColors>,
       .refresh = kRefreshColors | kRefreshMenus},
      {.command = kCmdEnterDown,
       .look = {.at = {kInSettingsMenu, "ENTER As &Down Arrow"},
                .keys = "Ctrl+D",
                .checkable = true},
       .onState = Change<ToggleEnterDown>,
       .refresh = kRefreshMenus},
      {.command = kCmdMonitorFile,
       .look = {.at = {kInSettingsMenu, "&Monitor File Changes"}, .checkable = true},
       .onState = Change<ToggleMonitorFile>,
       .refresh = kRefreshMenus},
      {.command = kCmdFixedAlwaysVisible,
       .look = {.at = {kInSettingsMenu, "Fixed Editor &Always Visible"}, .checkable = true},
       .onState = Change<ToggleFixedAlwaysVisible>,
       .refresh = kEditMode | kRefreshWindow},
      {.command = kCmdFixedAbove,
       .look = {.at = {kInSettingsMenu, "Fixed Editor A&bove Grid"}, .checkable = true},
       .onState = Change<ToggleFixedAbove>,
       .refresh = kRefreshMenus | kRefreshLayout | kRefreshWindow},
      {.command = kCmdReopenWithDelimiter,
       .look = {.at = {kInSettingsMenu, "&Reopen with delimiter…", nullptr, true}},
       .onWindow = [](W& w) { return w.ReopenWithDelimiterCommand(); }},

      // The Help menu.
      {.command = kCmdLocalHelp,
       .look = {.at = {kInHelpMenu, "&Local Help"}},
       .onWindow = Act<&W::DisplayLocalHelp>},
      {.command = kCmdTutorial1,
       .look = {.at = {kInHelpMenu, "Video Tutorial #&1 - Introduction", nullptr, true}},
       .onWindow = OpenTutorialEntry<1>},
      {.command = kCmdTutorial2,
       .look = {.at = {kInHelpMenu, "Video Tutorial #&2 - Cell Navigation"}},
       .onWindow = OpenTutorialEntry<2>},
      {.command = kCmdTutorial3,
       .look = {.at = {kInHelpMenu, "Video Tutorial #&3 - Multi-Cell Editing"}},
       .onWindow = OpenTutorialEntry<3>},
      {.command = kCmdTutorial4,
       .look = {.at = {kInHelpMenu, "Video Tutorial #&4 - Single Cell Editing"}},
       .onWindow = OpenTutorialEntry<4>},

      // The cell menu.
      {.command = kCmdCellCut,
       .look = {.at = {kInCellMenu, "Cu&t"}, .shownKeys = "Ctrl+X;Shift+Del"},
       .onState = [](C c) { return CopyCommand(c, CopyAction::Cut); },
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kCutting},
      {.command = kCmdCellCopy,
       .look = {.at = {kInCellMenu, "&Copy"}, .shownKeys = "Ctrl+C;Ctrl+Ins"},
       .onState = [](C c) { return CopyCommand(c, CopyAction::Copy); },
       .refresh = kRefreshMenus,
       .busy = true,
       .longWork = window_texts::kCopying},
      {.command = kCmdCellDelete,
       .look = {.at = {kInCellMenu, "&Delete"}, .shownKeys = "Del"},
       .onState = [](C c) { return CopyCommand(c, CopyAction::Delete); },
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kDeleting},
      {.command = kCmdCellPaste,
       .look = {.at = {kInCellMenu, "&Paste"}, .shownKeys = "Ctrl+V;Shift+Ins"},
       .onState = PasteCommand,
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kPasting},
      // The cell content commands.
      {.command = kCmdInsertDate,
       .look = {.at = {kInCellMenu, "Insert &Date", "F&ormat ...", true}},
       .onState = FormatBlock<FormatKind::Date>,
       .refresh = kBlock,
       .busy = true},
      {.command = kCmdInsertTime,
       .look = {.at = {kInCellMenu, "Insert &Time$", "F&ormat ..."}},
       .onState = FormatBlock<FormatKind::Time>,
       .refresh = kBlock,
       .busy = true},
      {.command = kCmdFormatNumber,
       .look = {.at = {kInCellMenu, "Format As &Number", "F&ormat ..."}},
       .onState = FormatBlock<FormatKind::Number>,
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kFormatting},
      {.command = kCmdFormatCurrency,
       .look = {.at = {kInCellMenu, "Format As C&urrency", "F&ormat ..."}},
       .onState = FormatBlock<FormatKind::Currency>,
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kFormatting},
      {.command = kCmdFillCornerAll,
       .look = {.at = {kInCellMenu, "Corner &All", "F&ill ..."}},
       // Every cell of the block takes the current cell's text, read before anything is written.
       .onState = FillBlock<FillKind::CornerAll>,
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kFilling},
      {.command = kCmdFillColumnRight,
       .look = {.at = {kInCellMenu, "&Column Right", "F&ill ..."}},
       .onState = FillBlock<FillKind::ColumnRight>,
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kFilling},
      {.command = kCmdFillRowDown,
       .look = {.at = {kInCellMenu, "&Row Down", "F&ill ..."}},
       .onState = FillBlock<FillKind::RowDown>,
       .refresh = kBlock,
       .busy = true,
       .longWork = window_texts::kFilling},
      // Rows and columns. Inserting a row or a column moves the handles of every cell after it.
      {.command = kCmdSelectRows,
       .look = {.at = {kInCellMenu, "&Select", "&Rows ..."}},
       .onState = [](C c) { return SelectBlockRows(c.state), SelectedLines(); }},
      {.command = kCmdInsertRows,
       .look = {.at = {kInCellMenu, "&Insert", "&Rows ..."}},
       .onState = [](C c) { return ShapeCommandOutcome(InsertBlockRows(c.state)); },
       .busy = true},
      {.command = kCmdDeleteRows,
       .look = {.at = {kInCellMenu, "&Delete", "&Rows ..."}},
       .onState = [](C c) { return ShapeCommandOutcome(DeleteBlockRows(c.state)); },
       .busy = true},
      {.command = kCmdSelectColumns,
       .look = {.at = {kInCellMenu, "&Select", "Co&lumns ..."}},
       .onState = [](C c) { return SelectBlockColumns(c.state), SelectedLines(); }},
      {.command = kCmdInsertColumns,
       .look = {.at = {kInCellMenu, "&Insert", "Co&lumns ..."}},
       .onState = [](C c) { return ShapeCommandOutcome(InsertBlockColumns(c.state)); },
       .busy = true},
      {.command = kCmdDeleteColumns,
       .look = {.at = {kInCellMenu, "&Delete", "Co&lumns ..."}},
       .onState = [](C c) { return ShapeCommandOutcome(DeleteBlockColumns(c.state)); },
       .busy = true},
      {.command = kCmdSumCells,
       .look = {.at = {kInCellMenu, "&Sum Selected Cells", nullptr, true}},
       .onState =
           [](C c) {
             // The sum is digits, blanks, "-", "." and "E" only: the same in every code page.
             const std::string sum = SumSelectedCells(c.state.table, c.state.selection);
             // The clipboard gets the bare sum, ready to be pasted as a number, while the status
             // text puts kSumPrefix in front of it: a sum of 12.5 is copied as 12.5 and shown as
             // the prefix followed by 12.5. Latin-1 conversion is enough since each of the
             // possible characters is ASCII; cell text in general has to go through ToUtf8 with
             // the table's code page.
             c.ui.SetClipboardText(QString::fromLatin1(sum));
             R r;
             r.status = window_texts::kSumPrefix + sum;
             return r;
           },
       .refresh = kBlock,
       .busy = true},

      // The header menu, on the column whose header was right-clicked.
      {.command = kCmdSelectHeaderColumn,
       .look = {.at = {kInHeaderMenu, "&Select Col"}},
       .onState = [](C c) { return SelectHeaderColumn(c.state) ? SelectedLines() : R(); }},
      {.command = kCmdInsertHeaderColumn,
       .look = {.at = {kInHeaderMenu, "&Insert Col"}},
       .onState = [](C c) { return ShapeCommandOutcome(InsertHeaderColumn(c.state)); },
       .busy = true},
      {.command = kCmdDeleteHeaderColumn,
       .look = {.at = {kInHeaderMenu, "&Delete Col"}},
       .onState = [](C c) { return ShapeCommandOutcome(DeleteHeaderColumn(c.state)); },
       .busy = true},
      {.command = kCmdSetHeaderText,
       .look = {.at = {kInHeaderMenu, "Set &Header Text"}},
       .onState = SetHeaderTextCommand},

      // The editor menu: on the editor that has the focus.
      {.command = kCmdEditorCopy,
       .look = {.at = {kInEditorMenu, "&Copy"}, .shownKeys = "Ctrl+C"},
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Copy, W>,
       .endsEdit = false},
      {.command = kCmdEditorCut,
       .look = {.at = {kInEditorMenu, "Cu&t"}, .shownKeys = "Ctrl+X"},
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Cut, W>,
       .endsEdit = false},
      {.command = kCmdEditorPaste,
       .look = {.at = {kInEditorMenu, "&Paste"}, .shownKeys = "Ctrl+V"},
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Paste, W>,
       .endsEdit = false},
      {.command = kCmdEditorDelete,
       .look = {.at = {kInEditorMenu, "&Delete"}, .shownKeys = "Del"},
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Delete, W>,
       .endsEdit = false},

      // Keys only. ENTER and ESC work at window level, as a dialog's OK and Cancel.
      {.command = kCmdOk,
       .look = {.keys = "Return;Enter"},
       .onWindow = [](W& w) { return w.HandleEnter(); },
       .undoName = "Edit Record",
       .endsEdit = false},
      {.command = kCmdCancel,
       .look = {.keys = "Esc"},
       .onWindow = Act<&W::CancelEdit>,
       .refresh = kRefreshLayout,
       .endsEdit = false},
      {.command = kCmdKillEdit,
       .look = {.keys = "Ctrl+K"},
       .onWindow = Act<&W::CancelEdit>,
       .refresh = kRefreshLayout,
       .endsEdit = false},
      // In the dialog edit mode these open Edit Record, whose write-back is their one change.
      {.command = kCmdBeginEdit,
       .look = {.keys = "Ctrl+E;F2"},
       .onWindow = [](W& w) { return w.BeginEdit(false); },
       .undoName = "Edit Record"},
      {.command = kCmdInPlaceEdit,
       .look = {.keys = "Ctrl+I"},
       .onWindow = [](W& w) { return w.BeginEdit(true); }},
      {.command = kCmdEditRecord,
       .look = {.keys = "Ctrl+R"},
       .onWindow = [](W& w) { return w.OpenEditRecordDialog(); },
       .undoName = "Edit Record"},
      {.command = kCmdGoToCell, .look = {.keys = "Ctrl+G"}, .onState = GoToCellCommand},
      // Reached through the filter box, which asks for the filter (FilterBar::FilterAsked).
      {.command = kCmdFilterRows,
       .onState = [](C c) { return FilterRows(c.state, c.work); },
       .refresh = kRefreshGrid | kRefreshStatus | kRefreshCurrentCell | kRefreshRowsShown,
       .busy = true,
       .longWork = table::window_texts::kFilteringWork},
      {.command = kCmdFitColumns,
       .look = {.keys = "Ctrl+W"},
       .onWindow =
           [](W& w) {
             // The row names no refresh bits, so the grid redraw that new column widths need is
             // left to FitGridColumns.
             w.FitGridColumns();
             return R();
           }},
      {.command = kCmdFitColumnsToo,
       .look = {.keys = "Ctrl+T"},
       .onWindow =
           [](W& w) {
             // The same action under a second identifier, so lastCommand_ in Dispatch can tell
             // Ctrl+T from Ctrl+W. A change to one of the two bodies belongs in the other as well.
             w.FitGridColumns();
             return R();
           }},
  };
  // The span only points at the array. Because the array is static, it is built on the first call
  // and lives until the program ends, so the entry reference that RunEntry captures stays valid
  // for as long as a command runs.
  return kCommands;
}

}  // namespace zellom
