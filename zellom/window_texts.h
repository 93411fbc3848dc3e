#pragma once

// Texts only Zellom's window shows. The texts both programs show are in grid/window_texts.h,
// the core's in core/messages.h.

namespace zellom::window_texts {

// The title without a file; a file's name follows after table::document_texts::kTitleGap.
inline constexpr const char* kCaption = "Zellom   v3.02";

// A command that ran out of memory before it finished.
inline constexpr const char* kCommandOutOfMemory =
    "  Not finished: not enough memory for the command";

// Block commands refused or cut short for want of memory.
inline constexpr const char* kUndoNotRecorded =
    "  Not done: not enough memory to keep the cells for undo";
inline constexpr const char* kCopyNotMade = "  Not done: not enough memory for the cells' text";
inline constexpr const char* kPasteNotStored =
    "  Not all written: not enough memory to store the cells' texts";

// The captions of the row and column commands' input boxes, which carry their question.
inline constexpr const char* kHeaderTitleCaption = "Enter Header Title:";
inline constexpr const char* kGoToCellCaption = "Enter Col,Row:";
// A refused "Set Header Text" answer: "<start><the separator><end>", the separator in quotes
// (TAB for a tab).
inline constexpr const char* kSetHeaderTextCaption = "Set Header Text";
inline constexpr const char* kTitleRefused =
    "The title was not changed: a column title cannot hold the separator ";
inline constexpr const char* kTitleRefusedEnd =
    " or a line break, since the file would no longer read back with its columns.";
// A row or column change the table had no memory for: the table stays as it was.
inline constexpr const char* kShapeNotChanged =
    "  Not changed: not enough memory for the rows or columns";

}  // namespace zellom::window_texts
