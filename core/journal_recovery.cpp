#include "journal_recovery.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "directory_entry.h"
#include "messages.h"
#include "reader.h"
#include "untitled_journal.h"

namespace table {
namespace {

namespace texts = document_texts;

std::string WhyRefused(const JournalContents& journal) {
  switch (journal.state) {
    case JournalState::OtherVersion:
      return texts::kJournalOtherVersion;
    case JournalState::NotAJournal:
      return texts::kJournalNotAJournal;
    case JournalState::Unreadable:
      return journal.error;
    case JournalState::Valid:
    case JournalState::Truncated:
    case JournalState::Corrupt:
      break;
  }
  return texts::kJournalDamaged;
}

// Tells why the journal at `path` cannot be used and moves it aside, so that it is neither
// lost nor offered again.
RecoveryOutcome Refuse(DocumentHost& host, const std::string& path, const std::string& why) {
  const std::string aside = path + texts::kRefusedSuffix;
  const bool setAside = ::rename(path.c_str(), aside.c_str()) == 0;
  host.ShowError(std::string(texts::kJournalRefused) + path + texts::kJournalRefusedWhy + why +
                     (setAside ? texts::kJournalKeptAs + aside : texts::kJournalLeftInPlace),
                 texts::kRestoreCaption);
  return RecoveryOutcome::Refused;
}

std::string RestoreQuestion(const std::string& journalPath, bool fileChanged, bool damaged,
                            bool untitled = false) {
  std::string text = texts::kRestoreChanges +
                     LocalTimeText(ReadDirectoryEntry(journalPath).modifiedNs) +
                     texts::kRestoreChangesEnd;
  if (untitled) text += texts::kRestoreUntitled;
  if (fileChanged) text += texts::kRestoreFileChanged;
  if (damaged) text += texts::kRestoreDamaged;
  return text;
}

}  // namespace

std::string LocalTimeText(int64_t ns) {
  const std::time_t seconds = static_cast<std::time_t>(ns / 1'000'000'000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

RecoveryOutcome OfferJournal(DocumentHost& host, Table& t, JournalKeeper& keeper) {
  // The journal of the table before this one ends with it.
  keeper.Discard();
  const std::string path = keeper.JournalPathFor(t.FileName);
  if (!t.FileName.empty() && t.FileStamp.exists && !keeper.Claim(t.FileName)) {
    // Its journal is another window's, live: this window keeps none of its own.
    host.ShowError(t.FileName + texts::kOpenInAnotherWindow, texts::kRestoreCaption);
    return RecoveryOutcome::InUse;
  }
  if (t.FileName.empty() || !t.FileStamp.exists || !ReadDirectoryEntry(path).exists) {
    keeper.Restart(t, true);
    return RecoveryOutcome::NoJournal;
  }
  const JournalContents journal = ReadJournal(path);
  RecoveryOutcome outcome = RecoveryOutcome::Restored;
  if (!journal.headerValid) {
    outcome = Refuse(host, path, WhyRefused(journal));
  } else if (journal.header.tablePath != t.FileName) {
    outcome = Refuse(host, path, texts::kJournalOtherFile + journal.header.tablePath);
  } else if (journal.header.codePage != t.CodePage) {
    outcome = Refuse(host, path, texts::kJournalOtherCodePage);
  }
  if (outcome == RecoveryOutcome::Refused) {
    keeper.Restart(t, true);
    return outcome;
  }

  const bool fileChanged = !JournalMatchesFile(journal.header, t.FileStamp);
  const bool damaged = journal.state != JournalState::Valid;
  if (!host.AskRestore(RestoreQuestion(path, fileChanged, damaged), texts::kRestoreCaption)) {
    ::unlink(path.c_str());
    keeper.Restart(t, true);
    return RecoveryOutcome::Declined;
  }
  // The changes fit the file split as it was for them: a table read with another delimiter now
  // (one the user chose in a run that ended before its settings were written) is read again.
  const std::optional<char> readWith = JournalDelimiter(journal);
  const bool readAgain = readWith && *readWith != t.Delimiter;
  if (readAgain) {
    const LoadResult reread = LoadFile(t, nullptr, *readWith);
    if (!reread.ok || reread.tableKept) {
      Refuse(host, path, texts::kJournalMisfit);
      return RecoveryOutcome::Failed;
    }
  }
  const ReplayOutcome replayed = ReplayJournal(
      t, journal, {.tableFileChanged = fileChanged, .acceptRecordsBeforeDamage = damaged});
  if (replayed.result != ReplayResult::Done) {
    Refuse(host, path,
           replayed.result == ReplayResult::OutOfMemory ? texts::kJournalNoMemory
                                                        : texts::kJournalMisfit);
    return RecoveryOutcome::Failed;
  }
  if (replayed.skipped > 0) {
    host.ShowError(texts::kRestoredCount + std::to_string(replayed.applied) + texts::kLeftOutCount +
                       std::to_string(replayed.skipped) + ".",
                   texts::kRestoreCaption);
  }
  // The columns were typed at the load, from the file's cells.
  NoteColumnsChanged(t, 1, t.ColCount);
  if (replayed.sortOrder) host.RestoreSort(*replayed.sortOrder);
  if (readAgain) host.RememberDelimiter(t.FileName, *readWith);
  // The restored changes go on in a journal of their own, which takes the old one's place
  // whole; with nothing restored there is nothing to keep (display orders alone change
  // nothing).
  if (replayed.applied == 0) {
    ::unlink(path.c_str());
    keeper.Restart(t);
    return RecoveryOutcome::Restored;
  }
  const std::vector<size_t>& applied = replayed.appliedRecords;
  std::vector<const JournalRecord*> kept;
  // A slice of a block whose next slice was left out (it no longer fits a changed file) ends
  // the block there: the slices restored are the whole change now.
  std::vector<JournalRecord> ended;
  try {
    kept.reserve(applied.size());
    ended.reserve(applied.size());
    for (size_t n = 0; n < applied.size(); ++n) {
      const JournalRecord& record = journal.records[applied[n]];
      const bool restKept = n + 1 < applied.size() && applied[n + 1] == applied[n] + 1;
      if (record.type == JournalRecordType::Block && record.continued && !restKept) {
        ended.push_back(record);
        ended.back().continued = false;
        kept.push_back(&ended.back());
      } else {
        kept.push_back(&record);
      }
    }
  } catch (const std::bad_alloc&) {
    // The table holds the changes; without memory to list them the next journal starts
    // without them, as after a load.
    keeper.Restart(t);
    return RecoveryOutcome::Restored;
  }
  keeper.Restart(t, journal.header, kept);
  return RecoveryOutcome::Restored;
}

ReplayOutcome ReplayUntitledJournal(Table& t, const JournalContents& journal, bool damaged) {
  MakeUntitledBase(t, journal.header.codePage);
  return ReplayJournal(t, journal, {.acceptRecordsBeforeDamage = damaged});
}

RecoveryOutcome OfferUntitledJournal(DocumentHost& host, Table& t, JournalKeeper& keeper) {
  keeper.Discard();
  const std::string path = keeper.ClaimLeftUntitled();
  if (path.empty()) {
    keeper.RestartUntitled(t);
    return RecoveryOutcome::NoJournal;
  }
  const JournalContents journal = ReadJournal(path);
  const bool damaged = journal.state != JournalState::Valid;
  if (!journal.headerValid) {
    Refuse(host, path, WhyRefused(journal));
  } else if (!journal.header.tablePath.empty()) {
    Refuse(host, path, texts::kJournalOtherFile + journal.header.tablePath);
  } else if (!StartsWithUntitledStart(journal.records)) {
    Refuse(host, path, texts::kJournalDamaged);
  } else if (!host.AskRestore(RestoreQuestion(path, false, damaged, true),
                              texts::kRestoreCaption)) {
    ::unlink(path.c_str());
    keeper.RestartUntitled(t);
    return RecoveryOutcome::Declined;
  } else {
    const ReplayOutcome replayed = ReplayUntitledJournal(t, journal, damaged);
    if (replayed.result != ReplayResult::Done) {
      Refuse(host, path,
             replayed.result == ReplayResult::OutOfMemory ? texts::kJournalNoMemory
                                                          : texts::kJournalDamaged);
      return RecoveryOutcome::Failed;
    }
    NoteColumnsChanged(t, 1, t.ColCount);
    if (replayed.sortOrder) host.RestoreSort(*replayed.sortOrder);
    // Every record was applied (a journal read never ends inside a block): the new journal
    // takes them all.
    std::vector<const JournalRecord*> kept;
    try {
      kept.reserve(journal.records.size());
      for (const JournalRecord& record : journal.records) kept.push_back(&record);
    } catch (const std::bad_alloc&) {
      // The table holds the changes; without memory to list them a new untitled journal
      // starts at the next change, and this one stays to be offered again.
      keeper.RestartUntitled(t);
      return RecoveryOutcome::Restored;
    }
    keeper.RestartUntitled(path, journal.header, kept);
    return RecoveryOutcome::Restored;
  }
  keeper.RestartUntitled(t);
  return RecoveryOutcome::Refused;
}

}  // namespace table
