// The commands that take their answer from an input box: Set Header Text and Ctrl+G.

#include "core/code_page.h"
#include "grid/dialog_helpers.h"
#include "main_window.h"
#include "row_column_commands.h"
#include "window_texts.h"

namespace zellom {

CommandResult MainWindow::SetHeaderTextCommand() {
  if (!HasHeaderColumn(state_)) return {};
  const std::optional<QString> answer = table::CompactInputBox(
      ui_, this, QString::fromUtf8(window_texts::kHeaderTitleCaption), Shown(HeaderTitle(state_)));
  // Asking for a title marks the table changed, whatever the answer.
  CommandResult result;
  result.changed = table::kMarkedChanged;
  if (!answer) {
    CancelHeaderText(state_);
    return result;
  }
  const std::string answerUtf8 = answer->toStdString();
  switch (SetHeaderText(state_, answerUtf8)) {
    case HeaderTextOutcome::Set:
      result.refresh = kRefreshGrid;
      result.changed |= table::kChangedTitles;
      break;
    case HeaderTextOutcome::Refused:
      result.box = table::CommandBox{
          table::ToUtf8(HeaderTextRefusal(state_.table), state_.table.CodePage),
          window_texts::kSetHeaderTextCaption, table::kOk | table::kIconExclamation, true};
      break;
    case HeaderTextOutcome::NotHeld:
      // As a typed character the code page cannot hold is refused in the editors.
      result = CommandResult::RefusedWith(HeaderTextNotHeld(state_, answerUtf8));
      break;
    case HeaderTextOutcome::Unchanged:
    case HeaderTextOutcome::NoColumn:
      break;
  }
  return result;
}

CommandResult MainWindow::GoToCellCommand() {
  const std::optional<QString> answer =
      table::CompactInputBox(ui_, this, QString::fromUtf8(window_texts::kGoToCellCaption),
                             QString::fromStdString(GoToCellDefault(state_.table)));
  if (!answer || !GoToCell(state_, answer->toStdString())) return {};
  return CommandResult::Refreshing(kRefreshGrid | kRefreshStatus | kRefreshCurrentCell);
}

}  // namespace zellom
