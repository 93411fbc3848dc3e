#pragma once

// Texts only Plankwright's window shows. The texts both programs show are in
// grid/rules/window_texts.h, the core's in core/messages.h.

namespace plankwright::window_texts {

// The caption the window is created with (two blanks before "v").
inline constexpr const char* kStartCaption = "Plankwright  v1.4";
// The title without a file (three blanks); a file's name follows after
// table::document_texts::kTitleGap.
inline constexpr const char* kCaption = "Plankwright   v1.4";
inline constexpr const char* kVersionLine = "Plankwright v1.4";
// The caption of the save question before New and Open.
inline constexpr const char* kOpenFileCaption = "Open File";
inline constexpr const char* kNewFileCaption = "New File";
inline constexpr const char* kHeaderTitleCaption = "Enter Header Title:";
inline constexpr const char* kGoToRowCaption = "GoTo Row:";
// Asked by the column commands of the menu bar.
inline constexpr const char* kColumnNumberCaption = "Column Number:";

}  // namespace plankwright::window_texts
