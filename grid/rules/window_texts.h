#pragma once

// Texts the programs' windows show, shared by both programs, in one place so that the windows
// and the tests agree. Core's own texts (file errors, the document's questions and captions)
// are in core/messages.h.

namespace table::window_texts {

inline constexpr const char* kSummaryReportCaption = "Summary Report";
// The status line of a table read with another delimiter than its name's ending asks for:
// "; separated", "TAB separated".
inline constexpr const char* kSeparated = " separated";
inline constexpr const char* kLocalHelpCaption = "Local Help";
// "invalid date <cell>", then "\n<N> more cells hold invalid dates" when there were more.
// A command that ran out of memory before it finished.
inline constexpr const char* kCommandOutOfMemory =
    "  Not finished: not enough memory for the command";
// A sort whose keys did not fit in memory.
inline constexpr const char* kSortOutOfMemory =
    "Not enough memory to sort the rows. They are shown unsorted.";
inline constexpr const char* kInvalidDate = "invalid date ";
inline constexpr const char* kMoreInvalidDates = " more cells hold invalid dates";
// "  Not typed: \"<character>\" (U+XXXX) cannot be stored in a <code page> file"
inline constexpr const char* kNotTyped = "  Not typed: ";
// The same for a paste, and for a replacement text that holds such a character.
inline constexpr const char* kNotPasted = "  Not pasted: ";
inline constexpr const char* kNotReplaced = "  Not replaced: ";
// Undo and redo name the step: "Undone: Paste (3 x 2 cells)", "Redone: Insert Rows".
inline constexpr const char* kUndone = "Undone: ";
inline constexpr const char* kRedone = "Redone: ";
// The undo steps took all the memory they may: the oldest went (said once each time).
inline constexpr const char* kUndoStepsDropped =
    "  Undo: the oldest steps were let go to stay within memory";
// A command whose changes there was no memory to keep for undo: they were taken back.
inline constexpr const char* kUndoNotKept =
    "  Not done: not enough memory to keep the cells for undo";
// An undo or redo that ran out of memory part way: what it reached stays, no step is left.
inline constexpr const char* kUndoOutOfMemory =
    "  Not finished: not enough memory to undo; the undo steps were let go";
// A keystroke whose text the cell store could not take: the cell keeps what it had.
inline constexpr const char* kCellTextNotStored =
    "  Not typed: not enough memory to store the cell's text";

// The find dialog of each program, and what a search reports.
inline constexpr const char* kFindReplaceCaption = "Find & Replace";
inline constexpr const char* kFindCaption = "Find";
inline constexpr const char* kFindThisLabel = "Find This:";
inline constexpr const char* kReplaceWithLabel = "Replace With:";
inline constexpr const char* kFindNextButton = "Find Next";
inline constexpr const char* kFindPrevButton = "Find Prev";
inline constexpr const char* kReplaceButton = "Replace";
inline constexpr const char* kCaseSensitiveBox = "Case Sensitive";
inline constexpr const char* kWholeWordsBox = "Whole words";
inline constexpr const char* kRegexBox = "Regular expression";
inline constexpr const char* kInSelectionBox = "In selection";
inline constexpr const char* kCountButton = "Count";
inline constexpr const char* kReplaceAllButton = "Replace All";
// ESC during a count or a Replace All; the latter leaves every cell as it was.
inline constexpr const char* kCountStopped = "  Count stopped";
inline constexpr const char* kReplaceAllStopped = "  Replace All stopped: nothing changed";
// "The replacement cannot be made: <PCRE2's reason>", in a box with caption kFindTextCaption.
inline constexpr const char* kReplacementFailed = "The replacement cannot be made: ";
inline constexpr const char* kFindTextCaption = "Find Text";
// A regular expression that back-tracked past the matching's limits on a cell, in the same box:
// "<kPatternTooComplex> (match limit exceeded)", and after a Replace All kNothingReplaced.
inline constexpr const char* kPatternTooComplex =
    "The regular expression is too complex to search these cells";
inline constexpr const char* kNothingReplaced = ". Nothing was replaced.";
inline constexpr const char* kNotFoundToEnd =
    "Match not found between current position and end of document!";
inline constexpr const char* kNotFoundToBeginning =
    "Match not found between current position and beginning of document!";
// A long search shows "  Searching ... 42%  (ESC stops)" while it runs.
inline constexpr const char* kSearching = "  Searching ... ";
// A search's or a Replace All's work in the long-command progress: "  Searching ... 42%".
inline constexpr const char* kSearchingWork = "  Searching";
inline constexpr const char* kEscStops = "%  (ESC stops)";
// A long command shows what it does and how far it got: "  Copying ... 42%  (ESC stops)".
inline constexpr const char* kWorking = " ... ";
// Sort Original Data's progress: "  Sorting Original Data ... 42%  (ESC stops)".
inline constexpr const char* kSortingOriginalData = "  Sorting Original Data";
// A long command that ESC stopped changed nothing.
inline constexpr const char* kCommandStopped = "  Stopped: nothing was changed";
// The row filter: its box, its column choice, and what it reports. The status line says
// "  1,204 of 10,000,000 rows" while it hides rows.
inline constexpr const char* kRowsShown = " rows";
inline constexpr const char* kFilterRowsTip = "Show only the rows that match";
inline constexpr const char* kFilterPlaceholder = "Filter rows";
inline constexpr const char* kFilterAnyColumn = "All columns";
inline constexpr const char* kFilteringWork = "  Filtering";
inline constexpr const char* kNoRowMatches =
    "  No row matches the filter: the rows shown stay as they were";
inline constexpr const char* kEveryRowShown = "  Every row is shown";
// A delete took every row the filter showed: the rows left are shown, and the filter is off.
inline constexpr const char* kFilterEmptied = "  No row of the filter is left: every row is shown";
// The status line's progress bar while a file loads; %p is the percentage.
inline constexpr const char* kLoadingFormat = "  Loading ... %p%  (ESC stops)";
inline constexpr const char* kSavingFormat = "  Saving ... %p%";
inline constexpr const char* kSortingFormat = "  Sorting ... %p%";
inline constexpr const char* kFittingFormat = "  Fitting the columns ...";
inline constexpr const char* kFreeingFormat = "  Freeing the memory of the last table ...";
inline constexpr const char* kSearchStopped = "  Search stopped";
// A replacement the cell store could not take: the cell keeps what it had.
inline constexpr const char* kReplaceNotStored =
    "  Not replaced: not enough memory to store the cell's text";
// Save As's choice of code page: "<own code page>" + kOwnCodePage, "UTF-8" + kUtf8CodePage.
inline constexpr const char* kSaveCodePageLabel = "Code page of the saved file:";
inline constexpr const char* kOwnCodePage = " (the table's own)";
inline constexpr const char* kUtf8CodePage = " (holds every character)";
// Save As's choice of delimiter for a name whose ending asks for another one than the table's:
// "<the table's> (the file's own)", "<the ending's> (the ending's)", named as DelimiterName does.
inline constexpr const char* kSaveDelimiterLabel = "Delimiter of the saved file:";
inline constexpr const char* kOwnDelimiter = " (the file's own)";
inline constexpr const char* kEndingsDelimiter = " (the ending's)";
// The delimiter the Open dialog and "Reopen with delimiter…" read a file with: kAutomatic (the
// Open dialog's first item) is the one chosen for the file before, else the one the file shows.
inline constexpr const char* kDelimiterChoiceLabel = "Delimiter:";
inline constexpr const char* kAutomaticDelimiter = "Automatic";
inline constexpr const char* kReopenCaption = "Reopen with delimiter";
// The choosable delimiters (core/file_delimiters.h), in their order.
inline constexpr const char* kDelimiterChoices[] = {"Comma (,)", "Semicolon (;)", "TAB",
                                                    "Pipe (|)"};

// The Edit Record dialog.
inline constexpr const char* kEditRecordCaption = "Edit Record";
inline constexpr const char* kRecordChangedCaption = "Save File";
inline constexpr const char* kRecordChangedQuestion = "Record has changed. Save changes?";
inline constexpr const char* kSelectImageCaption = "Open File";
inline constexpr const char* kSelectImageFilter = "Images (*.bmp *.jpg *.gif *.png)";
// Shown in the picture area instead of a picture that needs more memory than decoding may take.
inline constexpr const char* kPictureTooLarge = "Picture too large to show";
// A picture file that is corrupt or empty.
inline constexpr const char* kPictureUnreadable = "Picture cannot be read";

// A refused "Set Header Text" answer: "<start><the separator><end>", the separator in quotes
// (TAB for a tab).
inline constexpr const char* kSetHeaderTextCaption = "Set Header Text";
inline constexpr const char* kTitleRefused =
    "The title was not changed: a column title cannot hold the separator ";
inline constexpr const char* kTitleRefusedEnd =
    " or a line break, since the file would no longer read back with its columns.";

// A help page that is not where the program looks for it: "<this><page>".
inline constexpr const char* kHelpPageMissing = "Help page not found: ";

// What assistive technology names the windows' parts: the grid of each program, the Edit
// Record dialog's field list, and its value box, which "Value of " + the field's title names.
inline constexpr const char* kZellomGridName = "Cells";
inline constexpr const char* kPlankwrightGridName = "Records";
inline constexpr const char* kZellomDescription = "Cell-grid editor for delimited text tables";
inline constexpr const char* kPlankwrightDescription = "Record editor for delimited text tables";
inline constexpr const char* kFieldListName = "Fields";
inline constexpr const char* kValueBoxName = "Value of ";

}  // namespace table::window_texts
