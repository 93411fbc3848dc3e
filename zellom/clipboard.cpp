// The block commands on the clipboard (through the UI services) and what the user is told,
// around the rules of clipboard_commands.h.

#include <new>

#include "clipboard_commands.h"
#include "command_table.h"
#include "core/code_page.h"
#include "grid/held_characters.h"
#include "window_texts.h"

namespace zellom {
namespace {

QString FromTableBytes(const std::string& bytes, table::AnsiCodePage page) {
  return QString::fromStdString(table::ToUtf8(bytes, page));
}

std::string CharacterRefusal(char32_t c, const table::Table& t) {
  return table::CharacterNotHeldText(c, t.CodePage);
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

CommandResult CopyCommand(const CommandContext& c, CopyAction action) {
  const std::optional<BlockCopy> copy = CopyBlocks(c.state, action);
  if (!copy) return CommandResult::RefusedWith(window_texts::kCopyNotMade);
  if (action == CopyAction::Delete) return {};
  try {
    c.ui.SetClipboardTexts(FromTableBytes(copy->text, c.state.table.CodePage),
                           QString::fromStdString(copy->html));
  } catch (const std::bad_alloc&) {
    // Like a clipboard that cannot be opened: a Cut has still emptied the cells, and its
    // undo record holds them.
    return CommandResult::RefusedWith(window_texts::kCopyNotMade);
  }
  return {};
}

CommandResult PasteCommand(const CommandContext& c) {
  table::Table& t = c.state.table;
  const std::string utf8 = c.ui.ClipboardText().toStdString();
  // A character the table's code page has no byte for is refused as the editors refuse it,
  // rather than stored as something else.
  // Nothing is pasted, so nothing is marked changed either.
  if (const auto notHeld = table::FirstCharacterNotHeld(utf8, t.CodePage)) {
    return CommandResult::RefusedWith(
        table::CharacterNotHeldText(*notHeld, t.CodePage, table::window_texts::kNotPasted));
  }
  CommandResult pasted =
      BlockResult(PasteBlockText(c.state, table::FromUtf8(utf8, t.CodePage)), std::string());
  pasted.changed |= table::kMarkedChanged;
  return pasted;
}

CommandResult UndoCommand(const CommandContext& c) {
  char32_t notHeld = 0;
  const BlockOutcome outcome = UndoLast(c.state, &notHeld);
  return BlockResult(
      outcome, outcome == BlockOutcome::NotHeld ? CharacterRefusal(notHeld, c.state.table) : "");
}

}  // namespace zellom
