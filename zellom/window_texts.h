#pragma once

// Texts only Zellom's window shows. The texts both programs show are in grid/window_texts.h,
// the core's in core/messages.h.

namespace zellom::window_texts {

// The title without a file; a file's name follows after table::document_texts::kTitleGap.
inline constexpr const char* kCaption = "Zellom   v3.02";

// Block commands refused or cut short for want of memory.
inline constexpr const char* kUndoNotRecorded =
    "  Not done: not enough memory to keep the cells for undo";
inline constexpr const char* kCopyNotMade = "  Not done: not enough memory for the cells' text";
inline constexpr const char* kPasteNotStored =
    "  Not all written: not enough memory to store the cells' texts";

}  // namespace zellom::window_texts
