#pragma once

// A window's hold on the journal of the file it has open, so that a second window on the same
// file never takes the live journal for a crash's leftover: an exclusive flock(2) on a small
// file beside the journal ("<journal>.lock"). Whoever holds it journals there; a crash lets
// go of it, so a journal whose lock nobody holds is a leftover.

#include <string>

namespace table {

class JournalLock {
 public:
  JournalLock() = default;
  ~JournalLock() { Release(); }
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;

  enum class Taken {
    Yes,            // held now, or held already
    HeldElsewhere,  // another window (of this or another program) holds it
    Failed,         // the lock file could not be made (the journal will fail there too)
  };
  // Takes the lock of the journal at `journalPath`, letting go of the one held before.
  Taken Take(const std::string& journalPath);
  // Lets go of the lock and removes its file.
  void Release();

 private:
  int fd_ = -1;
  std::string path_;  // of the lock file held
};

}  // namespace table
