// The commands that take their answer from an input box: Set Header Text, Ctrl+G and the
// column number of the Columns menu.

#include <algorithm>

#include "core/code_page.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"
#include "plankwright/rules/record_commands.h"
#include "plankwright/window/command_table.h"
#include "plankwright/window/window_texts.h"

namespace plankwright {

// Asks for a title, a row or a column number in an input box, lets the record rules interpret the
// answer and stores what they accept in the shared state. The commands repaint nothing themselves:
// the result they return carries the refresh, the beep or the message box. OnAskedColumn puts the
// same question in front of another command and hands back that command's result.
CommandResult SetHeaderTextCommand(const CommandContext& c) {
  PlankwrightState& state = c.state;
  const int32_t column = state.ContextColumn;
  // Columns count from 1 here; 0, set whenever a table is bound, means that no column was chosen.
  if (column < 1 || column > state.table.ColCount) return {};
  const QString title = QString::fromStdString(
      table::ToUtf8(state.table.HeaderTitles[static_cast<size_t>(column)], state.table.CodePage));
  const std::optional<QString> answer = table::CompactInputBox(
      c.ui, c.window, QString::fromUtf8(window_texts::kHeaderTitleCaption), title);
  // A cancelled box goes on as an empty title, so SetHeaderTitle cannot tell the two apart.
  const std::string answerUtf8 = answer ? answer->toStdString() : std::string();
  // Asking for a title marks the table changed, whatever the answer.
  CommandResult result;
  result.changed = table::kMarkedChanged;
  switch (SetHeaderTitle(state, answerUtf8)) {
    case table::TitleOutcome::Set:
      result.refresh = kRefreshHeader | kRefreshGrid | kRefreshStatus;
      result.changed |= table::kChangedTitles;
      break;
    case table::TitleOutcome::Refused:
      result.box = table::CommandBox{
          table::ToUtf8(table::TitleRefusalText(state.table), state.table.CodePage),
          table::window_texts::kSetHeaderTextCaption, table::kOk | table::kIconExclamation, true};
      break;
    case table::TitleOutcome::NotHeld:
      // As a typed character the code page cannot hold is refused in the record dialog.
      result.beep = true;
      result.status = table::TitleNotHeldText(state.table, answerUtf8);
      break;
    case table::TitleOutcome::Unchanged:
      break;
  }
  return result;
}

CommandResult GoToRowCommand(const CommandContext& c) {
  table::Table& t = c.state.table;
  // The box counts rows from 1, so current row 4 is offered as 5.
  const QString initial = QStringLiteral(" %1").arg(t.CurrentRow + 1);
  const std::optional<QString> answer = table::CompactInputBox(
      c.ui, c.window, QString::fromUtf8(window_texts::kGoToRowCaption), initial);
  if (!answer) return {};
  const std::optional<int32_t> row = GoToRowTarget(t, answer->toStdString());
  if (!row) return {};
  t.CurrentRow = *row;
  return CommandResult::Refreshing(kRefreshCurrentRow | kRefreshGrid | kRefreshStatus);
}

CommandResult OnAskedColumn(const CommandContext& c,
                            CommandResult (*command)(const CommandContext& c)) {
  PlankwrightState& state = c.state;
  // With no context column the offer is 1, since max(1, 0) is 1.
  const int32_t offered = std::max(1, state.ContextColumn);
  const std::optional<QString> answer =
      table::CompactInputBox(c.ui, c.window, QString::fromUtf8(window_texts::kColumnNumberCaption),
                             QStringLiteral(" %1").arg(offered));
  if (!answer) return {};
  const std::optional<int32_t> column = ColumnNumberTarget(state.table, answer->toStdString());
  if (!column) return CommandResult::Refused();
  // Set before the call, because the command gets only the context and finds its column there. The
  // choice stays in force afterwards.
  state.ContextColumn = *column;
  return command(c);
}

}  // namespace plankwright
