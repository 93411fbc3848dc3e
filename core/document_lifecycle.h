#pragma once

// The life of the one open document: start-up, open, reload, save, save as, the save
// question and the outside-change check. The program's window takes part through a small
// host interface (its questions, dialogs, title, file watch and views); what differs between
// the programs is data (DocumentRules, SaveQuestion) or the host's answers, so both programs
// run this one copy.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "messages.h"
#include "table.h"
#include "work_watch.h"

namespace table {

class JournalKeeper;

// Which button answered the save question.
enum class SaveAnswer { Yes, No, Cancel };

// A file dialog the document asks the host to show.
struct FileChoice {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::string caption;  // empty: the platform's own
  std::string filter;   // "Description (*.a *.b)"
  std::string initialFile;
  std::string initialFolder;
  std::string defaultSuffix;  // Save: added to a name typed without one
};

// What the Open dialog chose: the file, and the delimiter the user picked for it; nothing for
// "Automatic" (the one remembered for the file, else DetectDelimiter's).
struct ChosenFile {
  std::string name;
  std::optional<char> delimiter;
};

// What the document needs from the program's window.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;

  // The save question (Yes, No, Cancel) with the given text and caption.
  virtual SaveAnswer AskSaveChanges(const std::string& text, const std::string& caption) = 0;
  // The outside-change question (Yes, No): true for Yes. `noIsDefault`: ENTER answers No, as
  // it should where Yes drops the user's changes.
  virtual bool AskReload(const std::string& text, const std::string& caption, bool noIsDefault) = 0;
  // The question before a save writes over a file another program changed (Yes, No): true
  // for Yes. A host without a box of its own asks it as it asks the outside-change question.
  virtual bool AskOverwriteChanged(const std::string& text, const std::string& caption) {
    return AskReload(text, caption, false);
  }
  // The full name the user chose, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> ChooseFile(const FileChoice& choice) = 0;
  // The Open dialog with its choice of delimiter. A host without one asks ChooseFile, and the
  // delimiter is "Automatic".
  virtual std::optional<ChosenFile> ChooseFileToOpen(const FileChoice& choice) {
    std::optional<std::string> name = ChooseFile(choice);
    if (!name) return std::nullopt;
    return ChosenFile{std::move(*name), std::nullopt};
  }
  virtual void ShowError(const std::string& text, const std::string& caption) = 0;
  virtual void SetTitle(const std::string& title) = 0;

  // Whether the file watch runs after a load (a setting in one program, always in another).
  virtual bool MonitorsFile() = 0;
  // The watch calls CheckFileChange about once a second while it runs.
  virtual void StartFileWatch() = 0;
  virtual void StopFileWatch() = 0;

  // The table is about to be replaced: a running edit ends now, while the old table can still
  // take its text back, and nothing may look at the old cells any more.
  virtual void ReleaseTable() = 0;
  // The table was replaced by a load or by the sample: show it, unsorted, from its start.
  virtual void TableReplaced() = 0;
  // The cells and row order a load replaced, once the new table is shown: all of it is freed
  // when this returns. A window frees a large table on another thread while it paints.
  virtual void FreeReplacedTable(Table&& replaced) { Table freed = std::move(replaced); }

  // Runs `load` to its end and returns what it returned. `load` fills a table of its own and
  // touches nothing the host shows, so a window may run it on another thread while it keeps
  // painting, show how far it got through the watch, and stop it there (ESC).
  // `bytes` is about how much the work reads or writes.
  virtual LoadResult RunLoad(const std::function<LoadResult(WorkWatch&)>& load, uint64_t bytes) {
    (void)bytes;
    WorkWatch watch;
    return load(watch);
  }
  // Runs `save` to its end as RunLoad runs a load; `save` only reads the table, which stays
  // unchanged meanwhile. A save cannot be stopped: the watch only tells how far it got.
  virtual FileResult RunSave(const std::function<FileResult(WorkWatch&)>& save, uint64_t bytes) {
    (void)bytes;
    WorkWatch watch;
    return save(watch);
  }

  // The delimiter the user chose for `fileName` (RememberDelimiter) in this run or an earlier
  // one: every load of that file reads it with this one in place of DetectDelimiter's.
  virtual std::optional<char> RememberedDelimiter(const std::string& fileName) {
    (void)fileName;
    return std::nullopt;
  }
  // `fileName` was read with `delimiter`, which the user chose for it: a program keeps that in
  // its settings for RememberedDelimiter.
  virtual void RememberDelimiter(const std::string& fileName, char delimiter) {
    (void)fileName;
    (void)delimiter;
  }

  // Save As has given the table a new name, before it is written: where a program that keeps
  // recent files adds it.
  virtual void NamedForSave(const std::string& fileName) { (void)fileName; }

  // Save As, once the name is chosen, for a table whose code page is `own` (not UTF-8): the
  // code page the file is written in, `own` (the default) or UTF-8; nothing cancels the
  // Save As. UTF-8 re-encodes the table, so only the user's explicit choice gives it.
  virtual std::optional<AnsiCodePage> ChooseSaveCodePage(AnsiCodePage own) { return own; }
  // Save As to a name whose ending asks for `ending`, for a table written with `own` (see
  // OfferedDelimiter): the delimiter the file is written with, `own` or `ending` (the default,
  // as the ending says); nothing cancels the Save As. A window asks once and keeps the answer
  // for the rest of its run.
  virtual std::optional<char> ChooseSaveDelimiter(char own, char ending) {
    (void)own;
    return ending;
  }
  // The table's cells were re-encoded from `from` into its new code page: where the host keeps
  // cell bytes of its own (an edit's original text), it re-encodes them too.
  virtual void TableReencoded(AnsiCodePage from) { (void)from; }

  // The journal of the table's unsaved changes, when the program keeps one: a load offers
  // the changes it kept for the file, and saves and loads start it anew.
  virtual JournalKeeper* Journal() { return nullptr; }
  // The changes a journal kept were restored into the table, which was shown sorted by
  // `sortOrder` (the "SortOrder" text; empty: unsorted) when they were made: the host shows it
  // so once the table is on screen, in place of any sort it keeps for the file. Not called for
  // a journal that does not say (an older one).
  virtual void RestoreSort(const std::string& sortOrder) { (void)sortOrder; }
  // The restore question (Yes, No): true for Yes. A host without a box of its own asks it as
  // it asks the outside-change question.
  virtual bool AskRestore(const std::string& text, const std::string& caption) {
    return AskReload(text, caption, false);
  }
};

// What makes one program's document differ from the other's.
struct DocumentRules {
  // The window title without a file (not always the one the window is created with); a
  // loaded file's title adds kTitleGap and its name.
  std::string caption;
  // The program folder, ending in '/': the open dialog starts in its "data" folder when the
  // file's folder is gone.
  std::string programFolder;
  // Searched last for the sample word list "files/wordlist.txt".
  std::string wordListFolder;
  // The save dialog's file types.
  std::string saveAsFilter;
};

// How a save question is asked and what its answers do.
struct SaveQuestion {
  std::string_view caption = document_texts::kSaveFileCaption;
  // Yes saves under FileName, or first asks for a name (Save As), as it always does for a
  // table with no FileName.
  bool yesAsksForName = false;
  // Whether Cancel stops the command or lets it go on as No does.
  bool cancelStops = true;
  // Whether No gives the changes up at once (their journal goes): the window closes after it.
  // Before a load the journal stays until a new table has replaced the old one, since the
  // command may still load nothing.
  bool noGivesUp = false;
};

// Before the table is replaced: Yes saves to the old name, Cancel stops.
inline constexpr SaveQuestion kSaveBeforeLoad{};
// Before the window closes: Yes saves under a name the user chooses, Cancel stops, No gives the
// changes up.
inline constexpr SaveQuestion kSaveBeforeClose{document_texts::kSaveFileCaption, true, true, true};

// How OpenExistingFile finds its file.
enum class OpenOption {
  All,       // the user chooses it first (SelectFile)
  NoSelect,  // FileName as it is
};

// The title for t's file: the caption, kTitleGap, FileName.
std::string DocumentTitle(const DocumentRules& rules, const Table& t);

// Sets FileName to `startFile` and loads it, or fills t with the sample table when it names
// no existing file (FileName then keeps the missing name, the title and the file watch are
// not touched) or names one too big to take in (FileName is then emptied, so that no save
// writes the sample over it). In place of the sample, the unsaved changes of a table without
// a file that a window left in an untitled journal are offered (OfferUntitledJournal): on Yes
// they are shown untitled and changed. The caller shows the table afterwards.
void StartUpDocument(DocumentHost& host, Table& t, const DocumentRules& rules,
                     const std::string& startFile);

// The file start-up opens: `requested` (named on the command line) when it names an existing
// file, else `stored` (the file open last). A requested name that is missing, or not a file,
// is reported through the host by name first.
std::string StartFileFor(DocumentHost& host, const std::string& requested,
                         const std::string& stored);

// Asks the save question while t is Dirty. True when the command may go on: the table is
// clean, the answer was No, Cancel where it does not stop, or Yes and the save succeeded. A
// failed save always stops, so that no edit is lost; it keeps Dirty and shows why.
bool ConfirmDiscard(DocumentHost& host, Table& t, const DocumentRules& rules,
                    const SaveQuestion& question);

// The desktop session is ending. With changes, when the session lets the program ask
// (`mayAsk`), the save question before close: false when the user stopped the logout (Cancel,
// or a save that failed). When the session cannot wait for an answer, the journal of the
// changes is written out and stays for the next start. True otherwise.
bool ConfirmSessionEnd(DocumentHost& host, Table& t, const DocumentRules& rules, bool mayAsk);

// The open dialog, then the save question before load. True when FileName now names the
// chosen file; otherwise FileName and the table are unchanged.
bool SelectFile(DocumentHost& host, Table& t, const DocumentRules& rules);

// Loads FileName (after SelectFile for OpenOption::All) in place of the table and marks it
// clean. False, with nothing changed, when no file was chosen or FileName names no existing
// file (a chosen folder, pipe or device shows why); a file that cannot be read shows its
// error and loads as "File Empty". A file too big
// to take in shows its error and returns false: the table, its FileName, FileStamp and
// Dirty stay as they were. So does a load the user stopped (RunLoad), without a message.
bool OpenExistingFile(DocumentHost& host, Table& t, const DocumentRules& rules, OpenOption option);

// Opens `path` (a file dropped on the window) in place of the table, as Open does with a
// chosen file: a name that is not an existing file is refused by name first; then the save
// question before load. False, with the table and FileName unchanged, when nothing was loaded.
bool OpenNamedFile(DocumentHost& host, Table& t, const DocumentRules& rules,
                   const std::string& path);

// Loads FileName again, or shows the sample table when it no longer exists (the file watch
// then keeps running when monitoring, to notice the file coming back). Asks nothing. False
// when the user stopped the load: the table, FileName and Dirty are then as they were.
bool ReloadFile(DocumentHost& host, Table& t, const DocumentRules& rules);

// Reads FileName again, split at `delimiter` (which the user chose for it: from now on the file
// is read with it, RememberDelimiter), in place of the table, after the save question before a
// load while t has changes; the table is then written with that delimiter. The restore question
// is not asked: changes journaled on another split of the file would land in other cells. False,
// with the table, FileName and Dirty as they were, when the question stopped it, when the user
// stopped the load, or when FileName names no existing file (which is shown, unless the table
// has no file at all).
bool ReopenWithDelimiter(DocumentHost& host, Table& t, const DocumentRules& rules, char delimiter);

// Writes t to FileName; on failure shows why and returns false, with Dirty kept. When the
// file is not the one FileStamp describes (SameFileAsBefore: another program wrote or
// replaced it since the load or the last save), first asks whether to overwrite it; No returns
// false and writes nothing.
bool SaveCurrentFile(DocumentHost& host, Table& t);

// Asks for a name (and, for a table that is not UTF-8, the code page to write it in), names
// the file in the title and writes it there, asking first, as SaveCurrentFile does, when the
// name is FileName's and the file changed on disk. Written as UTF-8, the table becomes a UTF-8
// table (ConvertToUtf8). False when a dialog was cancelled or the conversion ran out of
// memory (nothing changes), when the overwrite was refused, or when the write failed
// (FileName is the new name, Dirty kept). A delimiter the user chose for the old name
// (RememberedDelimiter) that the file is written with is remembered for the new name too.
bool SaveFileAs(DocumentHost& host, Table& t, const DocumentRules& rules);

// The watch's tick: when FileName is not the file FileStamp describes, asks whether to reload
// (with the watch stopped; a table with changes is told they will be lost, and No is its
// default) and reloads on Yes; either way the change is reported
// only once and the watch runs again. A missing file is waited for. True when it asked.
bool CheckFileChange(DocumentHost& host, Table& t, const DocumentRules& rules);

}  // namespace table
