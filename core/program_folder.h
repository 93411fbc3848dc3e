#pragma once

#include <string>
#include <string_view>

namespace table {

// The folder of the running executable, with a trailing '/'.
std::string ExecutableFolder();

// The shared data of an installed program: `exeFolder`/../share/<program>/ when `exeFolder`
// is a "bin" folder and that data folder exists, so that the data is found wherever the
// install prefix was put. Empty otherwise (a build tree, a portable copy).
std::string InstalledDataFolder(const std::string& exeFolder, std::string_view program);

// Where the program's help pages and word list are: the installed data folder beside the
// executable, otherwise `compiledIn` (the data folder chosen when the program was built).
std::string DataFolder(std::string_view program, const std::string& compiledIn);

// Where a program keeps its settings file and its "data" and "files" folders: the folder of
// the executable when that is writable and not an install's "bin" folder (a build tree, a
// portable copy), otherwise $XDG_CONFIG_HOME/<program>/ (by default ~/.config/<program>/),
// created when missing. Always ends in '/'.
std::string ProgramFolder(std::string_view program);

// ProgramFolder(program) + program + ".ini".
std::string SettingsFilePath(std::string_view program);

// Where a program keeps and finds its files. The folders end in '/'.
struct ProgramPaths {
  std::string settingsFile;   // <program>.ini
  std::string programFolder;  // holds "data"
  std::string dataFolder;     // installed data: word list and help pages
  // The recovery journals; empty: programFolder + "recovery/".
  std::string journalFolder;
  // Where an earlier version kept the journals, which are moved to journalFolder at start-up
  // (MoveOldJournals, core/old_journals.h); empty when that is the same place.
  std::string oldJournalFolder;
  // The folder of Plankwright's "files" folder, where New makes its files; empty: programFolder.
  std::string newFileFolder;

  std::string JournalFolder() const {
    return journalFolder.empty() ? programFolder + "recovery/" : journalFolder;
  }
  std::string NewFileFolder() const {
    return newFileFolder.empty() ? programFolder : newFileFolder;
  }
};

// $XDG_STATE_HOME/<program>/ (by default ~/.local/state/<program>/) and $XDG_DATA_HOME/<program>/
// (by default ~/.local/share/<program>/); a variable that is not an absolute path is passed
// over, as the base directory rules say. Not created.
std::string StateFolder(std::string_view program);
std::string UserDataFolder(std::string_view program);

// ProgramFolder, SettingsFilePath and DataFolder for `program`, and the folders of its
// journals and new files: beside the settings while they are beside the executable (a build
// tree, a portable copy); otherwise, the program being installed, the journals in
// StateFolder/recovery/ (those of earlier versions, in the settings folder's "recovery/", to be
// moved there) and the new files in UserDataFolder.
ProgramPaths DefaultProgramPaths(std::string_view program, const std::string& compiledInData);

// The sample word list "files/wordlist.txt": in `programFolder`, then in `dataFolder`, never
// in the current folder. Empty when none exists.
std::string FindWordList(const std::string& programFolder, const std::string& dataFolder);

// Creates `folder` and its parents when missing. False when it cannot.
bool EnsureFolder(const std::string& folder);
// As EnsureFolder, the last folder made so that only its owner may enter it (0700), for files
// that hold a table's cells.
bool EnsurePrivateFolder(const std::string& folder);

}  // namespace table
