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

// Where a program keeps and finds its files.
struct ProgramPaths {
  std::string settingsFile;   // <program>.ini
  std::string programFolder;  // with a trailing '/': holds "data" (and Plankwright's "files")
  std::string dataFolder;     // installed data: word list and help pages
};

// ProgramFolder, SettingsFilePath and DataFolder for `program`.
ProgramPaths DefaultProgramPaths(std::string_view program, const std::string& compiledInData);

// The sample word list "files/wordlist.txt": in the current folder, then in
// `programFolder`, then in `dataFolder`. Empty when none exists.
std::string FindWordList(const std::string& programFolder, const std::string& dataFolder);

// Creates `folder` and its parents when missing. False when it cannot.
bool EnsureFolder(const std::string& folder);

}  // namespace table
