/*
 * Works out where a program's files belong from the executable's location, the environment and
 * what exists on disk. An executable in a "bin" folder with a matching share folder counts as
 * installed; that answer, together with write access to the executable's folder, decides between
 * keeping files beside it and using per-user folders. DefaultProgramPaths gathers the results for
 * a caller. Asking for ProgramFolder, directly or through the functions built on it, also tries to
 * create the per-user settings folder when that one is chosen.
 */
#include "program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "directory_entry.h"
#include "file_path.h"

namespace table {
namespace {

// An empty folder becomes "/", the root, so a caller for whom empty means "none" must test for it
// first.
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string exe(path, static_cast<size_t>(n));
  return FolderOf(exe);
}

bool EnsureFolder(const std::string& folder) {
  std::string sofar;
  size_t at = 0;
  while (at != std::string::npos) {
    // Searching from `at + 1` steps over a leading '/'. For "/a/b/" the prefixes are "/a", "/a/b"
    // and then the whole string, whose mkdir ends in EEXIST.
    at = folder.find('/', at + 1);
    sofar = folder.substr(0, at);
    if (sofar.empty()) continue;
    if (mkdir(sofar.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  // EEXIST above is also what mkdir gives for a plain file of that name, so this check decides
  // whether the path really is a folder.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string InstalledDataFolder(const std::string& exeFolder, std::string_view program) {
  const std::string folder = WithSlash(exeFolder);
  if (!folder.ends_with("/bin/")) return {};
  // For the folder "/opt/x/bin/" and the program "p" this is "/opt/x/bin/../share/p/"; the ".."
  // stays in the returned path.
  const std::string data = folder + "../share/" + std::string(program) + "/";
  return ReadDirectoryEntry(data).isDirectory ? data : std::string();
}

std::string DataFolder(std::string_view program, const std::string& compiledIn) {
  std::string installed = InstalledDataFolder(ExecutableFolder(), program);
  return installed.empty() ? compiledIn : installed;
}

bool EnsurePrivateFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The parents are made by EnsureFolder with mode 0755, and only the last folder is made here
  // with 0700. A parent of "/" or an empty one needs no making.
  if (const std::string parent = ParentOf(path); parent.size() > 1 && !EnsureFolder(parent))
    return false;
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// An installed program keeps its files per user even in a writable prefix: the prefix may be
// shared, and a package manager owns its files.
bool KeepsFilesBesideExecutable(const std::string& exeFolder, std::string_view program) {
  return InstalledDataFolder(exeFolder, program).empty() && access(exeFolder.c_str(), W_OK) == 0;
}

// $`variable`/<program>/, else ~/`underHome`/<program>/.
std::string BaseFolder(const char* variable, const char* underHome, std::string_view program) {
  std::string base;
  if (const char* xdg = std::getenv(variable); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/" + underHome;
  } else {
    base = "/tmp";
  }
  // The inner call separates base and program, the outer one ends the result: "/s" and "p" give
  // "/s/p/".
  return WithSlash(WithSlash(base) + std::string(program));
}

}  // namespace

std::string StateFolder(std::string_view program) {
  return BaseFolder("XDG_STATE_HOME", ".local/state", program);
}

std::string UserDataFolder(std::string_view program) {
  return BaseFolder("XDG_DATA_HOME", ".local/share", program);
}

std::string ProgramFolder(std::string_view program) {
  const std::string exeFolder = ExecutableFolder();
  if (KeepsFilesBesideExecutable(exeFolder, program)) return exeFolder;
  const std::string folder = BaseFolder("XDG_CONFIG_HOME", ".config", program);
  EnsureFolder(folder);
  return folder;
}

std::string SettingsFilePath(std::string_view program) {
  return ProgramFolder(program) + std::string(program) + ".ini";
}

std::string FindWordList(const std::string& programFolder, const std::string& dataFolder) {
  const std::string relative = "files/wordlist.txt";
  // Never the current folder: whatever folder the program was started in would choose the words
  // of a new table.
  for (const std::string& folder : {programFolder, dataFolder}) {
    // WithSlash would turn an empty folder into "/" and so search the root.
    if (folder.empty()) continue;
    const std::string path = WithSlash(folder) + relative;
    if (IsExistingFile(path)) return path;
  }
  return {};
}

ProgramPaths DefaultProgramPaths(std::string_view program, const std::string& compiledInData) {
  ProgramPaths paths;
  paths.programFolder = ProgramFolder(program);
  paths.settingsFile = paths.programFolder + std::string(program) + ".ini";
  paths.dataFolder = DataFolder(program, compiledInData);
  // Beside the executable these three stay empty, and the accessors of ProgramPaths fall back to
  // programFolder. Otherwise, with HOME "/h", no XDG variables and the program "p", journals go to
  // "/h/.local/state/p/recovery/" and old ones are looked for in "/h/.config/p/recovery/".
  if (!KeepsFilesBesideExecutable(ExecutableFolder(), program)) {
    paths.journalFolder = StateFolder(program) + "recovery/";
    paths.oldJournalFolder = paths.programFolder + "recovery/";
    paths.newFileFolder = UserDataFolder(program);
  }
  return paths;
}

}  // namespace table
