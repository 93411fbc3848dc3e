#pragma once

// The clipboard commands of the editors' context menus, on the text box that has the focus.

#include "grid/rules/command_result.h"

namespace table {

enum class TextBoxAction { Cut, Copy, Paste, Delete };

// Runs `action` on the focused line or text box; nothing when the focus is elsewhere. Delete,
// like a clear, takes the selection only: without one it deletes nothing.
void RunOnFocusedTextBox(TextBoxAction action);

// The same as a row of a program's command table: a command on any window that changes nothing
// the window shows.
template <TextBoxAction kAction, typename Window>
CommandResult OnFocusedTextBox(Window&) {
  RunOnFocusedTextBox(kAction);
  return {};
}

}  // namespace table
