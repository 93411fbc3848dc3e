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

// "2026-12-21 05:42:52" in local time.
std::string LocalTimeText(int64_t ns);

}  // namespace table
