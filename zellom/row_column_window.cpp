// The window's side of the row and column commands (row_column_commands.h): the answer
// boxes, the busy cursor, the grid following the table's new shape, and what the user is
// told.

#include "busy_cursor.h"
#include "commands.h"
#include "core/code_page.h"
#include "grid/dialog_helpers.h"
#include "main_window.h"
#include "row_column_commands.h"
#include "window_texts.h"

namespace zellom {
namespace {

QString FromBytes(const std::string& bytes, table::AnsiCodePage page) {
  return QString::fromStdString(table::ToUtf8(bytes, page));
}

}  // namespace

// A running edit ends first, keeping what was typed: the cell under the editor may move or
// go, and a later keystroke or cancel must not write into whatever cell is current then.
void MainWindow::EndEditForCommand() {
  if (!EditorHasFocus()) return;
  ParkInPlaceEditor();
  grid_->setFocus();
}

void MainWindow::RunSelectCommand(int command) {
  EndEditForCommand();
  if (command == kCmdSelectRows) {
    SelectBlockRows(state_);
  } else if (command == kCmdSelectColumns) {
    SelectBlockColumns(state_);
  } else if (!SelectHeaderColumn(state_)) {
    return;
  }
  grid_->RedrawAll();
  RefreshCellStatus();
  grid_->EnsureCellVisible(state_.table.CurrentRow, state_.table.CurrentCol);
}

void MainWindow::RunShapeCommand(int command) {
  EndEditForCommand();
  ShapeCommandResult result;
  {
    // Inserting a row or a column moves the handles of every cell after it.
    const BusyCursor busy;
    switch (command) {
      case kCmdInsertRows:
        result = InsertBlockRows(state_);
        break;
      case kCmdDeleteRows:
        result = DeleteBlockRows(state_);
        break;
      case kCmdInsertColumns:
        result = InsertBlockColumns(state_);
        break;
      case kCmdDeleteColumns:
        result = DeleteBlockColumns(state_);
        break;
      case kCmdInsertHeaderColumn:
        result = InsertHeaderColumn(state_);
        break;
      case kCmdDeleteHeaderColumn:
        result = DeleteHeaderColumn(state_);
        break;
      default:
        return;
    }
    for (const table::ShapeChange& change : result.changes)
      grid_->ApplyShapeChange(change, kInsertedColumnWidth);
  }
  switch (result.outcome) {
    case ShapeCommandResult::Outcome::NoColumn:
      return;
    case ShapeCommandResult::Outcome::Refused:
      ui_.Beep();
      return;
    case ShapeCommandResult::Outcome::OutOfMemory:
      ui_.Beep();
      statusParts_[2]->setText(QString::fromUtf8(window_texts::kShapeNotChanged));
      return;
    case ShapeCommandResult::Outcome::Done:
      break;
  }
  // The rows and the current cell may have moved under the status line too.
  RefreshCellStatus();
  grid_->setFocus();
  grid_->RedrawAll();
  if (result.sort.invalidDates != 0) {
    ui_.ShowMessage(nullptr,
                    {FromBytes(table::InvalidDateMessage(result.sort), state_.table.CodePage),
                     QString(), table::kOk | table::kTaskModal, std::nullopt});
  }
}

void MainWindow::SetHeaderTextCommand() {
  if (!HasHeaderColumn(state_)) return;
  EndEditForCommand();
  const std::optional<QString> answer =
      table::CompactInputBox(ui_, this, QString::fromUtf8(window_texts::kHeaderTitleCaption),
                             FromBytes(HeaderTitle(state_), state_.table.CodePage));
  if (!answer) {
    CancelHeaderText(state_);
    return;
  }
  const std::string answerUtf8 = answer->toStdString();
  switch (SetHeaderText(state_, answerUtf8)) {
    case HeaderTextOutcome::Set:
      grid_->RedrawAll();
      break;
    case HeaderTextOutcome::Refused:
      table::CenteredMessageBox(ui_, this,
                                FromBytes(HeaderTextRefusal(state_.table), state_.table.CodePage),
                                table::kOk | table::kIconExclamation,
                                QString::fromUtf8(window_texts::kSetHeaderTextCaption));
      break;
    case HeaderTextOutcome::NotHeld:
      // As a typed character the code page cannot hold is refused in the editors.
      ui_.Beep();
      statusParts_[2]->setText(QString::fromStdString(HeaderTextNotHeld(state_, answerUtf8)));
      break;
    case HeaderTextOutcome::Unchanged:
    case HeaderTextOutcome::NoColumn:
      break;
  }
}

void MainWindow::GoToCellCommand() {
  EndEditForCommand();
  const std::optional<QString> answer =
      table::CompactInputBox(ui_, this, QString::fromUtf8(window_texts::kGoToCellCaption),
                             QString::fromStdString(GoToCellDefault(state_.table)));
  if (!answer || !GoToCell(state_, answer->toStdString())) return;
  grid_->RedrawAll();
  RefreshCellStatus();
  grid_->EnsureCellVisible(state_.table.CurrentRow, state_.table.CurrentCol);
}

}  // namespace zellom
