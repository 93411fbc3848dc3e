#pragma once

// Texts only Zellom's window shows. The texts both programs show are in grid/window_texts.h,
// the core's in core/messages.h.

namespace zellom::window_texts {

// The title without a file; a file's name follows after table::document_texts::kTitleGap.
inline constexpr const char* kCaption = "Zellom   v3.02";

// A command that ran out of memory before it finished.
inline constexpr const char* kCommandOutOfMemory = "Not enough memory to finish the command.";

}  // namespace zellom::window_texts
