#include "document_lifecycle.h"

#include <sys/stat.h>

#include <algorithm>

#include "code_page_conversion.h"
#include "delimiter.h"
#include "file_bytes.h"
#include "file_path.h"
#include "journal_keeper.h"
#include "journal_recovery.h"
#include "program_folder.h"
#include "reader.h"

namespace table {
namespace {

// The last `count` characters of a UTF-8 text, as the save dialog's default suffix.
std::string LastCharacters(const std::string& text, size_t count) {
  size_t start = text.size();
  for (size_t taken = 0; taken < count && start > 0; ++taken) {
    --start;
    // Continuation bytes (10xxxxxx) belong to the character whose lead byte precedes them.
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  }
  return text.substr(start);
}

// For a name that is not an existing file: the reader names what is wrong (missing, a
// folder, a pipe) without opening it.
void ShowWhyNotAFile(DocumentHost& host, const std::string& path) {
  ByteBuffer nothing;
  const FileResult why = ReadFileBytes(path, nothing);
  if (!why.ok) host.ShowError(why.error, document_texts::kFileErrorCaption);
}

// The table matches its file again (or has none): its journal starts anew. `loaded`: t was
// just read from the file, and is shown unsorted (JournalKeeper::Restart).
void RestartJournal(DocumentHost& host, const Table& t, bool loaded = false) {
  if (JournalKeeper* journal = host.Journal()) journal->Restart(t, loaded);
}

void FillSample(DocumentHost& host, Table& t, const DocumentRules& rules) {
  (void)FillSampleData(t, FindWordList(rules.programFolder, rules.wordListFolder));
  MarkClean(t);
  // The sample comes from no file, even where it stands in for one that is gone (its name and
  // stamp stay): its changes go into an untitled journal, never into one for that file.
  if (JournalKeeper* journal = host.Journal()) journal->RestartUntitled(t);
}

void WatchIfMonitoring(DocumentHost& host) {
  if (host.MonitorsFile()) {
    host.StartFileWatch();
  } else {
    host.StopFileWatch();
  }
}

enum class Loaded { Replaced, Kept, Stopped };

// Moves what a load fills from `loaded` into t; the cells and row order it replaces go into
// `replaced`, or are freed here without one.
void TakeLoadedTable(Table& t, Table&& loaded, Table* replaced) {
  if (replaced != nullptr) {
    replaced->D = std::move(t.D);
    replaced->DX = std::move(t.DX);
  }
  t.Dirty = loaded.Dirty;
  t.FileStamp = loaded.FileStamp;
  TakeReadTable(t, std::move(loaded));
}

// The watch is stopped while the file is read, so that its tick never sees half a load. The
// file is read into a table of its own, which the host may fill on another thread while it
// still shows t; t changes only once the load has ended. When the file could not be taken in
// or the user stopped the load, the table stays as it was: it then goes on under `keptName`,
// with its stamp, so that no later save writes it over the file that failed to load.
// `shown`: t is on screen, and the host lets go of it just before it changes; what the load
// replaced of it goes into `replaced`. `chosen`: the delimiter the user chose for the file now;
// without one, the one chosen before, if any.
Loaded LoadNamedFile(DocumentHost& host, Table& t, const DocumentRules& rules,
                     const std::string& keptName, bool shown, bool offerJournal = true,
                     std::optional<char> chosen = std::nullopt, Table* replaced = nullptr) {
  host.StopFileWatch();
  const std::optional<char> delimiter = chosen ? chosen : host.RememberedDelimiter(t.FileName);
  Table incoming;
  incoming.FileName = t.FileName;
  // What a file that cannot be read keeps of the table before it.
  incoming.Delimiter = t.Delimiter;
  incoming.CodePage = t.CodePage;
  const uint64_t bytes =
      static_cast<uint64_t>(std::max<int64_t>(0, ReadDirectoryEntry(t.FileName).size));
  const LoadResult loaded =
      host.RunLoad([&](WorkWatch& watch) { return LoadFile(incoming, &watch, delimiter); }, bytes);
  if (loaded.stopped) {
    t.FileName = keptName;
    WatchIfMonitoring(host);
    return Loaded::Stopped;
  }
  if (!loaded.ok) host.ShowError(loaded.error, document_texts::kFileErrorCaption);
  if (shown) host.ReleaseTable();
  if (loaded.tableKept) {
    t.FileName = keptName;
  } else {
    TakeLoadedTable(t, std::move(incoming), replaced);
    if (chosen) host.RememberDelimiter(t.FileName, *chosen);
    if (!offerJournal) {
      RestartJournal(host, t, true);
    } else if (JournalKeeper* journal = host.Journal();
               journal != nullptr && OfferJournal(host, t, *journal) == RecoveryOutcome::Failed) {
      // The journal broke off half way and was refused: the file as it is on disk.
      return LoadNamedFile(host, t, rules, keptName, false, false, chosen, replaced);
    }
  }
  host.SetTitle(t.FileName.empty() ? rules.caption : DocumentTitle(rules, t));
  WatchIfMonitoring(host);
  return loaded.tableKept ? Loaded::Kept : Loaded::Replaced;
}

bool WriteCurrentFile(DocumentHost& host, Table& t) {
  DirectoryEntry stamp;
  // About what a cell costs to write, as its handle costs to keep.
  const uint64_t bytes = static_cast<uint64_t>(std::max(0, t.RowCount)) *
                         static_cast<uint64_t>(std::max(0, t.ColCount)) * 8;
  const FileResult saved =
      host.RunSave([&](WorkWatch& watch) { return WriteTableFile(t, stamp, &watch); }, bytes);
  if (saved.ok) {
    t.FileStamp = stamp;
    MarkClean(t);
    RestartJournal(host, t);
  }
  if (!saved.ok) host.ShowError(saved.error, document_texts::kFileErrorCaption);
  return saved.ok;
}

// Whether FileName names a file other than the one last loaded or saved there: written since,
// or come into being where there was none. A file that is gone has nothing to lose.
bool ChangedOnDisk(const Table& t) {
  const DirectoryEntry now = ReadDirectoryEntry(t.FileName);
  if (!now.exists || now.isDirectory) return false;
  return !SameFileAsBefore(t.FileStamp, now);
}

// True unless FileName changed on disk and the user would rather not write over it.
bool ConfirmOverwrite(DocumentHost& host, const Table& t) {
  return !ChangedOnDisk(t) ||
         host.AskOverwriteChanged(t.FileName + document_texts::kOverwriteChanged,
                                  document_texts::kFileChangedCaption);
}

// Loads FileName in place of the table; `previousName` is the name it goes on under when the
// file cannot be taken in.
Loaded ReplaceWithFile(DocumentHost& host, Table& t, const DocumentRules& rules,
                       const std::string& previousName, bool offerJournal = true,
                       std::optional<char> chosen = std::nullopt) {
  Table replaced;
  const Loaded loaded =
      LoadNamedFile(host, t, rules, previousName, true, offerJournal, chosen, &replaced);
  if (loaded == Loaded::Stopped) return loaded;
  host.TableReplaced();
  host.FreeReplacedTable(std::move(replaced));
  return loaded;
}

}  // namespace

std::string DocumentTitle(const DocumentRules& rules, const Table& t) {
  return rules.caption + document_texts::kTitleGap + t.FileName;
}

void StartUpDocument(DocumentHost& host, Table& t, const DocumentRules& rules,
                     const std::string& startFile) {
  t.FileName = startFile;
  // A file too big to take in leaves no table at all: the sample stands in, under no name.
  if (IsExistingFile(t.FileName) && LoadNamedFile(host, t, rules, "", false) == Loaded::Replaced)
    return;
  FillSample(host, t, rules);
  // With no file to open, the changes a window without a file did not save are offered.
  if (JournalKeeper* journal = host.Journal();
      journal != nullptr && OfferUntitledJournal(host, t, *journal) == RecoveryOutcome::Failed)
    FillSample(host, t, rules);
}

std::string StartFileFor(DocumentHost& host, const std::string& requested,
                         const std::string& stored) {
  if (requested.empty()) return stored;
  if (IsExistingFile(requested)) return requested;
  ShowWhyNotAFile(host, requested);
  return stored;
}

bool ConfirmDiscard(DocumentHost& host, Table& t, const DocumentRules& rules,
                    const SaveQuestion& question) {
  if (t.Dirty == 0) return true;
  switch (host.AskSaveChanges(document_texts::kSaveChanges, std::string(question.caption))) {
    case SaveAnswer::Yes:
      // A table with no file (the sample) has no name to save to yet.
      return question.yesAsksForName || t.FileName.empty() ? SaveFileAs(host, t, rules)
                                                           : SaveCurrentFile(host, t);
    case SaveAnswer::No:
      if (JournalKeeper* journal = host.Journal(); journal != nullptr && question.noGivesUp)
        journal->Discard();
      return true;
    case SaveAnswer::Cancel:
      break;
  }
  return !question.cancelStops;
}

bool ConfirmSessionEnd(DocumentHost& host, Table& t, const DocumentRules& rules, bool mayAsk) {
  if (t.Dirty == 0) return true;
  if (mayAsk) return ConfirmDiscard(host, t, rules, kSaveBeforeClose);
  if (JournalKeeper* journal = host.Journal()) (void)journal->FlushNow();
  return true;
}

namespace {

// SelectFile, giving the delimiter chosen with the file.
std::optional<ChosenFile> SelectFileToOpen(DocumentHost& host, Table& t,
                                           const DocumentRules& rules) {
  std::optional<ChosenFile> chosen = host.ChooseFileToOpen({
      .kind = FileChoice::Kind::Open,
      .caption = "",  // the platform's own
      .filter = document_texts::kOpenFilter,
      .initialFile = t.FileName,
      .initialFolder =
          IsExistingFile(t.FileName) ? AbsoluteFolderOf(t.FileName) : rules.programFolder + "data",
      .defaultSuffix = "",
  });
  if (!chosen) return std::nullopt;
  // A failed save keeps the edits and the old file name.
  if (!ConfirmDiscard(host, t, rules, kSaveBeforeLoad)) return std::nullopt;
  t.FileName = chosen->name;
  return chosen;
}

}  // namespace

bool SelectFile(DocumentHost& host, Table& t, const DocumentRules& rules) {
  return SelectFileToOpen(host, t, rules).has_value();
}

bool OpenExistingFile(DocumentHost& host, Table& t, const DocumentRules& rules, OpenOption option) {
  const std::string previousName = t.FileName;
  std::optional<char> chosenDelimiter;
  if (option == OpenOption::All) {
    const std::optional<ChosenFile> chosen = SelectFileToOpen(host, t, rules);
    if (!chosen) return false;
    chosenDelimiter = chosen->delimiter;
  }
  if (!IsExistingFile(t.FileName)) {
    if (option == OpenOption::All) {
      // A chosen folder, pipe or device (or a file gone since): the table goes on under its
      // own name.
      ShowWhyNotAFile(host, t.FileName);
      t.FileName = previousName;
    }
    return false;
  }
  return ReplaceWithFile(host, t, rules, previousName, true, chosenDelimiter) == Loaded::Replaced;
}

bool OpenNamedFile(DocumentHost& host, Table& t, const DocumentRules& rules,
                   const std::string& path) {
  if (!IsExistingFile(path)) {
    ShowWhyNotAFile(host, path);
    return false;
  }
  if (!ConfirmDiscard(host, t, rules, kSaveBeforeLoad)) return false;
  const std::string previousName = t.FileName;
  t.FileName = path;
  return ReplaceWithFile(host, t, rules, previousName) == Loaded::Replaced;
}

bool ReloadFile(DocumentHost& host, Table& t, const DocumentRules& rules) {
  if (IsExistingFile(t.FileName))
    return ReplaceWithFile(host, t, rules, t.FileName) != Loaded::Stopped;
  host.ReleaseTable();
  host.StopFileWatch();
  FillSample(host, t, rules);
  // The file may come back: the outside-change check waits for it.
  WatchIfMonitoring(host);
  host.TableReplaced();
  host.SetTitle(rules.caption);
  return true;
}

bool ReopenWithDelimiter(DocumentHost& host, Table& t, const DocumentRules& rules, char delimiter) {
  if (!IsExistingFile(t.FileName)) {
    if (!t.FileName.empty()) ShowWhyNotAFile(host, t.FileName);
    return false;
  }
  if (!ConfirmDiscard(host, t, rules, kSaveBeforeLoad)) return false;
  return ReplaceWithFile(host, t, rules, t.FileName, false, delimiter) == Loaded::Replaced;
}

bool SaveCurrentFile(DocumentHost& host, Table& t) {
  return ConfirmOverwrite(host, t) && WriteCurrentFile(host, t);
}

bool SaveFileAs(DocumentHost& host, Table& t, const DocumentRules& rules) {
  const std::optional<std::string> chosen = host.ChooseFile({
      .kind = FileChoice::Kind::Save,
      .caption = document_texts::kSaveFileAsCaption,
      .filter = rules.saveAsFilter,
      .initialFile = t.FileName,
      .initialFolder = AbsoluteFolderOf(t.FileName),
      .defaultSuffix = LastCharacters(t.FileName, 3),
  });
  if (!chosen) return false;
  // Only the file the table came from is measured against FileStamp; the question comes
  // before anything of the table changes.
  if (*chosen == t.FileName && !ConfirmOverwrite(host, t)) return false;
  // Both questions come before anything of the table changes, so that either may cancel.
  std::optional<AnsiCodePage> page = t.CodePage;
  if (t.CodePage != AnsiCodePage::Utf8) {
    page = host.ChooseSaveCodePage(t.CodePage);
    if (!page) return false;
  }
  char delimiter = t.Delimiter;
  if (const std::optional<char> offered = OfferedDelimiter(t.Delimiter, t.FileName, *chosen)) {
    const std::optional<char> answer = host.ChooseSaveDelimiter(t.Delimiter, *offered);
    if (!answer) return false;
    delimiter = *answer;
  }
  if (*page != t.CodePage) {
    const AnsiCodePage from = t.CodePage;
    if (!ConvertToUtf8(t)) {
      host.ShowError(messages::kNotEnoughMemoryToConvert, document_texts::kFileErrorCaption);
      return false;
    }
    host.TableReencoded(from);
  }
  UseDelimiter(t, delimiter);
  // A delimiter the user chose for the file goes on with its copy, which it is written with.
  const bool keepsChosen = host.RememberedDelimiter(t.FileName) == delimiter;
  t.FileName = *chosen;
  host.SetTitle(DocumentTitle(rules, t));
  host.NamedForSave(t.FileName);
  if (!WriteCurrentFile(host, t)) return false;
  if (keepsChosen) host.RememberDelimiter(t.FileName, delimiter);
  return true;
}

bool CheckFileChange(DocumentHost& host, Table& t, const DocumentRules& rules) {
  const DirectoryEntry now = ReadDirectoryEntry(t.FileName);
  if (!now.exists || !S_ISREG(now.mode)) return false;
  if (SameFileAsBefore(t.FileStamp, now)) return false;
  host.StopFileWatch();
  const bool losesChanges = t.Dirty != 0;
  if (host.AskReload(losesChanges ? document_texts::kReloadLosesChanges : document_texts::kReload,
                     document_texts::kFileChangedCaption, losesChanges))
    ReloadFile(host, t, rules);
  // The same change is reported once.
  t.FileStamp = now;
  host.StartFileWatch();
  return true;
}

}  // namespace table
