#pragma once

// Texts the programs' windows show, shared by both programs, in one place so that the windows
// and the tests agree. Core's own texts (file errors, the document's questions and captions)
// are in core/messages.h.

namespace table::window_texts {

inline constexpr const char* kSummaryReportCaption = "Summary Report";
inline constexpr const char* kLocalHelpCaption = "Local Help";
// "invalid date <cell>", then "\n<N> more cells hold invalid dates" when there were more.
// A sort whose keys did not fit in memory.
inline constexpr const char* kSortOutOfMemory =
    "Not enough memory to sort the rows. They are shown unsorted.";
inline constexpr const char* kInvalidDate = "invalid date ";
inline constexpr const char* kMoreInvalidDates = " more cells hold invalid dates";
// "  Not typed: \"<character>\" (U+XXXX) cannot be stored in a <code page> file"
inline constexpr const char* kNotTyped = "  Not typed: ";
// A keystroke whose text the cell store could not take: the cell keeps what it had.
inline constexpr const char* kCellTextNotStored =
    "  Not typed: not enough memory to store the cell's text";

// Save As's choice of code page: "<own code page>" + kOwnCodePage, "UTF-8" + kUtf8CodePage.
inline constexpr const char* kSaveCodePageLabel = "Code page of the saved file:";
inline constexpr const char* kOwnCodePage = " (the table's own)";
inline constexpr const char* kUtf8CodePage = " (holds every character)";

// The Edit Record dialog.
inline constexpr const char* kEditRecordCaption = "Edit Record";
inline constexpr const char* kRecordChangedCaption = "Save File";
inline constexpr const char* kRecordChangedQuestion = "Record has changed. Save changes?";
inline constexpr const char* kSelectImageCaption = "Open File";
inline constexpr const char* kSelectImageFilter = "Images (*.bmp *.jpg *.gif *.png)";
// Shown in the picture area instead of a picture that needs more memory than decoding may take.
inline constexpr const char* kPictureTooLarge = "Picture too large to show";

}  // namespace table::window_texts
