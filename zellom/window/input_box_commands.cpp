// The commands that take their answer from an input box: Set Header Text and Ctrl+G.

#include "core/code_page.h"
#include "grid/widgets/dialog_helpers.h"
#include "zellom/commands/row_column_commands.h"
#include "zellom/commands/window_texts.h"
#include "zellom/window/command_table.h"

namespace zellom {
namespace {

QString FromBytes(const std::string& bytes, table::AnsiCodePage page) {
  return QString::fromStdString(table::ToUtf8(bytes, page));
}

}  // namespace

CommandResult SetHeaderTextCommand(const CommandContext& c) {
  ZellomState& state = c.state;
  if (!HasHeaderColumn(state)) return {};
  const std::optional<QString> answer =
      table::CompactInputBox(c.ui, c.window, QString::fromUtf8(window_texts::kHeaderTitleCaption),
                             FromBytes(HeaderTitle(state), state.table.CodePage));
  // Asking for a title marks the table changed, whatever the answer.
  CommandResult result;
  result.changed = table::kMarkedChanged;
  if (!answer) {
    CancelHeaderText(state);
    return result;
  }
  const std::string answerUtf8 = answer->toStdString();
  switch (SetHeaderText(state, answerUtf8)) {
    case HeaderTextOutcome::Set:
      result.refresh = kRefreshGrid;
      result.changed |= table::kChangedTitles;
      break;
    case HeaderTextOutcome::Refused:
      result.box = table::CommandBox{
          table::ToUtf8(HeaderTextRefusal(state.table), state.table.CodePage),
          window_texts::kSetHeaderTextCaption, table::kOk | table::kIconExclamation, true};
      break;
    case HeaderTextOutcome::NotHeld:
      // As a typed character the code page cannot hold is refused in the editors.
      result = CommandResult::RefusedWith(HeaderTextNotHeld(state, answerUtf8));
      break;
    case HeaderTextOutcome::Unchanged:
    case HeaderTextOutcome::NoColumn:
      break;
  }
  return result;
}

CommandResult GoToCellCommand(const CommandContext& c) {
  ZellomState& state = c.state;
  const std::optional<QString> answer =
      table::CompactInputBox(c.ui, c.window, QString::fromUtf8(window_texts::kGoToCellCaption),
                             QString::fromStdString(GoToCellDefault(state.table)));
  if (!answer || !GoToCell(state, answer->toStdString())) return {};
  return CommandResult::Refreshing(kRefreshGrid | kRefreshStatus | kRefreshCurrentCell);
}

}  // namespace zellom
