#pragma once

// What a load does with a recovery journal it finds for its file: offers the unsaved changes
// it kept and restores them on Yes, or says why it cannot be used. Either way the journal
// of the changes from now on starts there (JournalKeeper::Restart).

#include "document.h"
#include "journal_keeper.h"
#include "table.h"

namespace table {

enum class RecoveryOutcome {
  NoJournal,  // none was there
  InUse,      // another window has the file open and keeps its journal: the user was told,
              // and nothing is journaled here
  Declined,   // the user said No: the journal is removed
  Restored,   // the changes are in the table, which is marked changed
  Refused,    // it could not be used: the user was told, and it is kept beside
  Failed,     // the restore broke off: the table holds part of it and must be loaded again
              // without offering the journal again (it may not have moved aside)
};

// Run with t just loaded (clean, unsorted) from FileName.
RecoveryOutcome OfferJournal(DocumentHost& host, Table& t, JournalKeeper& keeper);

// Run at start-up with t the sample (no file to open): offers the changes of the first
// untitled journal a window left, replacing t on Yes with the table they make, untitled and
// changed. Either way t's changes from now on go into an untitled journal (RestartUntitled).
// Failed: the table holds part of the journal and the sample must be made again.
RecoveryOutcome OfferUntitledJournal(DocumentHost& host, Table& t, JournalKeeper& keeper);

// Replaces t with the table an untitled journal's records make (MakeUntitledBase, then the
// replay); with `damaged`, from the whole records before the damage.
ReplayOutcome ReplayUntitledJournal(Table& t, const JournalContents& journal, bool damaged);

// "2026-12-21 05:42:52" in local time.
std::string LocalTimeText(int64_t ns);

}  // namespace table
