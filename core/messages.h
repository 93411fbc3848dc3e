#pragma once

// Texts the core hands to the programs for the user, in one place so that the user
// interface and the tests agree. The texts the windows add are in grid/rules/window_texts.h and in
// each program's window_texts.h.

namespace table::messages {

inline constexpr const char* kFileEmpty = "File Empty";

// "<what failed> \"<file>\": <reason>"
inline constexpr const char* kCannotOpen = "Cannot open";
inline constexpr const char* kCannotRead = "Cannot read";
inline constexpr const char* kCannotWrite = "Cannot write";
inline constexpr const char* kIsDirectory = "is a folder, not a file";
inline constexpr const char* kIsCharacterDevice = "is a character device, not a file";
inline constexpr const char* kIsBlockDevice = "is a block device, not a file";
inline constexpr const char* kIsNamedPipe = "is a named pipe (FIFO), not a file";
inline constexpr const char* kIsNamedPipeToOpen = "is a named pipe, not a file";
inline constexpr const char* kIsSocket = "is a socket, not a file";
inline constexpr const char* kIsNotAFile = "is not a regular file";
inline constexpr const char* kLinkLoop = "its symbolic links lead round in a loop";
// A symbolic link in a shared folder (sticky and writable by all) that neither the user nor the
// folder's owner made: following it could write wherever its maker chose.
inline constexpr const char* kLinkOfAnotherUser =
    "is a link that another user made in a shared folder; save under another name";
// "<reason>; <kBackupKeptIn> \"<backup>\"" when a failed save could not put the old content back
inline constexpr const char* kBackupKeptIn = "the old content is kept in";

// "\"<file>\" is read-only"
inline constexpr const char* kIsReadOnly = "is read-only";
inline constexpr const char* kOutOfMemory = "not enough memory";
// "not enough memory to load <file>: it needs about <N> MB, and about <M> MB is free"
inline constexpr const char* kNotEnoughMemoryToLoad = "not enough memory to load";
inline constexpr const char* kIsFree = "is free";
// "<file> changed while it was being read"
inline constexpr const char* kChangedWhileRead = "changed while it was being read";
// A load the user stopped: "cannot read <file>: stopped"
inline constexpr const char* kStopped = "stopped";
inline constexpr const char* kNotEnoughMemoryToConvert =
    "not enough memory to convert the table to UTF-8";
// Why a settings file is not read, and what happens instead.
inline constexpr const char* kCannotReadSettings = "Cannot read settings file";
inline constexpr const char* kSettingsTooLarge = "it is larger than 16 MB";
inline constexpr const char* kSettingsBinary = "it is not a text file";
inline constexpr const char* kSettingsDefaultsUsed =
    "The default settings are used; the file will be kept as";
inline constexpr const char* kTooLarge = "the table has more rows or columns than a table can hold";

}  // namespace table::messages

namespace table {

// The document's questions, captions and dialog texts (core/document_lifecycle.h).
namespace document_texts {

inline constexpr const char* kSaveChanges = "File has changed. Save changes?";
inline constexpr const char* kSaveFileCaption = "Save File";
inline constexpr const char* kReload = "File has changed. Reload?";
// The same question for a table with unsaved changes, which a reload drops.
inline constexpr const char* kReloadLosesChanges =
    "File has changed. Reload? The unsaved changes in this window will be lost.";
inline constexpr const char* kFileChangedCaption = "File Changed";
// "<file> has changed on disk since it was loaded. Overwrite it?"
inline constexpr const char* kOverwriteChanged =
    " has changed on disk since it was loaded. Overwrite it?";
inline constexpr const char* kFileErrorCaption = "File Error";
inline constexpr const char* kSaveFileAsCaption = "Save File As";
inline constexpr const char* kOpenFilter = "Data Files (csv/psv/tsv) (*.csv *.psv *.tsv)";
// Save As offers every format the programs write, and any other name.
inline constexpr const char* kSaveAsFilter =
    "Data Files (csv/psv/tsv) (*.csv *.psv *.tsv);;All files (*)";
// "Unsaved changes from <time> were found. Restore them?"
inline constexpr const char* kRestoreChanges = "Unsaved changes from ";
inline constexpr const char* kRestoreChangesEnd = " were found. Restore them?";
inline constexpr const char* kRestoreCaption = "Unsaved Changes";
inline constexpr const char* kRestoreFileChanged =
    "\n\nWarning: the file has changed since. Only the changes to records it still holds as "
    "they were are restored.";
inline constexpr const char* kRestoreDamaged =
    "\n\nThe end of the journal is damaged: only the changes before the damage can be restored.";
// After the restore question when the changes were made to a table with no file.
inline constexpr const char* kRestoreUntitled =
    "\n\nThey were made to a table that has no file: it is shown without a name.";
// "The recovery journal <path> cannot be used: <why>. It is kept as <path>.refused"
inline constexpr const char* kJournalRefused = "The recovery journal ";
inline constexpr const char* kJournalRefusedWhy = " cannot be used: ";
inline constexpr const char* kJournalKeptAs = ". It is kept as ";
inline constexpr const char* kRefusedSuffix = ".refused";
// In place of kJournalKeptAs when the journal could not be moved aside.
inline constexpr const char* kJournalLeftInPlace = ". It stays where it is.";
inline constexpr const char* kJournalDamaged = "it is damaged";
inline constexpr const char* kJournalOtherVersion = "another version of the program wrote it";
inline constexpr const char* kJournalNotAJournal = "it is not a recovery journal";
inline constexpr const char* kJournalOtherCodePage =
    "it was kept for the file in another code page";
inline constexpr const char* kJournalOtherFile = "it was kept for another file, ";
inline constexpr const char* kJournalMisfit = "its changes do not fit the file";
inline constexpr const char* kJournalNoMemory = "not enough memory to restore the changes";
// "Unsaved changes cannot be kept for recovery: <why>. Save to keep them."
inline constexpr const char* kJournalTrouble = "Unsaved changes cannot be kept for recovery: ";
inline constexpr const char* kJournalTroubleEnd = ". Save to keep them.";
// After a restore onto a file that changed since, when changes were left out:
// "Changes restored: <n>. Left out, as they do not fit the file as it is now: <m>."
inline constexpr const char* kRestoredCount = "Changes restored: ";
inline constexpr const char* kLeftOutCount =
    ". Left out, as they do not fit the file as it is now: ";
// "<file> is open in another window, which keeps its unsaved changes. Changes made here are
// not kept for recovery: save to keep them."
inline constexpr const char* kOpenInAnotherWindow =
    " is open in another window, which keeps its unsaved changes. Changes made here are not "
    "kept for recovery: save to keep them.";
// Between the program's caption and the file name in the title.
inline constexpr const char* kTitleGap = "     ";

}  // namespace document_texts

}  // namespace table
