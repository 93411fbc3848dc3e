#pragma once

// Texts only Zellom's window shows. The texts both programs show are in grid/window_texts.h,
// the core's in core/messages.h.

namespace zellom::window_texts {

// The title without a file; a file's name follows after table::document_texts::kTitleGap.
inline constexpr const char* kCaption = "Zellom   v3.02";

// Status part 3 after "Sum Selected Cells"; the sum in the number-to-text form follows.
inline constexpr const char* kSumPrefix = "Sum: ";
// A format or fill that the cell store could not finish: the cells not reached keep their texts.
inline constexpr const char* kCellsNotStored =
    "  Not done: not enough memory to store the cells' new texts";

}  // namespace zellom::window_texts
