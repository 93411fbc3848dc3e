#pragma once

// Texts only Zellom's window shows. The texts both programs show are in grid/rules/window_texts.h,
// the core's in core/messages.h.

#include "grid/rules/window_texts.h"

namespace zellom::window_texts {

// The title without a file; a file's name follows after table::document_texts::kTitleGap.
inline constexpr const char* kCaption = "Zellom   v3.02";

// Status part 3 after "Sum Selected Cells"; the sum in the number-to-text form follows.
inline constexpr const char* kSumPrefix = "Sum: ";
// A format or fill that the cell store could not finish: the cells not reached keep their texts.
inline constexpr const char* kCellsNotStored =
    "  Not done: not enough memory to store the cells' new texts";
// Block commands refused or cut short for want of memory.
inline constexpr const char* kCopyNotMade = "  Not done: not enough memory for the cells' text";
inline constexpr const char* kPasteNotStored =
    "  Not all written: not enough memory to store the cells' texts";

// F1 or a tutorial whose page is not installed: "Help page not found: <page>".
using table::window_texts::kHelpPageMissing;

// The captions of the row and column commands' input boxes, which carry their question.
// A long print job shows "  Printing ... 42%  (ESC stops)" while it runs.
inline constexpr const char* kPrinting = "  Printing ... ";
// The long block commands name what they do in their progress (table::window_texts::kWorking):
// "  Copying ... 42%  (ESC stops)".
inline constexpr const char* kCopying = "  Copying";
inline constexpr const char* kCutting = "  Cutting";
inline constexpr const char* kDeleting = "  Deleting";
inline constexpr const char* kFormatting = "  Formatting";
inline constexpr const char* kFilling = "  Filling";
inline constexpr const char* kPasting = "  Pasting";
// ESC stopped a print job: a file was left as it was; a printer got the pages printed so far.
inline constexpr const char* kPrintStopped = "  Printing stopped: no file was written";
inline constexpr const char* kPrintStoppedPartlySent =
    "  Printing stopped: the pages printed so far still go to the printer";

inline constexpr const char* kHeaderTitleCaption = "Enter Header Title:";
inline constexpr const char* kGoToCellCaption = "Enter Col,Row:";
// A refused "Set Header Text" answer (both programs' text).
using table::window_texts::kSetHeaderTextCaption;
using table::window_texts::kTitleRefused;
using table::window_texts::kTitleRefusedEnd;
// A row or column change the table had no memory for: the table stays as it was.
inline constexpr const char* kShapeNotChanged =
    "  Not changed: not enough memory for the rows or columns";

// What assistive technology names the two editors.
inline constexpr const char* kInPlaceEditorName = "Cell editor";
inline constexpr const char* kFixedEditorName = "Fixed cell editor";

}  // namespace zellom::window_texts
