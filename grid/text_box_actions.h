#pragma once

// The clipboard commands of the editors' context menus, on the text box that has the focus.

namespace table {

enum class TextBoxAction { Cut, Copy, Paste, Delete };

// Runs `action` on the focused line or text box; nothing when the focus is elsewhere. Delete,
// like a clear, takes the selection only: without one it deletes nothing.
void RunOnFocusedTextBox(TextBoxAction action);

}  // namespace table
