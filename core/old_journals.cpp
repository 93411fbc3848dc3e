/*
 * Lists the names ending in ".journal" in one folder and moves each regular file to the other,
 * holding a lock on the old path and on the new one during the move. The list is complete before
 * the first move, so renames do not disturb the directory scan. Within the loop the order matters:
 * lock and check the old path, then lock a free target, then move. A journal that fails at one of
 * these steps is skipped and the loop goes on to the next.
 */
#include "old_journals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "atomic_file.h"
#include "directory_entry.h"
#include "journal_keeper.h"
#include "journal_lock.h"
#include "program_folder.h"

namespace table {
namespace {

std::vector<std::string> JournalNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // ".journal" has eight characters, so the bare name is passed over, while "a.journal" with
    // nine is taken.
    if (name.size() > 8 && name.ends_with(".journal")) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool IsRegularFile(const std::string& path) {
  // lstat looks at the entry itself, so a symbolic link gives false even when it leads to a
  // regular file.
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Renames `from` to `to`, or, across file systems, copies it through a temporary file and
// removes it. False leaves `from` where it was.
bool MoveFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return false;
  const FileResult copied = ReplaceFile(to, [in](int out) {
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n == 0) return true;
      if (n < 0 || !WriteAll(out, std::string_view(buffer, static_cast<size_t>(n)))) return false;
    }
  });
  ::close(in);
  // The source is removed only after the copy is reported complete, so a failed read or write
  // leaves the journal in `from`.
  return copied.ok && ::unlink(from.c_str()) == 0;
}

}  // namespace

int MoveOldJournals(const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return 0;
  const std::vector<std::string> names = JournalNames(from);
  // `to` is created only once there is something to move.
  if (names.empty() || !EnsurePrivateFolder(to)) return 0;
  int moved = 0;
  for (const std::string& name : names) {
    const std::string old = from + name;
    // The old journal's own lock: held, it is a running window's live journal.
    JournalLock oldHold;
    if (oldHold.Take(old) != JournalLock::Taken::Yes || !IsRegularFile(old)) continue;
    JournalLock newHold;
    std::string target;
    if (name.starts_with("untitled-")) {
      // With slot 1 locked and slot 2's file present, slot 3 becomes the target. If no slot is
      // free, `target` stays empty and the journal is left where it is.
      for (int slot = 1; slot <= JournalKeeper::kUntitledSlots && target.empty(); ++slot) {
        const std::string path = JournalKeeper::UntitledJournalPath(to, slot);
        if (newHold.Take(path) == JournalLock::Taken::Yes && !ReadDirectoryEntry(path).exists)
          target = path;
      }
    } else if (const std::string path = to + name;
               newHold.Take(path) == JournalLock::Taken::Yes && !ReadDirectoryEntry(path).exists) {
      target = path;
    }
    if (!target.empty() && MoveFile(old, target)) ++moved;
  }
  return moved;
}

}  // namespace table
