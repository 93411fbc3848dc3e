#pragma once

#include <string>
#include <string_view>

namespace table {

// The folder of the running executable, with a trailing '/'.
std::string ExecutableFolder();

// Where a program keeps its settings file and its "data" and "files" folders: the folder of
// the executable when that is writable (a build tree, a portable copy), otherwise
// $XDG_CONFIG_HOME/<program>/ (by default ~/.config/<program>/), created when missing.
// Always ends in '/'.
std::string ProgramFolder(std::string_view program);

// ProgramFolder(program) + program + ".ini".
std::string SettingsFilePath(std::string_view program);

// The sample word list "files/wordlist.txt": in the current folder, then in
// `programFolder`, then in `dataFolder`. Empty when none exists.
std::string FindWordList(const std::string& programFolder, const std::string& dataFolder);

// Creates `folder` and its parents when missing. False when it cannot.
bool EnsureFolder(const std::string& folder);

}  // namespace table
