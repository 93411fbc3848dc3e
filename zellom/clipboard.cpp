// The window's side of the block commands: the clipboard and what the user is told around the
// rules of clipboard_commands.h.

#include <new>

#include "clipboard_commands.h"
#include "grid/held_characters.h"
#include "grid/window_texts.h"
#include "main_window.h"
#include "window_texts.h"

namespace zellom {
namespace {

QString FromTableBytes(const std::string& bytes, table::AnsiCodePage page) {
  return QString::fromStdString(table::ToUtf8(bytes, page));
}

// What a paste or an undo leaves.
CommandResult BlockResult(BlockOutcome outcome, const std::string& notHeld) {
  switch (outcome) {
    case BlockOutcome::NotHeld:
      // Paste refused its character before: only undo names one here.
      return notHeld.empty() ? CommandResult::Refused() : CommandResult::RefusedWith(notHeld);
    case BlockOutcome::NothingToDo:
      return CommandResult::Refused();
    case BlockOutcome::OutOfMemory:
      return CommandResult::RefusedWith(window_texts::kPasteNotStored);
    case BlockOutcome::Done:
      break;
  }
  CommandResult done = CommandResult::Refreshing(kRefreshStatus);
  done.changed = table::kChangedCells;
  return done;
}

}  // namespace

std::string MainWindow::CharacterRefusal(char32_t c) const {
  return table::CharacterNotHeldText(c, state_.table.CodePage);
}

CommandResult MainWindow::CopyCommand(CopyAction action) {
  const std::optional<BlockCopy> copy = CopyBlocks(state_, action);
  if (!copy) return CommandResult::RefusedWith(window_texts::kCopyNotMade);
  if (action == CopyAction::Delete) return {};
  try {
    ui_.SetClipboardTexts(FromTableBytes(copy->text, state_.table.CodePage),
                          QString::fromStdString(copy->html));
  } catch (const std::bad_alloc&) {
    // Like a clipboard that cannot be opened: a Cut has still emptied the cells, and its
    // undo record holds them.
    return CommandResult::RefusedWith(window_texts::kCopyNotMade);
  }
  return {};
}

CommandResult MainWindow::PasteCommand() {
  const std::string utf8 = ui_.ClipboardText().toStdString();
  // A character the table's code page has no byte for is refused as the editors refuse it,
  // rather than stored as something else.
  // Nothing is pasted, so nothing is marked changed either.
  if (const auto c = table::FirstCharacterNotHeld(utf8, state_.table.CodePage)) {
    return CommandResult::RefusedWith(
        table::CharacterNotHeldText(*c, state_.table.CodePage, table::window_texts::kNotPasted));
  }
  CommandResult pasted = BlockResult(
      PasteBlockText(state_, table::FromUtf8(utf8, state_.table.CodePage)), std::string());
  pasted.changed |= table::kMarkedChanged;
  return pasted;
}

CommandResult MainWindow::UndoCommand() {
  char32_t notHeld = 0;
  const BlockOutcome outcome = UndoLast(state_, &notHeld);
  return BlockResult(outcome, outcome == BlockOutcome::NotHeld ? CharacterRefusal(notHeld) : "");
}

}  // namespace zellom
