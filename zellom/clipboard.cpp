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

// What a paste leaves.
CommandResult BlockResult(BlockOutcome outcome) {
  switch (outcome) {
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
    // undo step holds them.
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
  CommandResult pasted = BlockResult(PasteBlockText(c.state, table::FromUtf8(utf8, t.CodePage)));
  pasted.changed |= table::kMarkedChanged;
  return pasted;
}

}  // namespace zellom
