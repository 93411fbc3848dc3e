// The document's life against a host that records what it was asked, in order, and answers
// from queues: no window and no Qt.

#include "core/document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>

#include "test_support.h"

namespace table {
namespace {

using table::testing::ReadBytes;
using table::testing::TempFolder;
using table::testing::WriteBytes;
using Log = std::vector<std::string>;

// Each call that reaches the host adds a line to the log, so one comparison checks both what was
// asked and the order. Questions take their answers from the queues below.
class FakeHost : public DocumentHost {
 public:
  explicit FakeHost(const Table& t) : table_(&t) {}

  // The caption goes into the log ahead of the text, so two questions with the same wording but
  // different captions still give different lines.
  SaveAnswer AskSaveChanges(const std::string& text, const std::string& caption) override {
    log.push_back("ask " + caption + ": " + text);
    return Next(saveAnswers, SaveAnswer::Cancel);
  }
  bool AskReload(const std::string& text, const std::string& caption) override {
    log.push_back("ask " + caption + ": " + text);
    return Next(reloadAnswers, false);
  }
  // The log tells only open from save; the whole request is kept in choices, where a test can
  // check its folder, filter and suffix.
  std::optional<std::string> ChooseFile(const FileChoice& choice) override {
    choices.push_back(choice);
    log.push_back(choice.kind == FileChoice::Kind::Open ? "choose to open" : "choose to save");
    return Next(files, std::optional<std::string>());
  }
  // Only the caption is logged. The text, which holds a path that differs from run to run, goes to
  // errors, where the tests search it for a part of the name.
  void ShowError(const std::string& text, const std::string& caption) override {
    log.push_back("error " + caption);
    errors.push_back(text);
  }
  void SetTitle(const std::string& title) override { log.push_back("title " + title); }
  // This call leaves no line of its own; its effect shows as "watch on" or "watch off" later in
  // the log.
  bool MonitorsFile() override { return monitors; }
  void StartFileWatch() override { log.push_back("watch on"); }
  void StopFileWatch() override { log.push_back("watch off"); }
  // The first cell shows which table the host is told about.
  void ReleaseTable() override { log.push_back("release " + FirstCell()); }
  void TableReplaced() override { log.push_back("replaced " + FirstCell()); }
  // The file is looked up at the moment of the call, so "new" proves the host hears the name
  // before anything is written there.
  void NamedForSave(const std::string& fileName) override {
    log.push_back(std::string("named ") + (IsExistingFile(fileName) ? "existing" : "new") + " file");
  }

  Log log;
  std::vector<std::string> errors;
  std::vector<FileChoice> choices;
  std::deque<SaveAnswer> saveAnswers;
  std::deque<bool> reloadAnswers;
  std::deque<std::optional<std::string>> files;
  bool monitors = true;

 private:
  // An empty queue gives the fallback: Cancel, no reload or no file. T is deduced from both
  // arguments and must agree, which is why ChooseFile passes a full std::optional<std::string>()
  // and not std::nullopt.
  template <typename T>
  static T Next(std::deque<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    T next = queue.front();
    queue.pop_front();
    return next;
  }
  // Read at the time of the call, so "release" shows the outgoing contents and "replaced" the
  // incoming ones. Cells count from 1; a table with no rows or columns gives "-" and is not read.
  std::string FirstCell() const {
    return table_->RowCount > 0 && table_->ColCount > 0 ? std::string(table_->D.Cell(1, 1)) : "-";
  }

  // Not owned, and must outlive the host. A pointer, unlike a reference, lets the tests assign a
  // fresh FakeHost over the old one.
  const Table* table_;
};

const std::string kAskSave = "ask Save File: File has changed. Save changes?";
const std::string kAskReload = "ask File Changed: File has changed. Reload?";

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() {
    rules_.caption = "Prog   v1";
    // The slash at the end matters, because the tests build the data folder's path by adding
    // "data" straight to this.
    rules_.programFolder = folder_.path() + "/";
    const std::string wordList = WORDLIST_PATH;
    // Cuts the known ending and keeps the slash before it: "/x/files/wordlist.txt" has 21
    // characters, the ending 18, which leaves "/x/".
    rules_.wordListFolder = wordList.substr(0, wordList.size() - std::string("files/wordlist.txt").size());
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
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(LoadFile(t_).ok);
    if (dirty) {
      t_.D.SetCell(1, 1, "edited");
      t_.Dirty = 1;
    }
  }

  std::string Title(const std::string& path) const { return "title Prog   v1     " + path; }

  TempFolder folder_;
  DocumentRules rules_;
  Table t_;
  // Holds the address of the table declared just above, so it must come after it and be destroyed
  // first.
  FakeHost host_{t_};
};

TEST_F(DocumentTest, TheSaveQuestionGoesOnOrStopsByItsAnswerAndTheSaveOutcome) {
  // For this question Cancel counts as leave to go on, and Yes saves under the present name
  // without a file dialog.
  const SaveQuestion cancelGoesOn{"Open File", false, false};
  struct Case {
    const char* name;
    SaveQuestion question;
    bool dirty;
    SaveAnswer answer;
    std::optional<std::string> saveAs;  // the name Save As is given
    bool writable;
    bool goesOn;
    Log log;
    std::string fileAfter;  // of FileName as it was before
  };
  const std::string old = "a\r\nold\r\n";
  const std::string edited = "a\r\nedited\r\n";
  const std::string newFile = folder_.File("new.csv");
  // The clean case has Cancel waiting, so a question asked by mistake would stop the action and
  // fail the test.
  const Case cases[] = {
      {"clean asks nothing", kSaveBeforeLoad, false, SaveAnswer::Cancel, {}, true, true, {}, old},
      {"yes saves to the old name", kSaveBeforeLoad, true, SaveAnswer::Yes, {}, true, true, {kAskSave}, edited},
      {"a failed save stops", kSaveBeforeLoad, true, SaveAnswer::Yes, {}, false, false, {kAskSave, "error File Error"},
       old},
      {"no goes on unsaved", kSaveBeforeLoad, true, SaveAnswer::No, {}, true, true, {kAskSave}, old},
      {"cancel stops", kSaveBeforeLoad, true, SaveAnswer::Cancel, {}, true, false, {kAskSave}, old},
      {"cancel goes on where it may", cancelGoesOn, true, SaveAnswer::Cancel, {}, true, true,
       {"ask Open File: File has changed. Save changes?"}, old},
      {"a failed save stops even so", cancelGoesOn, true, SaveAnswer::Yes, {}, false, false,
       {"ask Open File: File has changed. Save changes?", "error File Error"}, old},
      {"close: yes asks for a name", kSaveBeforeClose, true, SaveAnswer::Yes, newFile, true, true,
       {kAskSave, "choose to save", Title(newFile), "named new file"}, old},
      {"close: yes, dialog cancelled", kSaveBeforeClose, true, SaveAnswer::Yes, std::nullopt, true, false,
       {kAskSave, "choose to save"}, old},
      {"close: cancel stays", kSaveBeforeClose, true, SaveAnswer::Cancel, {}, true, false, {kAskSave}, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = File("t.csv", old);
    // Removes what an earlier round may have saved, since the expected "named new file" holds only
    // while the name is free.
    unlink(newFile.c_str());
    Load(file, c.dirty);
    // A save into a folder that is gone fails.
    if (!c.writable) t_.FileName = folder_.File("gone/t.csv");
    host_ = FakeHost(t_);
    host_.saveAnswers = {c.answer};
    host_.files = {c.saveAs};
    EXPECT_EQ(ConfirmDiscard(host_, t_, rules_, c.question), c.goesOn);
    EXPECT_EQ(host_.log, c.log);
    // Read from the path the table was loaded from, even where the save went elsewhere: after a
    // close with Yes, the old file still holds the old bytes.
    EXPECT_EQ(ReadBytes(file), c.fileAfter);
    // Yes alone is not enough: with the dialog cancelled or the write failed, goesOn is false and
    // Dirty must stay 1. After No the action goes on, yet Dirty also stays 1.
    const bool saved = c.answer == SaveAnswer::Yes && c.goesOn;
    EXPECT_EQ(t_.Dirty, c.dirty && !saved ? 1 : 0);
    if (c.saveAs && saved) {
      EXPECT_EQ(ReadBytes(*c.saveAs), edited);
    }
    if (!c.writable) {
      ASSERT_EQ(host_.errors.size(), 1u);
      EXPECT_NE(host_.errors[0].find("gone/t.csv"), std::string::npos);
    }
  }
}

TEST_F(DocumentTest, OpenReplacesTheTableOnlyOnceAFileIsChosenAndTheEditsAreSafe) {
  const std::string first = File("first.csv", "a\r\nold\r\n");
  const std::string second = File("second.csv", "b\r\nnew\r\n");
  struct Case {
    const char* name;
    bool dirty;
    bool monitors;
    std::optional<std::string> chosen;
    SaveAnswer answer;
    bool opened;
    Log log;
    std::string firstAfter;
  };
  // The release comes while the old cells are still in place, and the title and watch are set
  // before the host hears of the new table. After a Yes the first cell still reads "edited", so
  // this serves both dirty cases that open.
  const Log loads = {"release edited", "watch off", Title(second), "watch on", "replaced new"};
  // An empty log stands for the question followed by the full load sequence, filled in inside the
  // loop.
  const Case cases[] = {
      {"dialog cancelled", true, true, std::nullopt, SaveAnswer::No, false, {"choose to open"}, "a\r\nold\r\n"},
      {"clean table, monitoring", false, true, second, SaveAnswer::Cancel, true,
       {"choose to open", "release old", "watch off", Title(second), "watch on", "replaced new"}, "a\r\nold\r\n"},
      {"clean table, not monitoring", false, false, second, SaveAnswer::Cancel, true,
       {"choose to open", "release old", "watch off", Title(second), "watch off", "replaced new"}, "a\r\nold\r\n"},
      {"cancel keeps everything", true, true, second, SaveAnswer::Cancel, false, {"choose to open", kAskSave},
       "a\r\nold\r\n"},
      {"no drops the edit", true, true, second, SaveAnswer::No, true, {}, "a\r\nold\r\n"},
      {"yes saves the old file first", true, true, second, SaveAnswer::Yes, true, {}, "a\r\nedited\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Yes case writes the edit into this file, so each round puts the old bytes back before
    // loading.
    WriteBytes(first, "a\r\nold\r\n");
    Load(first, c.dirty);
    host_ = FakeHost(t_);
    host_.monitors = c.monitors;
    host_.files = {c.chosen};
    host_.saveAnswers = {c.answer};
    EXPECT_EQ(OpenExistingFile(host_, t_, rules_, OpenOption::All), c.opened);
    Log log = c.log;
    if (log.empty()) {
      log = {"choose to open", kAskSave};
      log.insert(log.end(), loads.begin(), loads.end());
    }
    EXPECT_EQ(host_.log, log);
    EXPECT_EQ(t_.FileName, c.opened ? second : first);
    ASSERT_EQ(t_.RowCount, 1);
    EXPECT_EQ(t_.D.Cell(1, 1), c.opened ? "new" : c.dirty ? "edited" : "old");
    EXPECT_EQ(t_.Dirty, c.opened || !c.dirty ? 0 : 1);
    EXPECT_EQ(ReadBytes(first), c.firstAfter);
    // An ASSERT, because the next line indexes the list and would read past its end if no dialog
    // had been shown.
    ASSERT_EQ(host_.choices.size(), 1u);
    const FileChoice& dialog = host_.choices[0];
    EXPECT_EQ(dialog.caption, "");
    EXPECT_EQ(dialog.filter, "Data Files (csv/psv/tsv) (*.csv *.psv *.tsv)");
    EXPECT_EQ(dialog.initialFile, first);
    EXPECT_EQ(dialog.initialFolder, folder_.path());
  }
}

TEST_F(DocumentTest, TheOpenDialogStartsInTheDataFolderWhenTheFileIsGone) {
  // Two ways to be missing: the whole folder is gone, or only the file. Both must fall back to the
  // data folder.
  for (const std::string& missing : {folder_.File("gone/t.csv"), folder_.File("deleted.csv")}) {
    SCOPED_TRACE(missing);
    t_.FileName = missing;
    host_ = FakeHost(t_);
    // No file is queued, so the dialog counts as cancelled.
    EXPECT_FALSE(SelectFile(host_, t_, rules_));
    ASSERT_EQ(host_.choices.size(), 1u);
    EXPECT_EQ(host_.choices[0].initialFile, missing);
    EXPECT_EQ(host_.choices[0].initialFolder, rules_.programFolder + "data");
  }
  // Loading a name that is not there does nothing, without a word.
  host_ = FakeHost(t_);
  // The name is still deleted.csv from the last round. The empty log shows that NoSelect opens no
  // dialog and that the present table is not released.
  EXPECT_FALSE(OpenExistingFile(host_, t_, rules_, OpenOption::NoSelect));
  EXPECT_TRUE(host_.log.empty());
}

TEST_F(DocumentTest, ReloadReadsTheFileAgainOrShowsTheSampleAndWaitsForTheFile) {
  const std::string file = File("t.csv", "a\r\nold\r\n");
  // Loaded with an edit to show that a reload drops it without a save question.
  Load(file, true);
  WriteBytes(file, "a\r\nnew\r\n2\r\n");
  ReloadFile(host_, t_, rules_);
  EXPECT_EQ(host_.log, (Log{"release edited", "watch off", Title(file), "watch on", "replaced new"}));
  ASSERT_EQ(t_.RowCount, 2);
  EXPECT_EQ(t_.Dirty, 0);

  unlink(file.c_str());
  for (const bool monitors : {true, false}) {
    SCOPED_TRACE(monitors);
    host_ = FakeHost(t_);
    host_.monitors = monitors;
    // Must be read before the reload, which replaces the cells: "new" in the first round, the
    // sample's own first cell in the second.
    const std::string before(t_.D.Cell(1, 1));
    ReloadFile(host_, t_, rules_);
    const std::string sampleCell(t_.D.Cell(1, 1));
    // With the file gone the title comes last and carries no path, while the watch is still
    // started if the host monitors, so the file's return can be noticed.
    EXPECT_EQ(host_.log, (Log{"release " + before, "watch off",
                              monitors ? "watch on" : "watch off", "replaced " + sampleCell, "title Prog   v1"}));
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
  // The name and title change before the write is tried. In the failed case the table therefore
  // keeps the new name, and Dirty stays 1.
  const Case cases[] = {
      {"cancelled", std::nullopt, false, {"choose to save"}},
      {"saved", copy, true, {"choose to save", Title(copy), "named new file"}},
      {"failed", gone, false, {"choose to save", Title(gone), "named new file", "error File Error"}},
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
    // An empty optional never equals a string, so the cancelled case skips this block.
    if (c.chosen == gone) {
      ASSERT_EQ(host_.errors.size(), 1u);
      EXPECT_NE(host_.errors[0].find("gone/copy.csv"), std::string::npos);
    }
    ASSERT_EQ(host_.choices.size(), 1u);
    EXPECT_EQ(host_.choices[0].caption, "Save File As");
    EXPECT_EQ(host_.choices[0].filter, "CSV/PSV (*.csv *.psv)");
    // The dialog was asked for before the rename, so it still shows the old name.
    EXPECT_EQ(host_.choices[0].initialFile, file);
  }
}

TEST_F(DocumentTest, SaveAsStartsInTheFileFolderWithItsEnding) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::string fileName;
    std::string folder;
    std::string suffix;  // the last three characters, not bytes
  };
  // The folder is tidied as text, so "b/.." and the double slash vanish although no such folders
  // exist. The suffix comes from the whole path, not from the dot: "um\xC3\xA9" is three
  // characters in four bytes, and "/t" is too short to cut.
  const Case cases[] = {
      {"/a/b/t.psv", "/a/b", "psv"},  {"/a/b/../c//t.tsv", "/a/c", "tsv"}, {"t.csv", cwd, "csv"},
      {"/a/r\xC3\xA9sum\xC3\xA9", "/a", "um\xC3\xA9"}, {"/t", "/", "/t"}, {"", "", ""},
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
  // True means that a change was found and asked about, even when the answer was No.
  EXPECT_TRUE(CheckFileChange(host_, t_, rules_));
  // The watch is off while the question is open and comes back on after a No as well.
  EXPECT_EQ(host_.log, (Log{"watch off", kAskReload, "watch on"}));
  EXPECT_EQ(t_.RowCount, 1);
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  EXPECT_EQ(host_.log.size(), 3u);

  // The program's own save is no outside change; a deleted file, or a folder in its place,
  // is waited for.
  host_ = FakeHost(t_);
  // Writes the one-row table over the two-row file and, on success, tells the host nothing.
  ASSERT_TRUE(SaveCurrentFile(host_, t_));
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  unlink(file.c_str());
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  // The name had to be freed by the unlink first, and the rmdir below frees it again for the next
  // write.
  mkdir(file.c_str(), 0755);
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
  rmdir(file.c_str());
  EXPECT_TRUE(host_.log.empty());

  // Yes reloads, without a save question even with edits.
  WriteBytes(file, "a\r\nx\r\ny\r\nz\r\n");
  t_.Dirty = 1;
  host_.reloadAnswers = {true};
  EXPECT_TRUE(CheckFileChange(host_, t_, rules_));
  // The reload does its own "watch off" and "watch on" inside the outer pair, hence the second
  // "watch on" at the end.
  EXPECT_EQ(host_.log, (Log{"watch off", kAskReload, "release 1", "watch off", Title(file), "watch on", "replaced x",
                            "watch on"}));
  EXPECT_EQ(t_.RowCount, 3);
  EXPECT_EQ(t_.Dirty, 0);
  EXPECT_FALSE(CheckFileChange(host_, t_, rules_));
}

TEST_F(DocumentTest, StartUpLoadsTheFileOrShowsTheSampleUnderTheMissingName) {
  const std::string file = File("t.csv", "a\r\n1\r\n");
  StartUpDocument(host_, t_, rules_, file);
  // Unlike a reload, the first load sends neither "release" nor "replaced".
  EXPECT_EQ(host_.log, (Log{"watch off", Title(file), "watch on"}));
  EXPECT_EQ(t_.D.Cell(1, 1), "1");
  EXPECT_TRUE(std::filesystem::is_directory(rules_.programFolder + "data"));

  // The sample: the title and the watch stay as they are.
  const std::string missing = folder_.File("deleted.csv");
  host_ = FakeHost(t_);
  // The table still holds t.csv from above, so the nine columns prove that the sample took its
  // place.
  StartUpDocument(host_, t_, rules_, missing);
  EXPECT_TRUE(host_.log.empty());
  EXPECT_EQ(t_.ColCount, 9);
  EXPECT_EQ(t_.FileName, missing);
}

}  // namespace
}  // namespace table
