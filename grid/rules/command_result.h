#pragma once

// What a command asks of its window once it has run: one value, whatever the command, so that
// the one runner (command_runner.h) applies every command's outcome the same way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/table_shape.h"
#include "grid/rules/sort.h"
#include "grid/rules/window_texts.h"

namespace table {

// What a command changed, for the journal's check and for undo.
enum CommandChange : uint32_t {
  kChangedNothing = 0,
  kChangedCells = 1u << 0,
  kChangedTitles = 1u << 1,
  kChangedShape = 1u << 2,
  kChangedOrder = 1u << 3,     // the display order, DX
  kChangedSettings = 1u << 4,  // a setting the window shows
  // A load put another table in place of the old one: whatever it says of Dirty, the journal
  // was started anew for it.
  kChangedTable = 1u << 5,
  // Marked changed and nothing else: Paste marks the table before it reads the clipboard,
  // also when that holds nothing it can paste.
  kMarkedChanged = 1u << 6,
};

// A message box to show, in UTF-8.
struct CommandBox {
  std::string text;
  std::string caption;
  unsigned style = 0;   // the message style bits of platform/ui_services.h
  bool centred = true;  // over the main window; else where the platform puts it
};

struct CommandResult {
  bool beep = false;
  // The status line's third part, in UTF-8; nothing leaves it as it is.
  std::optional<std::string> status;
  std::optional<CommandBox> box;
  // The program's refresh bits (its command table's Refresh), added to the row's own.
  uint32_t refresh = 0;
  // The shape changes made, in order: the grid follows them (the sort and the selection
  // followed inside the command).
  std::vector<ShapeChange> shapeChanges;
  // A sort's report: its boxes for memory that ran out and for invalid dates.
  SortReport sort;
  uint32_t changed = kChangedNothing;
  // ESC stopped the command and it put back all it had changed: the runner forgets its undo
  // step, so that what there was to undo and redo stays as it was.
  bool stopped = false;

  // A command that was refused: a beep, nothing else.
  static CommandResult Refused() {
    CommandResult r;
    r.beep = true;
    return r;
  }
  // A beep and why, in the status line.
  static CommandResult RefusedWith(std::string why) {
    CommandResult r = Refused();
    r.status = std::move(why);
    return r;
  }
  static CommandResult Refreshing(uint32_t refresh) {
    CommandResult r;
    r.refresh = refresh;
    return r;
  }
};

// What a command that ran out of memory leaves: a beep and a word in the status line. The
// edits made so far stay, and the window shows the table as it now is.
inline CommandResult OutOfMemoryResult() {
  return CommandResult::RefusedWith(window_texts::kCommandOutOfMemory);
}

}  // namespace table
