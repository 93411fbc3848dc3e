// The window's side of the block commands: the clipboard, the beeps, the busy cursor and the
// repaint around the rules of clipboard_commands.h.

#include <new>

#include "busy_cursor.h"
#include "clipboard_commands.h"
#include "grid/held_characters.h"
#include "main_window.h"
#include "window_texts.h"

namespace zellom {
namespace {

QString FromTableBytes(const std::string& bytes, table::AnsiCodePage page) {
  return QString::fromStdString(table::ToUtf8(bytes, page));
}

}  // namespace

void MainWindow::RefuseBlockCommand(const char* why) {
  ui_.Beep();
  statusParts_[2]->setText(QString::fromUtf8(why));
}

void MainWindow::CopyCommand(CopyAction action) {
  const BusyCursor busy;
  const std::optional<BlockCopy> copy = CopyBlocks(state_, action);
  if (!copy) {
    RefuseBlockCommand(window_texts::kCopyNotMade);
    return;
  }
  if (action == CopyAction::Delete) return;
  try {
    ui_.SetClipboardTexts(FromTableBytes(copy->text, state_.table.CodePage),
                          QString::fromStdString(copy->html));
  } catch (const std::bad_alloc&) {
    // Like a clipboard that cannot be opened: a Cut has still emptied the cells, and its
    // undo record holds them.
    RefuseBlockCommand(window_texts::kCopyNotMade);
  }
}

void MainWindow::PasteCommand() {
  // What was typed is already in the cell: a later ESC must not take it back over what the
  // command writes.
  EndEditForCommand();
  const BusyCursor busy;
  const std::string utf8 = ui_.ClipboardText().toStdString();
  // A character the table's code page has no byte for is refused as the editors refuse it,
  // rather than stored as something else.
  // Nothing is pasted, so nothing is marked changed either.
  if (const auto c = table::FirstCharacterNotHeld(utf8, state_.table.CodePage)) {
    ui_.Beep();
    statusParts_[2]->setText(QString::fromStdString(
        table::CharacterNotHeldText(*c, state_.table.CodePage, table::window_texts::kNotPasted)));
    return;
  }
  switch (PasteBlockText(state_, table::FromUtf8(utf8, state_.table.CodePage))) {
    case BlockOutcome::NotHeld:  // refused above
    case BlockOutcome::NothingToDo:
      ui_.Beep();
      break;
    case BlockOutcome::OutOfMemory:
      RefuseBlockCommand(window_texts::kPasteNotStored);
      break;
    case BlockOutcome::Done:
      RefreshCellStatus();
      break;
  }
}

void MainWindow::UndoCommand() {
  // What was typed is already in the cell: a later ESC must not take it back over what the
  // command writes.
  EndEditForCommand();
  const BusyCursor busy;
  char32_t notHeld = 0;
  switch (UndoLast(state_, &notHeld)) {
    case BlockOutcome::NotHeld:
      RefuseCharacter(notHeld);
      break;
    case BlockOutcome::NothingToDo:
      ui_.Beep();
      break;
    case BlockOutcome::OutOfMemory:
      RefuseBlockCommand(window_texts::kPasteNotStored);
      break;
    case BlockOutcome::Done:
      RefreshCellStatus();
      break;
  }
}

}  // namespace zellom
