// The document's life against a host that records what it was asked, in order, and answers
// from queues: no window and no Qt.

#include "core/document_lifecycle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>

#include "core/delimiter.h"
#include "test_support.h"

namespace table {
namespace {

using table::testing::ReadBytes;
using table::testing::TempFolder;
using table::testing::WriteBytes;
using Log = std::vector<std::string>;

class FakeHost : public DocumentHost {
 public:
  explicit FakeHost(const Table& t) : table_(&t) {}

  SaveAnswer AskSaveChanges(const std::string& text, const std::string& caption) override {
    EXPECT_EQ(text, document_texts::kSaveChanges);
    log.push_back("save? " + caption);
    return Next(saveAnswers, SaveAnswer::Cancel);
  }
  bool AskReload(const std::string& text, const std::string& caption, bool noIsDefault) override {
    EXPECT_EQ(text, noIsDefault ? document_texts::kReloadLosesChanges : document_texts::kReload);
    EXPECT_EQ(caption, document_texts::kFileChangedCaption);
    log.push_back("reload?");
    return Next(reloadAnswers, false);
  }
  std::optional<std::string> ChooseFile(const FileChoice& choice) override {
    choices.push_back(choice);
    log.push_back(choice.kind == FileChoice::Kind::Open ? "open?" : "save as?");
    return Next(files, std::optional<std::string>());
  }
  std::optional<ChosenFile> ChooseFileToOpen(const FileChoice& choice) override {
    std::optional<std::string> name = ChooseFile(choice);
    if (!name) return std::nullopt;
    return ChosenFile{*name, Next(openDelimiters, std::optional<char>())};
  }
  std::optional<char> RememberedDelimiter(const std::string& fileName) override {
    const auto found = remembered.find(fileName);
    return found == remembered.end() ? std::nullopt : std::optional<char>(found->second);
  }
  void RememberDelimiter(const std::string& fileName, char delimiter) override {
    log.push_back("remember " + DelimiterName(delimiter));
    remembered[fileName] = delimiter;
  }
  void ShowError(const std::string& text, const std::string& caption) override {
    EXPECT_EQ(caption, document_texts::kFileErrorCaption);
    log.push_back("error");
    errors.push_back(text);
  }
  bool AskOverwriteChanged(const std::string& text, const std::string& caption) override {
    EXPECT_EQ(caption, document_texts::kFileChangedCaption);
    log.push_back("overwrite? " + text);
    return Next(overwriteAnswers, false);
  }
  void SetTitle(const std::string& title) override { log.push_back("title " + title); }
  bool MonitorsFile() override { return monitors; }
  void StartFileWatch() override { log.push_back("watch on"); }
  void StopFileWatch() override { log.push_back("watch off"); }
  // The first cell shows which table the host is told about.
  void ReleaseTable() override { log.push_back("release " + FirstCell()); }
  void TableReplaced() override { log.push_back("replaced " + FirstCell()); }
  void NamedForSave(const std::string& fileName) override {
    log.push_back(IsExistingFile(fileName) ? "named existing" : "named new");
  }
  std::optional<AnsiCodePage> ChooseSaveCodePage(AnsiCodePage own) override {
    log.push_back(std::string("code page? ") + CodePageName(own));
    return Next(codePages, std::optional<AnsiCodePage>(own));
  }
  std::optional<char> ChooseSaveDelimiter(char own, char ending) override {
    log.push_back("delimiter? " + DelimiterName(own) + " " + DelimiterName(ending));
    return Next(delimiters, std::optional<char>(ending));
  }
  void TableReencoded(AnsiCodePage from) override {
    log.push_back(std::string("re-encoded from ") + CodePageName(from));
  }
  // With stopLoads, the user stops every load at its first report.
  LoadResult RunLoad(const std::function<LoadResult(WorkWatch&)>& load, uint64_t) override {
    WorkWatch watch;
    if (stopLoads) watch.Stop();
    return load(watch);
  }

  Log log;
  std::vector<std::string> errors;
  std::vector<FileChoice> choices;
  std::deque<SaveAnswer> saveAnswers;
  std::deque<bool> reloadAnswers;
  std::deque<bool> overwriteAnswers;
  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<AnsiCodePage>> codePages;
  std::deque<std::optional<char>> delimiters;
  std::deque<std::optional<char>> openDelimiters;  // the Open dialog's choice; none: Automatic
  std::map<std::string, char> remembered;
  bool monitors = true;
  bool stopLoads = false;

 private:
  template <typename T>
  static T Next(std::deque<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    T next = queue.front();
    queue.pop_front();
    return next;
  }
  std::string FirstCell() const {
    return table_->RowCount > 0 && table_->ColCount > 0 ? std::string(table_->D.Cell(1, 1)) : "-";
  }

  const Table* table_;
};

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() {
    rules_.caption = "Prog   v1";
    rules_.programFolder = folder_.path() + "/";
    const std::string wordList = WORDLIST_PATH;
    rules_.wordListFolder =
        wordList.substr(0, wordList.size() - std::string("files/wordlist.txt").size());
    rules_.saveAsFilter = "CSV/PSV (*.csv *.psv)";
  }

  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.File(name);
    WriteBytes(path, bytes);
    return path;
  }

  // t holds `path` as loaded, with an edit when `dirty`; the host's log starts empty.
  void Load(const std::string& path, bool dirty) {
    t_.FileName = path;
    ASSERT_TRUE(LoadFile(t_).ok);
    if (dirty) {
      ASSERT_TRUE(t_.D.SetCell(1, 1, "edited"));
      t_.Dirty = 1;
    }
  }

  std::string Title(const std::string& path) const { return "title Prog   v1     " + path; }

  TempFolder folder_;
  DocumentRules rules_;
  Table t_;
  FakeHost host_{t_};
};

TEST_F(DocumentTest, TheSaveQuestionGoesOnOrStopsByItsAnswerAndTheSaveOutcome) {
  const SaveQuestion mayGoOn{"Open File", false, false};
  // kUnwritable: edited, its folder gone; kUntitled: edited, with no file (the sample)
  enum State { kClean, kEdited, kUnwritable, kUntitled };
  struct Case {
    const char* name;
    SaveQuestion question;
    State state;
    SaveAnswer answer;
    bool goesOn;
    const char* savedTo;  // where the edits were written: "t.csv", "new.csv" or nowhere
    Log log;
  };
  const std::string ask = std::string("save? ") + document_texts::kSaveFileCaption;
  const std::string askOpen = "save? Open File";
  const std::string newFile = folder_.File("new.csv");
  const std::string named = Title(newFile);
  using enum SaveAnswer;
  const SaveQuestion load = kSaveBeforeLoad;
  const SaveQuestion close = kSaveBeforeClose;
  const Case cases[] = {
      {"clean asks nothing", load, kClean, Cancel, true, "", {}},
      {"yes saves to the old name", load, kEdited, Yes, true, "t.csv", {ask}},
      {"a failed save stops", load, kUnwritable, Yes, false, "", {ask, "error"}},
      {"no goes on unsaved", load, kEdited, No, true, "", {ask}},
      {"cancel stops", load, kEdited, Cancel, false, "", {ask}},
      {"cancel goes on where it may", mayGoOn, kEdited, Cancel, true, "", {askOpen}},
      {"a failed save stops there too", mayGoOn, kUnwritable, Yes, false, "", {askOpen, "error"}},
      {"close: yes", close, kEdited, Yes, true, "new.csv", {ask, "save as?", named, "named new"}},
      {"close: cancel stays", close, kEdited, Cancel, false, "", {ask}},
      {"yes without a file asks for a name",
       load,
       kUntitled,
       Yes,
       true,
       "new.csv",
       {ask, "save as?", named, "named new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = File("t.csv", "a\r\nold\r\n");
    unlink(newFile.c_str());
    Load(file, c.state != kClean);
    if (c.state == kUnwritable) t_.FileName = folder_.File("gone/t.csv");
    if (c.state == kUntitled) t_.FileName.clear();
    host_ = FakeHost(t_);
    host_.saveAnswers = {c.answer};
    host_.files = {newFile};
    EXPECT_EQ(ConfirmDiscard(host_, t_, rules_, c.question), c.goesOn);
    EXPECT_EQ(host_.log, c.log);
    const std::string savedTo = c.savedTo;
    EXPECT_EQ(ReadBytes(file), savedTo == "t.csv" ? "a\r\nedited\r\n" : "a\r\nold\r\n");
    EXPECT_EQ(ReadBytes(newFile), savedTo == "new.csv" ? "a\r\nedited\r\n" : "");
    EXPECT_EQ(t_.Dirty, c.state != kClean && savedTo.empty() ? 1 : 0);
    if (c.state == kUnwritable) {
      ASSERT_EQ(host_.errors.size(), 1u);
      EXPECT_NE(host_.errors[0].find("gone/t.csv"), std::string::npos);
    }
  }
  // Closing stays open when the Save As dialog is cancelled.
  Load(File("t.csv", "a\r\nold\r\n"), true);
  host_ = FakeHost(t_);
  host_.saveAnswers = {SaveAnswer::Yes};
  EXPECT_FALSE(ConfirmDiscard(host_, t_, rules_, kSaveBeforeClose));
  EXPECT_EQ(host_.log, (Log{ask, "save as?"}));
  EXPECT_EQ(t_.Dirty, 1);
}

TEST_F(DocumentTest, OpenReplacesTheTableOnlyOnceAFileIsChosenAndTheEditsAreSafe) {
  const std::string first = File("first.csv", "a\r\nold\r\n");
  const std::string second = File("second.csv", "b\r\nnew\r\n");
  using enum SaveAnswer;
  struct Case {
    const char* name;
    bool dirty;
    bool chosen;
    SaveAnswer answer;
    bool opened;
    Log log;
  };
  // The old table stays shown while the file is read; it is let go of once the load has
  // ended, just before it changes, and the new one is shown after it.
  const std::string title = Title(second);
  const Log opensClean = {"open?", "watch off", "release old", title, "watch on", "replaced new"};
  const Log opensEdited = {"open?", "save? Save File", "watch off",   "release edited",
                           title,   "watch on",        "replaced new"};
  const Case cases[] = {
      {"dialog cancelled", true, false, No, false, {"open?"}},
      {"a clean table asks nothing", false, true, Cancel, true, opensClean},
      {"cancel keeps everything", true, true, Cancel, false, {"open?", "save? Save File"}},
      {"no drops the edit", true, true, No, true, opensEdited},
      {"yes saves the old file first", true, true, Yes, true, opensEdited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(first, "a\r\nold\r\n");
    Load(first, c.dirty);
    host_ = FakeHost(t_);
    host_.files = {c.chosen ? std::optional(second) : std::nullopt};
    host_.saveAnswers = {c.answer};
    EXPECT_EQ(OpenExistingFile(host_, t_, rules_, OpenOption::All), c.opened);
    EXPECT_EQ(host_.log, c.log);
    EXPECT_EQ(t_.FileName, c.opened ? second : first);
    ASSERT_EQ(t_.RowCount, 1);
    EXPECT_EQ(t_.D.Cell(1, 1), c.opened ? "new" : c.dirty ? "edited" : "old");
    EXPECT_EQ(t_.Dirty, c.opened || !c.dirty ? 0 : 1);
    EXPECT_EQ(ReadBytes(first), c.dirty && c.answer == Yes ? "a\r\nedited\r\n" : "a\r\nold\r\n");
    ASSERT_EQ(host_.choices.size(), 1u);
    const FileChoice& dialog = host_.choices[0];
    EXPECT_EQ(dialog.caption, "");
    EXPECT_EQ(dialog.filter, document_texts::kOpenFilter);
    EXPECT_EQ(dialog.initialFile, first);
    EXPECT_EQ(dialog.initialFolder, folder_.path());
  }
}

// A file too big for memory leaves the table as it was: it must stay under its own name and
// keep its edits marked, or the next save would write it over the file that failed to load.
TEST_F(DocumentTest, AFileThatDoesNotFitKeepsTheOldTableUnderItsOwnName) {
  const std::string first = File("first.csv", "a\r\nold\r\n");
  const std::string big = File("big.csv", "b\r\n" + std::string(1 << 20, 'x') + "\r\n");
  for (const bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "reload" : "open");
    Load(reload ? big : first, /*dirty=*/!reload);
    const DirectoryEntry stamp = t_.FileStamp;
    host_ = FakeHost(t_);
    host_.files = {big};
    host_.saveAnswers = {SaveAnswer::No};
    SetMemoryLimitForTesting(64 << 10);
    if (reload) {
      ReloadFile(host_, t_, rules_);
    } else {
      EXPECT_FALSE(OpenExistingFile(host_, t_, rules_, OpenOption::All));
    }
    SetMemoryLimitForTesting(0);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find(messages::kNotEnoughMemoryToLoad), std::string::npos);
    EXPECT_EQ(t_.FileName, reload ? big : first);
    EXPECT_EQ(t_.FileStamp.modifiedNs, stamp.modifiedNs);
    EXPECT_EQ(t_.D.Cell(1, 1), reload ? std::string(1 << 20, 'x') : "edited");
    EXPECT_EQ(t_.Dirty, reload ? 0 : 1);
    EXPECT_EQ(host_.log.back(), "replaced " + std::string(t_.D.Cell(1, 1)));
  }
  // At start-up there is no table to keep: the sample stands in, under no name to save over.
  Table fresh;
  FakeHost startHost(fresh);
  SetMemoryLimitForTesting(64 << 10);
  StartUpDocument(startHost, fresh, rules_, big);
  SetMemoryLimitForTesting(0);
  EXPECT_EQ(startHost.errors.size(), 1u);
  EXPECT_EQ(fresh.FileName, "");
  EXPECT_GT(fresh.RowCount, 1);
}

// A chosen pipe, folder or device is refused by name before anything is read (a pipe would
// block the read), and the table goes on under its own name.
// A load the user stops changes nothing: the table keeps its cells, name, stamp and edits,
// the host is told of no replaced table and shows no error.
TEST_F(DocumentTest, AStoppedLoadKeepsTheTableItsNameAndItsEdits) {
  const std::string first = File("first.csv", "a\r\nold\r\n");
  const std::string second = File("second.csv", "b\r\nnew\r\n");
  enum class How { Open, Dropped, Reload };
  for (const How how : {How::Open, How::Dropped, How::Reload}) {
    SCOPED_TRACE(static_cast<int>(how));
    Load(first, /*dirty=*/true);
    const DirectoryEntry stamp = t_.FileStamp;
    host_ = FakeHost(t_);
    host_.stopLoads = true;
    host_.files = {second};
    host_.saveAnswers = {SaveAnswer::No};
    switch (how) {
      case How::Open:
        EXPECT_FALSE(OpenExistingFile(host_, t_, rules_, OpenOption::All));
        break;
      case How::Dropped:
        EXPECT_FALSE(OpenNamedFile(host_, t_, rules_, second));
        break;
      case How::Reload:
        EXPECT_FALSE(ReloadFile(host_, t_, rules_));
        break;
    }
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(t_.FileName, first);
    EXPECT_EQ(t_.FileStamp.modifiedNs, stamp.modifiedNs);
    ASSERT_EQ(t_.RowCount, 1);
    EXPECT_EQ(t_.D.Cell(1, 1), "edited");
    EXPECT_EQ(t_.Dirty, 1);
    for (const std::string& entry : host_.log) {
      EXPECT_EQ(entry.find("release"), std::string::npos) << entry;
      EXPECT_EQ(entry.find("replaced"), std::string::npos) << entry;
      EXPECT_EQ(entry.find("title"), std::string::npos) << entry;
    }
  }
  // At start-up the sample stands in, under no name to save over.
  host_ = FakeHost(t_);
  host_.stopLoads = true;
  Table started;
  StartUpDocument(host_, started, rules_, second);
  EXPECT_EQ(started.ColCount, 9);
  EXPECT_EQ(started.FileName, "");
}

TEST_F(DocumentTest, AChosenNameThatIsNotAFileIsRefusedByName) {
  const std::string first = File("first.csv", "a\r\nold\r\n");
  const std::string pipe = folder_.File("p.csv");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& chosen : {pipe, folder_.path()}) {
    SCOPED_TRACE(chosen);
    Load(first, /*dirty=*/true);
    host_ = FakeHost(t_);
    host_.files = {chosen};
    host_.saveAnswers = {SaveAnswer::No};
    EXPECT_FALSE(OpenExistingFile(host_, t_, rules_, OpenOption::All));
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find(chosen), std::string::npos) << host_.errors[0];
    EXPECT_EQ(t_.FileName, first);
    EXPECT_EQ(t_.D.Cell(1, 1), "edited");
    EXPECT_EQ(t_.Dirty, 1);
  }
}

TEST_F(DocumentTest, AFileNamedAtStartUpComesBeforeTheStoredOne) {
  const std::string stored = File("stored.csv", "a\r\n1\r\n");
  const std::string named = File("named.csv", "b\r\n2\r\n");
  EXPECT_EQ(StartFileFor(host_, "", stored), stored);
  EXPECT_EQ(StartFileFor(host_, named, stored), named);
  EXPECT_TRUE(host_.errors.empty());
  // A name that is not there is an error that names it; start-up goes on with the stored one.
  const std::string missing = folder_.File("missing.csv");
  EXPECT_EQ(StartFileFor(host_, missing, stored), stored);
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_NE(host_.errors[0].find(missing), std::string::npos) << host_.errors[0];
}

TEST_F(DocumentTest, TheOpenDialogStartsInTheDataFolderWhenTheFileIsGone) {
  for (const std::string& missing : {folder_.File("gone/t.csv"), folder_.File("deleted.csv")}) {
    SCOPED_TRACE(missing);
    t_.FileName = missing;
    host_ = FakeHost(t_);
    EXPECT_FALSE(SelectFile(host_, t_, rules_));
    ASSERT_EQ(host_.choices.size(), 1u);
    EXPECT_EQ(host_.choices[0].initialFile, missing);
    EXPECT_EQ(host_.choices[0].initialFolder, rules_.programFolder + "data");
  }
  // Loading a name that is not there does nothing, without a word.
  host_ = FakeHost(t_);
  EXPECT_FALSE(OpenExistingFile(host_, t_, rules_, OpenOption::NoSelect));
  EXPECT_TRUE(host_.log.empty());
}

TEST_F(DocumentTest, ReloadReadsTheFileAgainOrShowsTheSampleAndWaitsForTheFile) {
  const std::string file = File("t.csv", "a\r\nold\r\n");
  for (const bool monitors : {true, false}) {
    SCOPED_TRACE(monitors);
    Load(file, true);
    WriteBytes(file, "a\r\nnew\r\n2\r\n");
    host_ = FakeHost(t_);
    host_.monitors = monitors;
    ReloadFile(host_, t_, rules_);
    EXPECT_EQ(host_.log, (Log{"watch off", "release edited", Title(file),
                              monitors ? "watch on" : "watch off", "replaced new"}));
    ASSERT_EQ(t_.RowCount, 2);
    EXPECT_EQ(t_.Dirty, 0);
    WriteBytes(file, "a\r\nold\r\n");
  }
  Load(file, false);

  unlink(file.c_str());
  for (const bool monitors : {true, false}) {
    SCOPED_TRACE(monitors);
    host_ = FakeHost(t_);
    host_.monitors = monitors;
    const std::string before(t_.D.Cell(1, 1));
    ReloadFile(host_, t_, rules_);
    const std::string sampleCell(t_.D.Cell(1, 1));
    EXPECT_EQ(host_.log, (Log{"release " + before, "watch off", monitors ? "watch on" : "watch off",
                              "replaced " + sampleCell, "title Prog   v1"}));
    EXPECT_EQ(t_.ColCount, 9);
    EXPECT_EQ(t_.RowCount, 1000);
    EXPECT_FALSE(sampleCell.empty());
    EXPECT_EQ(t_.FileName, file);
  }
}

TEST_F(DocumentTest, SaveAsNamesTheNewFileAndAFailedWriteKeepsTheEdits) {
  const std::string file = File("t.csv", "a\r\nold\r\n");
  const std::string copy = folder_.File("copy.csv");
  const std::string gone = folder_.File("gone/copy.csv");
  struct Case {
    const char* name;
    std::optional<std::string> chosen;
    bool saved;
    Log log;
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, false, {"save as?"}},
      {"saved", copy, true, {"save as?", Title(copy), "named new"}},
      {"failed", gone, false, {"save as?", Title(gone), "named new", "error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(file, true);
    host_ = FakeHost(t_);
    host_.files = {c.chosen};
    EXPECT_EQ(SaveFileAs(host_, t_, rules_), c.saved);
    EXPECT_EQ(host_.log, c.log);
    EXPECT_EQ(t_.FileName, c.chosen.value_or(file));
    EXPECT_EQ(t_.Dirty, c.saved ? 0 : 1);
    EXPECT_EQ(ReadBytes(file), "a\r\nold\r\n");
    if (c.saved) {
      EXPECT_EQ(ReadBytes(copy), "a\r\nedited\r\n");
    }
    if (c.chosen == gone) {
      ASSERT_EQ(host_.errors.size(), 1u);
      EXPECT_NE(host_.errors[0].find("gone/copy.csv"), std::string::npos);
    }
    ASSERT_EQ(host_.choices.size(), 1u);
    EXPECT_EQ(host_.choices[0].caption, document_texts::kSaveFileAsCaption);
    EXPECT_EQ(host_.choices[0].filter, "CSV/PSV (*.csv *.psv)");
    EXPECT_EQ(host_.choices[0].initialFile, file);
  }
}

// Another program wrote the file after the load (the watch off, or not yet run): a save over
// it asks first, and No keeps both the edits and what the other program wrote.
TEST_F(DocumentTest, ASaveOverAFileChangedOnDiskAsksFirst) {
  const std::string loaded = "a\r\nold\r\n";
  const std::string outside = "a\r\nnew\r\n";  // the same size
  // kRewrittenSameTime: written in place and its time set back; kReplacedSameTime: a new
  // file of the same size renamed over it, with the old file's time.
  enum Change { kNone, kRewritten, kTouched, kRewrittenSameTime, kReplacedSameTime, kDeleted };
  struct Case {
    const char* name;
    Change change;
    bool saveAs;  // through Save As, choosing the same name
    std::deque<bool> answers;
    bool saved;
  };
  const Case cases[] = {
      {"unchanged", kNone, false, {}, true},
      {"rewritten, no", kRewritten, false, {false}, false},
      {"rewritten, yes", kRewritten, false, {true}, true},
      {"only its time moved, no", kTouched, false, {false}, false},
      {"rewritten, its time set back, no", kRewrittenSameTime, false, {false}, false},
      {"replaced by a file of the old time, no", kReplacedSameTime, false, {false}, false},
      {"deleted: nothing to overwrite", kDeleted, false, {}, true},
      {"save as the same name, no", kRewritten, true, {false}, false},
      {"save as the same name, yes", kRewritten, true, {true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = File("t.csv", loaded);
    Load(file, true);
    switch (c.change) {
      case kNone:
        break;
      case kRewritten:
        WriteBytes(file, outside);
        break;
      case kTouched: {
        const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        break;
      }
      case kRewrittenSameTime:
      case kReplacedSameTime: {
        struct stat old;
        ASSERT_EQ(stat(file.c_str(), &old), 0);
        const std::string other = File("other.csv", outside);
        const std::string& changed = c.change == kReplacedSameTime ? other : file;
        if (c.change == kRewrittenSameTime) WriteBytes(file, outside);
        const timespec times[2] = {old.st_atim, old.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, changed.c_str(), times, 0), 0);
        if (c.change == kReplacedSameTime) {
          ASSERT_EQ(rename(other.c_str(), file.c_str()), 0);
        }
        break;
      }
      case kDeleted:
        ASSERT_EQ(unlink(file.c_str()), 0);
        break;
    }
    const std::string before = c.change == kDeleted ? "" : ReadBytes(file);
    host_ = FakeHost(t_);
    host_.overwriteAnswers = c.answers;
    if (c.saveAs) host_.files = {file};
    EXPECT_EQ(c.saveAs ? SaveFileAs(host_, t_, rules_) : SaveCurrentFile(host_, t_), c.saved);
    const std::string question =
        "overwrite? " + file + " has changed on disk since it was loaded. Overwrite it?";
    EXPECT_EQ(std::count(host_.log.begin(), host_.log.end(), question), c.answers.empty() ? 0 : 1);
    EXPECT_EQ(t_.D.Cell(1, 1), "edited");
    EXPECT_EQ(t_.Dirty, c.saved ? 0 : 1);
    EXPECT_EQ(ReadBytes(file), c.saved ? "a\r\nedited\r\n" : before);
    EXPECT_TRUE(host_.errors.empty());
  }
}

// Started on a missing name, the sample goes on under it: a file that another program puts
// there later is not written over unasked either.
TEST_F(DocumentTest, ASaveOverAFileThatAppearedSinceStartUpAsksFirst) {
  const std::string file = folder_.File("later.csv");
  StartUpDocument(host_, t_, rules_, file);
  ASSERT_EQ(t_.FileName, file);
  WriteBytes(file, "theirs\r\n");
  t_.Dirty = 1;
  host_ = FakeHost(t_);
  host_.overwriteAnswers = {false};
  EXPECT_FALSE(SaveCurrentFile(host_, t_));
  EXPECT_EQ(host_.log, (Log{"overwrite? " + file +
                            " has changed on disk since it was loaded. Overwrite it?"}));
  EXPECT_EQ(ReadBytes(file), "theirs\r\n");
  EXPECT_EQ(t_.Dirty, 1);
}

// Save As asks a table that is not UTF-8 which code page to write; UTF-8 re-encodes the table
// before it is written, and cancelling the question cancels the Save As.
TEST_F(DocumentTest, SaveAsOffersUtf8ForATableInAnotherCodePage) {
  const std::string ansi = File("ansi.csv", "caf\xE9\r\n\x80\r\n");
  const std::string utf8 = File("utf8.csv", "caf\xC3\xA9\r\n1\r\n");
  const std::string copy = folder_.File("copy.csv");
  struct Case {
    const char* name;
    std::string file;
    std::optional<AnsiCodePage> answer;
    bool saved;
    Log log;
    std::string written;  // empty: nothing written
    AnsiCodePage page;
  };
  const Case cases[] = {
      {"own code page",
       ansi,
       AnsiCodePage::Windows1252,
       true,
       {"save as?", "code page? Windows-1252", Title(copy), "named new"},
       "caf\xE9\r\n\x80\r\n",
       AnsiCodePage::Windows1252},
      {"utf-8",
       ansi,
       AnsiCodePage::Utf8,
       true,
       {"save as?", "code page? Windows-1252", "re-encoded from Windows-1252", Title(copy),
        "named new"},
       "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n",
       AnsiCodePage::Utf8},
      {"cancelled",
       ansi,
       std::nullopt,
       false,
       {"save as?", "code page? Windows-1252"},
       "",
       AnsiCodePage::Windows1252},
      {"a utf-8 table is not asked",
       utf8,
       std::nullopt,
       true,
       {"save as?", Title(copy), "named new"},
       "caf\xC3\xA9\r\n1\r\n",
       AnsiCodePage::Utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(copy.c_str());
    Load(c.file, false);
    host_ = FakeHost(t_);
    host_.files = {copy};
    host_.codePages = {c.answer};
    EXPECT_EQ(SaveFileAs(host_, t_, rules_), c.saved);
    EXPECT_EQ(host_.log, c.log);
    EXPECT_EQ(t_.CodePage, c.page);
    EXPECT_EQ(t_.FileName, c.saved ? copy : c.file);
    EXPECT_EQ(t_.Dirty, 0);
    EXPECT_EQ(IsExistingFile(copy), !c.written.empty());
    if (!c.written.empty()) {
      EXPECT_EQ(ReadBytes(copy), c.written);
    }
  }
}

// A file is written with the delimiter it was read with, whatever its name's ending; untouched,
// it comes back as it was.
TEST_F(DocumentTest, ASaveWritesTheDelimiterTheTableWasReadWith) {
  const std::string bytes = "Name;Betrag\r\n\"M\xc3\xbcller; Hans\";1,50\r\nx;2\r\n";
  const std::string file = File("t.csv", bytes);
  Load(file, false);
  ASSERT_EQ(t_.Delimiter, ';');
  ASSERT_TRUE(SaveCurrentFile(host_, t_));
  EXPECT_EQ(ReadBytes(file), bytes);
  ASSERT_TRUE(t_.D.SetCell(1, 2, "a;b"));
  ASSERT_TRUE(SaveCurrentFile(host_, t_));
  EXPECT_EQ(ReadBytes(file), "Name;Betrag\r\n\"M\xc3\xbcller; Hans\";1,50\r\n\"a;b\";2\r\n");
}

TEST_F(DocumentTest, AReopenSplitsAtTheChosenDelimiterWhichTheSaveWritesAndTheNextLoadUses) {
  // The ending's "," splits every line evenly, so only the user's choice reads ";".
  const std::string file = File("t.csv", "a,b;c\n1,2;3\n");
  Load(file, false);
  ASSERT_EQ(t_.ColCount, 2);
  EXPECT_TRUE(ReopenWithDelimiter(host_, t_, rules_, ';'));
  ASSERT_EQ(t_.RowCount, 1);
  ASSERT_EQ(t_.ColCount, 2);
  EXPECT_EQ(t_.HeaderTitles[1], "a,b");
  EXPECT_EQ(t_.D.Cell(1, 1), "1,2");
  EXPECT_EQ(t_.D.Cell(2, 1), "3");
  EXPECT_EQ(host_.remembered[file], ';');

  ASSERT_TRUE(t_.D.SetCell(2, 1, "x;y"));
  t_.Dirty = 1;
  ASSERT_TRUE(SaveCurrentFile(host_, t_));
  EXPECT_EQ(ReadBytes(file), "a,b;c\n1,2;\"x;y\"\n");

  // Every later load of the file, a reload or an open by name, reads it as chosen.
  WriteBytes(file, "p,q;r\n4,5;6\n");
  EXPECT_TRUE(OpenNamedFile(host_, t_, rules_, file));
  ASSERT_EQ(t_.ColCount, 2);
  EXPECT_EQ(t_.D.Cell(1, 1), "4,5");
  EXPECT_EQ(t_.Delimiter, ';');
  // So does its copy, written with it.
  const std::string copy = folder_.File("copy.csv");
  host_.files = {copy};
  ASSERT_TRUE(SaveFileAs(host_, t_, rules_));
  EXPECT_EQ(ReadBytes(copy), "p,q;r\n4,5;6\n");
  EXPECT_EQ(host_.remembered[copy], ';');
}

TEST_F(DocumentTest, AReopenWithChangesAsksFirstAndCancelKeepsThem) {
  const std::string file = File("t.csv", "a,b;c\n1,2;3\n");
  struct Case {
    const char* name;
    SaveAnswer answer;
    bool reopened;
    const char* onDisk;
  };
  const Case cases[] = {
      {"cancel keeps the edits and the split", SaveAnswer::Cancel, false, "a,b;c\n1,2;3\n"},
      {"no gives them up", SaveAnswer::No, true, "a,b;c\n1,2;3\n"},
      {"yes saves them as read first", SaveAnswer::Yes, true, "a,b;c\nedited,2;3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file, "a,b;c\n1,2;3\n");
    Load(file, true);
    host_ = FakeHost(t_);
    host_.saveAnswers = {c.answer};
    EXPECT_EQ(ReopenWithDelimiter(host_, t_, rules_, ';'), c.reopened);
    EXPECT_EQ(host_.log.front(), std::string("save? ") + document_texts::kSaveFileCaption);
    EXPECT_EQ(ReadBytes(file), c.onDisk);
    EXPECT_EQ(t_.Delimiter, c.reopened ? ';' : ',');
    EXPECT_EQ(t_.Dirty, c.reopened ? 0 : 1);
    EXPECT_EQ(host_.remembered.count(file), c.reopened ? 1u : 0u);
  }
}

TEST_F(DocumentTest, TheOpenDialogsDelimiterReadsTheFileAndIsRemembered) {
  const std::string file = File("t.csv", "a,b;c\n1,2;3\n");
  Load(File("other.csv", "x\n1\n"), false);
  host_.files = {file, file};
  host_.openDelimiters = {';', std::nullopt};
  EXPECT_TRUE(OpenExistingFile(host_, t_, rules_, OpenOption::All));
  EXPECT_EQ(t_.D.Cell(1, 1), "1,2");
  EXPECT_EQ(host_.remembered[file], ';');
  // "Automatic" takes the one remembered for the file.
  EXPECT_TRUE(OpenExistingFile(host_, t_, rules_, OpenOption::All));
  EXPECT_EQ(t_.D.Cell(1, 1), "1,2");
  // A table without a file has nothing to reopen.
  t_.FileName.clear();
  host_.log.clear();
  EXPECT_FALSE(ReopenWithDelimiter(host_, t_, rules_, ';'));
  EXPECT_EQ(host_.log, Log{});
}

// Save As to another ending asks whether to keep the table's delimiter or take the ending's;
// to the same ending, or to a name whose ending asks for the table's own, it asks nothing.
TEST_F(DocumentTest, SaveAsToAnotherEndingAsksForTheDelimiter) {
  const std::string bytes = "a;b\r\n1,5;2\r\n";
  const std::string file = File("t.csv", bytes);
  struct Case {
    const char* name;
    const char* copy;
    std::optional<std::optional<char>> answer;  // none: nothing is asked
    bool saved;
    std::string written;
  };
  const Case cases[] = {
      {"same ending", "copy.csv", std::nullopt, true, bytes},
      {"ending of the table's own", "copy.txt", std::nullopt, true, bytes},
      {"keep", "keep.tsv", std::optional<char>(';'), true, bytes},
      {"the ending's", "tab.tsv", std::optional<char>('\t'), true, "a\tb\r\n1,5\t2\r\n"},
      {"the ending's, quoting", "comma.psv", std::optional<char>('|'), true, "a|b\r\n1,5|2\r\n"},
      {"cancelled", "none.tsv", std::optional<char>(), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(file, false);
    host_ = FakeHost(t_);
    const std::string copy = folder_.File(c.copy);
    host_.files = {copy};
    if (c.answer) host_.delimiters = {*c.answer};
    EXPECT_EQ(SaveFileAs(host_, t_, rules_), c.saved);
    const bool asked = std::any_of(host_.log.begin(), host_.log.end(), [](const std::string& line) {
      return line.starts_with("delimiter? ; ");
    });
    EXPECT_EQ(asked, c.answer.has_value());
    EXPECT_EQ(t_.FileName, c.saved ? copy : file);
    EXPECT_EQ(IsExistingFile(copy), c.saved);
    if (c.saved) {
      EXPECT_EQ(ReadBytes(copy), c.written);
    }
    EXPECT_EQ(t_.Delimiter, c.answer && *c.answer ? **c.answer : ';');
  }
  // A table now written with TAB writes its later saves with TAB too, line by line anew.
  Load(file, false);
  host_.files = {folder_.File("again.tsv")};
  host_.delimiters = {'\t'};
  ASSERT_TRUE(SaveFileAs(host_, t_, rules_));
  ASSERT_TRUE(t_.D.SetCell(2, 1, "3"));
  ASSERT_TRUE(SaveCurrentFile(host_, t_));
  EXPECT_EQ(ReadBytes(folder_.File("again.tsv")), "a\tb\r\n1,5\t3\r\n");
}

TEST_F(DocumentTest, SaveAsStartsInTheFileFolderWithItsEnding) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::string fileName;
    std::string folder;
    std::string suffix;  // the last three characters, not bytes
  };
  const Case cases[] = {
      {"/a/b/t.psv", "/a/b", "psv"},
      {"/a/b/../c//t.tsv", "/a/c", "tsv"},
      {"t.csv", cwd, "csv"},
      {"/a/r\xC3\xA9sum\xC3\xA9", "/a", "um\xC3\xA9"},
      {"/t", "/", "/t"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    t_.FileName = c.fileName;
    host_ = FakeHost(t_);
    EXPECT_FALSE(SaveFileAs(host_, t_, rules_));
    ASSERT_EQ(host_.choices.size(), 1u);
    EXPECT_EQ(host_.choices[0].initialFolder, c.folder);
    EXPECT_EQ(host_.choices[0].defaultSuffix, c.suffix);
  }
}

TEST_F(DocumentTest, OutsideChangesAreAskedAboutOnceWithTheWatchStopped) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  Load(file, false);
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  EXPECT_TRUE(host_.log.empty());

  // No: nothing is reloaded, and the same change is not asked about again.
  WriteBytes(file, "a\r\n1\r\n2\r\n");
  host_.reloadAnswers = {false};
  EXPECT_TRUE(CheckFileChange(host_, t_, rules_));
  EXPECT_EQ(host_.log, (Log{"watch off", "reload?", "watch on"}));
  EXPECT_EQ(t_.RowCount, 1);
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  EXPECT_EQ(host_.log.size(), 3u);

  // The program's own save is no outside change; a deleted file, or a folder in its place,
  // is waited for.
  host_ = FakeHost(t_);
  ASSERT_TRUE(SaveCurrentFile(host_, t_));
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  unlink(file.c_str());
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  mkdir(file.c_str(), 0755);
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  rmdir(file.c_str());
  EXPECT_TRUE(host_.log.empty());

  // Yes reloads, without a save question even with edits.
  WriteBytes(file, "a\r\nx\r\ny\r\nz\r\n");
  t_.Dirty = 1;
  host_.reloadAnswers = {true};
  EXPECT_TRUE(CheckFileChange(host_, t_, rules_));
  EXPECT_EQ(host_.log, (Log{"watch off", "reload?", "watch off", "release 1", Title(file),
                            "watch on", "replaced x", "watch on"}));
  EXPECT_EQ(t_.RowCount, 3);
  EXPECT_EQ(t_.Dirty, 0);
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
}

TEST_F(DocumentTest, StartUpLoadsTheFileOrShowsTheSampleUnderTheMissingName) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  StartUpDocument(host_, t_, rules_, file);
  EXPECT_EQ(host_.log, (Log{"watch off", Title(file), "watch on"}));
  EXPECT_EQ(t_.D.Cell(1, 1), "1");

  // The sample: the title and the watch stay as they are.
  const std::string missing = folder_.File("deleted.csv");
  host_ = FakeHost(t_);
  StartUpDocument(host_, t_, rules_, missing);
  EXPECT_TRUE(host_.log.empty());
  EXPECT_EQ(t_.ColCount, 9);
  EXPECT_EQ(t_.FileName, missing);
}

}  // namespace
}  // namespace table
