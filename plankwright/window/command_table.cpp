#include "plankwright/window/command_table.h"

#include "grid/rules/header_click.h"
#include "grid/rules/row_filter.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/text_box_actions.h"
#include "plankwright/rules/commands.h"
#include "plankwright/rules/record_commands.h"
#include "plankwright/window/main_window.h"

namespace plankwright {
namespace {

using C = const CommandContext&;
using R = CommandResult;
constexpr table::Variant kVariant = table::Variant::Plankwright;

// After a command that may have loaded another table in place of the old one.
R MayHaveReplacedTheTable() {
  R r;
  r.changed = table::kChangedTable;
  return r;
}

// Undo or Redo, with the current row kept among the rows shown.
R UndoInPlankwright(PlankwrightState& s, bool redo) {
  R r = table::UndoStepCommand(s.table, s.sort, kVariant, s.undo, redo);
  const int32_t shown = table::ShownRowCount(s.table);
  if (s.table.CurrentRow >= shown) s.table.CurrentRow = shown - 1;
  return r;
}

// A row's function for a window action that shows what it did itself.
template <auto kAction>
R Act(MainWindow& w) {
  static_cast<void>((w.*kAction)());
  return R();
}

}  // namespace

// Defined as a member so that the window's entries reach its private actions.
std::span<const CommandEntry> MainWindow::Commands() {
  using W = MainWindow;
  constexpr uint32_t kOrder = kRefreshStatus | kRefreshGrid;
  // An undo may change cells, rows, columns and titles anywhere.
  constexpr uint32_t kUndone = kOrder | kRefreshGridFocus;
  static const CommandEntry kCommands[] = {
      // The File menu.
      {.command = kCmdNew,
       .look = {.at = {kInFileMenu, "&New\tCtrl-N"}, .keys = "Ctrl+N"},
       .onWindow = [](W& w) { return w.NewCommand(), MayHaveReplacedTheTable(); }},
      {.command = kCmdOpen,
       .look = {.at = {kInFileMenu, "&Open\tCtrl-O"}, .keys = "Ctrl+O"},
       .onWindow = [](W& w) { return w.OpenCommand(), MayHaveReplacedTheTable(); }},
      {.command = kCmdReload,
       .look = {.at = {kInFileMenu, "&Reload"}, .keys = "F5"},
       .onWindow = [](W& w) { return w.ReloadCommand(), MayHaveReplacedTheTable(); }},
      {.command = kCmdReopenWithDelimiter,
       .look = {.at = {kInFileMenu, "Reopen with &delimiter…"}},
       .onWindow = [](W& w) { return w.ReopenWithDelimiterCommand(); }},
      {.command = kCmdSave,
       .look = {.at = {kInFileMenu, "&Save\tCtrl-S", nullptr, true}, .keys = "Ctrl+S"},
       .onWindow = Act<&W::SaveCommand>},
      {.command = kCmdSaveAs,
       .look = {.at = {kInFileMenu, "Save &As"}, .keys = "Ctrl+Shift+S"},
       .onWindow = Act<&W::SaveAsCommand>},
      // Closes as the close box does, with its question while there are edits.
      {.command = kCmdExit,
       .look = {.at = {kInFileMenu, "E&xit", nullptr, true}, .keys = "Ctrl+Q"},
       .onWindow = Act<&W::close>},

      // The Recent menu; its entries follow, made from the recent list (CreateRecentMenu).
      {.command = kCmdClearRecent,
       .look = {.at = {kInRecentMenu, "&Clear"}},
       .onWindow = Act<&W::ClearRecent>},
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

      // The Edit menu.
      {.command = kCmdUndo,
       .look = {.at = {kInEditMenu, "&Undo\tCtrl-Z"}, .keys = "Ctrl+Z"},
       .onState = [](C c) { return UndoInPlankwright(c.state, false); },
       .refresh = kUndone},
      {.command = kCmdRedo,
       .look = {.at = {kInEditMenu, "&Redo\tCtrl-Y"}, .keys = "Ctrl+Y;Ctrl+Shift+Z"},
       .onState = [](C c) { return UndoInPlankwright(c.state, true); },
       .refresh = kUndone},

      // The Record menu, and the row menu.
      {.command = kCmdInsertRow,
       .look = {.at = {kInRecordMenu, "&Add"}, .alsoAt = {kInRowMenu, "&Insert Row"}},
       .onState = [](C c) { return RecordChangeOutcome(InsertRecordRow(c.state)); },
       .undoName = "Insert Row"},
      {.command = kCmdEditRecord,
       .look = {.at = {kInRecordMenu, "&Edit"}, .keys = "Ctrl+R"},
       .onWindow = [](W& w) { return w.OpenEditRecordDialog(); },
       .undoName = "Edit Record"},
      {.command = kCmdDeleteRow,
       .look = {.at = {kInRecordMenu, "&Delete"}, .alsoAt = {kInRowMenu, "&Delete Row"}},
       .onState = [](C c) { return RecordChangeOutcome(DeleteRecordRow(c.state)); },
       .undoName = "Delete Row"},
      {.command = kCmdMoveRowUp,
       .look = {.at = {kInRowMenu, "Move Row &Up", nullptr, true}},
       .onState = [](C c) { return RecordChangeOutcome(MoveRecordRow(c.state, false)); }},
      {.command = kCmdMoveRowDown,
       .look = {.at = {kInRowMenu, "Move Row Do&wn"}},
       .onState = [](C c) { return RecordChangeOutcome(MoveRecordRow(c.state, true)); }},
      {.command = kCmdRestoreOrder,
       .look = {.at = {kInRowMenu, "&Restore Original Order", nullptr, true}},
       .onState = [](C c) { return table::UnSort(c.state.table, c.state.sort, c.header), R(); },
       .refresh = kOrder},

      // The Columns menu: the header menu's commands on a column asked for.
      {.command = kCmdMenuInsertColumn,
       .look = {.at = {kInColumnsMenu, "&Insert Col..."}},
       .onState =
           [](C c) {
             return OnAskedColumn(
                 c, [](C asked) { return RecordChangeOutcome(InsertRecordColumn(asked.state)); });
           }},
      {.command = kCmdMenuDeleteColumn,
       .look = {.at = {kInColumnsMenu, "&Delete Col..."}},
       .onState =
           [](C c) {
             return OnAskedColumn(
                 c, [](C asked) { return RecordChangeOutcome(DeleteRecordColumn(asked.state)); });
           }},
      {.command = kCmdMenuSetHeaderText,
       .look = {.at = {kInColumnsMenu, "Set &Header Text..."}},
       .onState = [](C c) { return OnAskedColumn(c, SetHeaderTextCommand); }},

      // The Actions menu. The find dialog lets the window go on; each of its searches runs
      // as a command of its own. Its case box may have changed the flag "&Case Sensitive
      // Sort" shows.
      {.command = kCmdFind,
       .look = {.at = {kInActionsMenu, "&Find"}, .keys = "Ctrl+F;F3"},
       .onWindow = Act<&W::ShowFindDialog>,
       .refresh = kRefreshMenus,
       .holdsFileCheck = false},
      // The filter box over the grid; what it asks for runs as a command of its own, on every
      // thread, with its progress and ESC.
      {.command = kCmdShowFilter,
       .look = {.at = {kInActionsMenu, "Fi&lter Rows"}, .keys = "Ctrl+Shift+F"},
       .onWindow = Act<&W::ShowFilterBar>},
      {.command = kCmdFilterRows,
       .onState =
           [](C c) {
             // The box may ask again while this one works; this one runs what it was asked.
             const table::RowFilter filter = c.state.filter;
             return table::FilterRowsCommand(c.state.table, c.state.sort, kVariant, filter, c.work);
           },
       .refresh = kOrder | kRefreshRowsShown | kRefreshCurrentRow,
       .longWork = table::window_texts::kFilteringWork},
      {.command = kCmdFont,
       .look = {.at = {kInActionsMenu, "Fo&nt", nullptr, true}, .keys = "Ctrl+Shift+T"},
       .onWindow = Act<&W::ChooseFont>},
      {.command = kCmdSetColumnWidths,
       .look = {.at = {kInActionsMenu, "&Set Column Widths"}, .keys = "Ctrl+W"},
       .onWindow =
           [](W& w) {
             w.FitColumnWidths();
             w.ApplyColumnWidths();
             return R();
           }},
      {.command = kCmdSortOriginalData,
       .look = {.at = {kInActionsMenu, "Sort &Original Data"}},
       .onState =
           [](C c) {
             return table::SortOriginalDataCommand(c.state.table, c.state.sort, c.header, c.work);
           },
       .refresh = kOrder,
       .longWork = table::window_texts::kSortingOriginalData},
      {.command = kCmdUnSort,
       .look = {.at = {kInActionsMenu, "&UnSort", nullptr, true}},
       .onState =
           [](C c) {
             table::SaveSortSpec(c.state.sort);
             table::UnSort(c.state.table, c.state.sort, c.header);
             return R();
           },
       .refresh = kOrder},
      {.command = kCmdReSort,
       .look = {.at = {kInActionsMenu, "&ReSort"}},
       .onState =
           [](C c) {
             R sorted;
             sorted.sort = table::ReSort(c.state.table, c.state.sort, kVariant, c.header);
             return sorted;
           },
       .refresh = kOrder},
      {.command = kCmdTrueImageSize,
       .look = {.at = {kInActionsMenu, "&True Image Size", nullptr, true}, .checkable = true},
       .onState =
           [](C c) {
             c.state.settings.TrueImageSize = table::ToggledFlag(c.state.settings.TrueImageSize);
             return R();
           },
       .refresh = kRefreshMenus},
      {.command = kCmdCaseSensitive,
       .look = {.at = {kInActionsMenu, "&Case Sensitive Sort"}, .checkable = true},
       .onState =
           [](C c) {
             c.state.sort.CaseSensitive = table::ToggledFlag(c.state.sort.CaseSensitive);
             return R();
           },
       .refresh = kRefreshMenus},

      // The Help menu: F1 opens the help pages, About lists the keys.
      {.command = kCmdHelpContents,
       .look = {.at = {kInHelpMenu, "&Help Contents"}, .keys = "F1"},
       .onWindow =
           [](W& w) {
             w.OpenHelpPage(QStringLiteral("index.html"));
             return R();
           }},
      {.command = kCmdAbout,
       .look = {.at = {kInHelpMenu, "&About"}},
       .onWindow = Act<&W::DisplayLocalHelp>},

      // The header menu, on the column whose header was right-clicked.
      {.command = kCmdInsertColumn,
       .look = {.at = {kInHeaderMenu, "&Insert Col"}},
       .onState = [](C c) { return RecordChangeOutcome(InsertRecordColumn(c.state)); }},
      {.command = kCmdDeleteColumn,
       .look = {.at = {kInHeaderMenu, "&Delete Col"}},
       .onState = [](C c) { return RecordChangeOutcome(DeleteRecordColumn(c.state)); }},
      {.command = kCmdSetHeaderText,
       .look = {.at = {kInHeaderMenu, "Set &Header Text"}},
       .onState = SetHeaderTextCommand},

      // The value box's menu: on the text box that has the focus.
      {.command = kCmdEditorCopy,
       .look = {.at = {kInEditorMenu, "&Copy"}, .shownKeys = "Ctrl+C"},
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Copy, W>},
      {.command = kCmdEditorCut,
       .look = {.at = {kInEditorMenu, "Cu&t"}, .shownKeys = "Ctrl+X"},
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Cut, W>},
      {.command = kCmdEditorPaste,
       .look = {.at = {kInEditorMenu, "&Paste"}, .shownKeys = "Ctrl+V"},
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Paste, W>},
      {.command = kCmdEditorDelete,
       .look = {.at = {kInEditorMenu, "&Delete"}, .shownKeys = "Del"},
       .onWindow = table::OnFocusedTextBox<table::TextBoxAction::Delete, W>},
      // Select Image runs in the record dialog, from its own menu.
      {.command = kCmdSelectImage, .look = {.at = {kInEditorMenu, "Select &Image", nullptr, true}}},

      // Keys only. ENTER counts only while the grid has the focus.
      {.command = kCmdOk,
       .look = {.shownKeys = "Return;Enter"},
       .onWindow = [](W& w) { return w.grid_->hasFocus() ? w.OpenEditRecordDialog() : R(); },
       .undoName = "Edit Record"},
      {.command = kCmdGoToRow, .look = {.keys = "Ctrl+G"}, .onState = GoToRowCommand},
      {.command = kCmdRedraw, .look = {.keys = "Ctrl+T"}, .refresh = kRefreshGrid},
      {.command = kCmdUnmarkRow,
       .look = {.keys = "Ctrl+U"},
       .onState =
           [](C c) {
             c.state.table.CurrentRow = -1;
             return R();
           },
       .refresh = kOrder},
  };
  return kCommands;
}

}  // namespace plankwright
