// What a load does with the recovery journal of its file, and how the document's life ends
// journals, against a host that answers from queues and records what it was asked: no window.
// A "crash" is the end of a program run without a save: its keeper goes, its journal stays.

#include "core/journal_recovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/file_path.h"
#include "core/journal_keeper.h"
#include "core/journal_lock.h"
#include "core/old_journals.h"
#include "core/program_folder.h"
#include "core/record_hash.h"
#include "core/table_shape.h"
#include "core/untitled_journal.h"
#include "test_support.h"

namespace table {
namespace {

using testing::CellsOf;
using testing::ReadBytes;
using testing::Rows;
using testing::TempFolder;
using testing::TitlesOf;
using testing::WriteBytes;

class RecoveryHost : public DocumentHost {
 public:
  explicit RecoveryHost(JournalKeeper& keeper) : keeper_(keeper) {}

  SaveAnswer AskSaveChanges(const std::string&, const std::string&) override {
    log.push_back("save?");
    return Next(saveAnswers, SaveAnswer::Cancel);
  }
  bool AskReload(const std::string&, const std::string&, bool) override {
    log.push_back("reload?");
    return false;
  }
  bool AskOverwriteChanged(const std::string&, const std::string&) override {
    log.push_back("overwrite?");
    return false;
  }
  std::optional<std::string> ChooseFile(const FileChoice&) override { return std::nullopt; }
  void ShowError(const std::string& text, const std::string& caption) override {
    EXPECT_EQ(caption, "Unsaved Changes");
    errors.push_back(text);
  }
  void SetTitle(const std::string&) override {}
  bool MonitorsFile() override { return false; }
  void StartFileWatch() override {}
  void StopFileWatch() override {}
  void ReleaseTable() override {}
  void TableReplaced() override {}
  JournalKeeper* Journal() override { return &keeper_; }
  // Remembers nothing across runs, as a run that ended before its settings were written.
  void RememberDelimiter(const std::string&, char delimiter) override {
    log.push_back(std::string("remember ") + delimiter);
  }
  bool AskRestore(const std::string& text, const std::string& caption) override {
    EXPECT_EQ(caption, "Unsaved Changes");
    questions.push_back(text);
    return Next(restoreAnswers, false);
  }

  std::vector<std::string> log;
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  std::deque<SaveAnswer> saveAnswers;
  // Used up from the front, one per question. Queuing more answers than expected makes an unwanted
  // repeat of the question show in `questions` as an accepted one.
  std::deque<bool> restoreAnswers;

 private:
  // Takes the next prepared answer, or `otherwise` once the queue is empty. With {true} the first
  // call gives true and the second gives the default. The emptiness check has to come first, since
  // front() on an empty deque is undefined, and the answer is copied before pop_front() destroys
  // it.
  template <typename T>
  static T Next(std::deque<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    T next = queue.front();
    queue.pop_front();
    return next;
  }
  JournalKeeper& keeper_;
};

// One run of a program: its table, its keeper and its window.
struct ProgramRun {
  // The host keeps a reference to the keeper, so `keeper` must stay declared before `host`:
  // members are built in the order of their declaration.
  explicit ProgramRun(const std::string& journals) : keeper(journals), host(keeper) {}
  // Members go in reverse order, so the keeper is destroyed before the table that points to it
  // through Changes. The pointer is cleared first, so the table never holds a dangling one.
  // Nothing is saved or discarded here, which is why the end of a run counts as a crash.
  ~ProgramRun() { t.Changes = nullptr; }
  Table t;
  JournalKeeper keeper;
  RecoveryHost host;
};

// A title line and three data rows. kFileRows holds the same data rows without the titles, so the
// two must be changed together.
const char kFile[] = "A,B,C\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n";
const Rows kFileRows = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};

class JournalRecoveryTest : public ::testing::Test {
 protected:
  // The members declared further down, such as file_ and folder_, are already built when this body
  // runs. Each test therefore starts with a fresh t.csv in its own folder.
  JournalRecoveryTest() {
    rules_.caption = "Prog";
    rules_.programFolder = folder_.path() + "/";
    const std::string wordList = WORDLIST_PATH;
    // Cuts the known 18-character tail off the path but keeps the slash before it:
    // "/src/files/wordlist.txt" gives "/src/". WORDLIST_PATH has to end in exactly that tail.
    rules_.wordListFolder =
        wordList.substr(0, wordList.size() - std::string("files/wordlist.txt").size());
    WriteBytes(file_, kFile);
  }

  // Starts a program on `file` with the restore answers given; the keeper hears the edits.
  std::unique_ptr<ProgramRun> Start(std::deque<bool> restoreAnswers = {},
                                    const std::string& file = "") {
    // The run is returned as an owning pointer, so its lifetime is the program's. In
    // `EditAndFlush(*Start())` the temporary run dies at the end of the statement, which makes the
    // crash.
    auto run = std::make_unique<ProgramRun>(journals_);
    // The answers must be queued before StartUpDocument, because the restore question is asked
    // during that call.
    run->host.restoreAnswers = std::move(restoreAnswers);
    StartUpDocument(run->host, run->t, rules_, file.empty() ? file_ : file);
    run->t.Changes = &run->keeper;
    return run;
  }

  // A keeper made just for this call works out the path, so the tests can ask for it while no run
  // is alive. An empty `file` means file_, as in Start.
  std::string JournalPath(const std::string& file = "") {
    return JournalKeeper(journals_).JournalPathFor(file.empty() ? file_ : file);
  }

  // "Unsaved changes from <the journal file's time> were found. Restore them?"
  std::string Question(const std::string& journal) {
    // The time is read from the journal at the moment of the call. Call this while the journal
    // that the question is about is still on disk, before a flush replaces it.
    return "Unsaved changes from " + LocalTimeText(ReadDirectoryEntry(journal).modifiedNs) +
           " were found. Restore them?";
  }

  // Changes a cell as the window would: `displayRow` is turned into a storage row through DX,
  // because SetCell and NoteCellChanged work on storage rows. Setting the cell alone is not
  // enough; the note is what tells the keeper about it.
  static void Type(Table& t, int32_t col, int32_t displayRow, const std::string& text) {
    const int32_t row = t.DX[static_cast<size_t>(displayRow)];
    ASSERT_TRUE(t.D.SetCell(col, row, text));
    t.Dirty = 1;
    NoteCellChanged(t, col, row);
  }

  // Edits of three kinds, flushed: what a crash after them leaves.
  static void EditAndFlush(ProgramRun& run) {
    Type(run.t, 2, 1, "edited");
    // The new row becomes display row 2, which the next edit fills, and "4,5,6" moves down to row
    // 3. This order of edits is what kEdited describes.
    ASSERT_EQ(ApplyShapeChange(run.t, {ShapeChange::Kind::InsertRows, 2, 1, 1}), ShapeResult::Done);
    Type(run.t, 1, 2, "in a new row");
    run.t.HeaderTitles[3] = "Renamed";
    NoteTitleChanged(run.t, 3);
    // Without the flush the run could end before its edits are in the journal file, and there
    // would be nothing to restore.
    ASSERT_TRUE(run.keeper.FlushNow());
  }
  // The rows after EditAndFlush. The renamed title is not part of them, so a test that cares about
  // it has to compare TitlesOf as well.
  const Rows kEdited = {
      {"1", "edited", "3"}, {"in a new row", "", ""}, {"4", "5", "6"}, {"7", "8", "9"}};

  // Checks that the load itself went well although nothing was restored: the file's rows and
  // titles, no unsaved changes, and the file's name still on the table.
  void ExpectAsOnDisk(const Table& t) {
    EXPECT_EQ(CellsOf(t), kFileRows);
    EXPECT_EQ(TitlesOf(t), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(t.Dirty, 0);
    EXPECT_EQ(t.FileName, file_);
  }

  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  TempFolder folder_;
  // Built from folder_, so folder_ has to stay declared above it; the same holds for journals_.
  const std::string file_ = folder_.File("t.csv");
  // The constructor does not create this folder. Tests that write a journal by hand create it
  // first.
  const std::string journals_ = folder_.File("journals/");
  DocumentRules rules_;
};

// The journal says how its table was split: a delimiter the user chose in a run that ended
// before its settings were written still reads the file so, and the changes land in their cells.
TEST_F(JournalRecoveryTest, TheChangesComeBackOntoTheFileSplitAsTheyWereMadeOn) {
  const std::string file = folder_.File("semi.csv");
  WriteBytes(file, "a,b;c\r\n1,2;3\r\n");
  {
    auto run = Start({}, file);
    ASSERT_EQ(run->t.Delimiter, ',');
    // Sorted before: the table read again is shown unsorted, and its journal says nothing else.
    NoteSortChanged(run->t, " 1| 1");
    ASSERT_TRUE(ReopenWithDelimiter(run->host, run->t, rules_, ';'));
    Type(run->t, 2, 1, "x");
    ASSERT_TRUE(run->keeper.FlushNow());
    for (const JournalRecord& r : ReadJournal(JournalPath(file)).records)
      EXPECT_NE(r.type, JournalRecordType::SortOrder);
  }
  auto run = Start({true}, file);
  EXPECT_EQ(run->host.questions.size(), 1u);
  EXPECT_EQ(run->t.Delimiter, ';');
  EXPECT_EQ(TitlesOf(run->t), (std::vector<std::string>{"a,b", "c"}));
  EXPECT_EQ(CellsOf(run->t), (Rows{{"1,2", "x"}}));
  EXPECT_EQ(run->host.log, std::vector<std::string>{"remember ;"});
  run->keeper.Discard();
}

TEST_F(JournalRecoveryTest, YesRestoresTheChangesAndKeepsThemForTheNextCrash) {
  EditAndFlush(*Start());
  const std::string journal = JournalPath();
  ASSERT_TRUE(Exists(journal));
  // Taken before the next run starts, since that run later writes a journal with a time of its
  // own.
  const std::string question = Question(journal);

  {
    auto run = Start({true});
    EXPECT_EQ(run->host.questions, std::vector<std::string>{question});
    EXPECT_TRUE(run->host.errors.empty());
    EXPECT_EQ(CellsOf(run->t), kEdited);
    EXPECT_EQ(TitlesOf(run->t), (std::vector<std::string>{"A", "B", "Renamed"}));
    // Restored changes are still unsaved ones, so the table has to be marked as changed.
    EXPECT_EQ(run->t.Dirty, 1);
    EXPECT_EQ(run->t.FileName, file_);
    EXPECT_EQ(ReadBytes(file_), kFile) << "a restore writes nothing to the file";
    // The restored changes and the ones after them make the next journal.
    Type(run->t, 3, 4, "after the restore");
    ASSERT_TRUE(run->keeper.FlushNow());
  }

  Rows again = kEdited;
  // Rows and fields count from 0 here but from 1 in Type, so column 3 of display row 4 is [3][2],
  // the former "9".
  again[3][2] = "after the restore";
  // Neither round makes an edit. The second one can pass only if the journal flushed in the first,
  // from restored changes alone, is complete.
  for (int crash = 0; crash < 2; ++crash) {
    SCOPED_TRACE(crash);
    auto run = Start({true});
    // The journal on disk is still the one that was offered, as nothing has been flushed in this
    // run yet, so its time can be read after the start.
    EXPECT_EQ(run->host.questions, std::vector<std::string>{Question(journal)});
    EXPECT_EQ(CellsOf(run->t), again);
    EXPECT_EQ(run->t.Dirty, 1);
    ASSERT_TRUE(run->keeper.FlushNow());
  }
}

// An upgrade that keeps journals elsewhere: what the earlier version left is moved and offered
// as ever. A journal a running earlier version holds stays, and so does one whose name the new
// folder has already; an untitled one takes the first free untitled name.
TEST_F(JournalRecoveryTest, JournalsLeftInTheOldFolderAreRestoredAfterAnUpgrade) {
  const std::string old = folder_.File("old-journals/");
  {
    auto run = std::make_unique<ProgramRun>(old);
    StartUpDocument(run->host, run->t, rules_, file_);
    run->t.Changes = &run->keeper;
    EditAndFlush(*run);
  }
  const std::string leftName = NameOf(JournalPath());
  ASSERT_TRUE(Exists(old + leftName));
  WriteBytes(old + "untitled-1.journal", "untitled changes");
  WriteBytes(old + "held.0123456789abcdef.journal", "live");
  WriteBytes(old + "twice.0123456789abcdef.journal", "old");
  ASSERT_TRUE(EnsureFolder(journals_));
  WriteBytes(journals_ + "untitled-1.journal", "another untitled");
  WriteBytes(journals_ + "twice.0123456789abcdef.journal", "new");
  JournalLock runningOldVersion;
  ASSERT_EQ(runningOldVersion.Take(old + "held.0123456789abcdef.journal"), JournalLock::Taken::Yes);

  EXPECT_EQ(MoveOldJournals(old, journals_), 2);
  EXPECT_FALSE(Exists(old + leftName));
  EXPECT_EQ(ReadBytes(journals_ + "untitled-2.journal"), "untitled changes");
  EXPECT_EQ(ReadBytes(old + "held.0123456789abcdef.journal"), "live");
  EXPECT_EQ(ReadBytes(old + "twice.0123456789abcdef.journal"), "old");
  EXPECT_EQ(ReadBytes(journals_ + "twice.0123456789abcdef.journal"), "new");

  auto run = Start({true});
  EXPECT_EQ(run->host.questions.size(), 1u);
  EXPECT_EQ(CellsOf(run->t), kEdited);
  EXPECT_EQ(run->t.Dirty, 1);
  // Nothing left to move, nothing moved twice.
  EXPECT_EQ(MoveOldJournals(old, journals_), 0);
}

TEST_F(JournalRecoveryTest, NoRemovesTheJournal) {
  EditAndFlush(*Start());
  {
    auto run = Start({false});
    EXPECT_EQ(run->host.questions.size(), 1u);
    ExpectAsOnDisk(run->t);
    EXPECT_FALSE(Exists(JournalPath()));
    // A refused restore deletes the journal; the ".refused" name is for journals that cannot be
    // used.
    EXPECT_FALSE(Exists(JournalPath() + ".refused"));
  }
  // A yes is waiting in the queue, so a journal that had survived the no would be restored and
  // show up in the table.
  auto run = Start({true});
  EXPECT_TRUE(run->host.questions.empty());
  ExpectAsOnDisk(run->t);
}

// An undo puts the loaded file's own bytes back, which the journal keeps as places in the
// file. A file rewritten since with its size and time as before is still a changed file:
// those places now hold other bytes, and they are not taken for cells. The undo is then left
// out, and so is the Delete it undid: the cells it put back never come back empty.
TEST_F(JournalRecoveryTest, AnUndoOfCellsOfTheFileIsRestoredWithItsCommandOrNotAtAll) {
  struct Case {
    const char* name;
    const char* bytes;  // the file after the crash, written back with its old times
    bool keepTimes;
    Rows cells;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      // Where "1", "2" and "3" were now stand "1", "," and "4".
      {"rewritten with the old size and time",
       "A,B,C\r\n12,34\r\n4,5,6\r\n7,8,9\r\n",
       true,
       {{"12", "34", ""}, {"4", "5", "6"}, {"7", "8", "9"}},
       {"Changes restored: 0. Left out, as they do not fit the file as it is now: 2."}},
      {"only the time moved", kFile, false, kFileRows, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file_, kFile);
    {
      auto run = Start();
      const CellHandle kept[3] = {run->t.D.Handle(1, 1), run->t.D.Handle(2, 1),
                                  run->t.D.Handle(3, 1)};
      const CellHandle empty = run->t.D.AddText("");
      for (int32_t col = 1; col <= 3; ++col) run->t.D.SetHandle(col, 1, empty);
      NoteBlockChanged(run->t, 0, 0, 0, 2);
      for (int32_t col = 1; col <= 3; ++col) run->t.D.SetHandle(col, 1, kept[col - 1]);
      NoteBlockChanged(run->t, 0, 0, 0, 2);
      run->t.Dirty = 1;
      ASSERT_TRUE(run->keeper.FlushNow());
    }
    struct stat before;
    ASSERT_EQ(::stat(file_.c_str(), &before), 0);
    WriteBytes(file_, c.bytes);
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    // Some file systems keep times in whole seconds: the time moves by more than that.
    if (!c.keepTimes) times[1] = {.tv_sec = before.st_mtim.tv_sec + 5, .tv_nsec = 0};
    ASSERT_EQ(::utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);

    auto run = Start({true});
    ASSERT_EQ(run->host.questions.size(), 1u);
    EXPECT_NE(run->host.questions[0].find("the file has changed since"), std::string::npos)
        << run->host.questions[0];
    EXPECT_EQ(CellsOf(run->t), c.cells);
    EXPECT_EQ(run->host.errors, c.told);
  }
}

TEST_F(JournalRecoveryTest, AFileChangedSinceIsToldAndOnlyCellsThatStillExistAreRestored) {
  const std::string warning =
      "\n\nWarning: the file has changed since. Only the changes to records it still holds as "
      "they were are restored.";
  struct Case {
    const char* name;
    const char* bytes;  // the file written after the crash; nullptr: only its time changes
    Rows restored;
    std::vector<std::string> told;  // after the restore: how many changes were left out
  };
  const Case cases[] = {
      {"fewer rows",
       "A,B,C\r\n1,2,3\r\n",
       Rows{{"x", "2", "3"}},
       {"Changes restored: 1. Left out, as they do not fit the file as it is now: 1."}},
      {"same size, another record",
       "A,B,C\r\n1,2,3\r\n4,5,6\r\n7,8,0\r\n",
       Rows{{"x", "2", "3"}, {"4", "5", "6"}, {"7", "8", "0"}},
       {"Changes restored: 1. Left out, as they do not fit the file as it is now: 1."}},
      {"every record changed",
       "A,B\r\n1,2\r\n",
       Rows{{"1", "2"}},
       {"Changes restored: 0. Left out, as they do not fit the file as it is now: 2."}},
      {"only the time", nullptr, Rows{{"x", "2", "3"}, {"4", "5", "6"}, {"7", "8", "far"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file_, kFile);
    {
      auto run = Start();
      Type(run->t, 1, 1, "x");
      Type(run->t, 3, 3, "far");
      ASSERT_TRUE(run->keeper.FlushNow());
    }
    const DirectoryEntry before = ReadDirectoryEntry(file_);
    if (c.bytes != nullptr) WriteBytes(file_, c.bytes);
    // Some file systems keep times in whole seconds: the time moves by more than that.
    const struct timespec times[2] = {
        {.tv_sec = 0, .tv_nsec = UTIME_OMIT},
        {.tv_sec = before.modifiedNs / 1'000'000'000 + 5, .tv_nsec = 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
    const std::string question = Question(JournalPath()) + warning;

    auto run = Start({true});
    EXPECT_EQ(run->host.questions, std::vector<std::string>{question});
    EXPECT_EQ(run->host.errors, c.told);
    EXPECT_EQ(CellsOf(run->t), c.restored);
    EXPECT_EQ(run->t.Dirty, c.restored != CellsOf(testing::LoadBytes(c.bytes ? c.bytes : kFile)));
  }
}

// The journal names rows by where they were stored; onto a file changed since, an edit goes
// to the record it was made on, wherever that is now.
TEST_F(JournalRecoveryTest, AnEditGoesToItsRecordWhenAnotherWasDeletedOutside) {
  std::string file = "id,name\n";
  for (int id = 1; id <= 8; ++id) file += std::to_string(id) + ",n" + std::to_string(id) + "\n";
  WriteBytes(file_, file);
  {
    auto run = Start();
    ASSERT_EQ(run->t.D.Cell(1, 6), "6");
    Type(run->t, 2, 6, "edited");
    ASSERT_TRUE(run->keeper.FlushNow());
  }
  // The record with id 2 deleted: id 6 is now the fifth record, id 7 the sixth.
  const size_t two = file.find("2,n2\n");
  WriteBytes(file_, file.substr(0, two) + file.substr(two + 5));

  auto run = Start({true});
  ASSERT_EQ(run->host.questions.size(), 1u);
  EXPECT_TRUE(run->host.errors.empty());
  ASSERT_EQ(run->t.RowCount, 7);
  EXPECT_EQ(run->t.D.Cell(1, 5), "6");
  EXPECT_EQ(run->t.D.Cell(2, 5), "edited");
  EXPECT_EQ(run->t.D.Cell(2, 6), "n7");
  EXPECT_EQ(run->t.Dirty, 1);
}

// A large block is journaled in slices. Onto a file changed since, a slice that no longer
// fits is left out; the slices restored still make a whole change in the next journal.
TEST_F(JournalRecoveryTest, TheRestoredSlicesOfABlockStayWholeInTheNextJournal) {
  Table loaded;
  loaded.FileName = file_;
  ASSERT_TRUE(LoadFile(loaded).ok);
  const JournalHeader header{.tablePath = file_,
                             .tableSize = loaded.FileStamp.size + 1,  // the file changed since
                             .tableModifiedNs = loaded.FileStamp.modifiedNs,
                             .codePage = loaded.CodePage,
                             .startedNs = 1};
  JournalRecord first;
  first.type = JournalRecordType::Block;
  first.col = 1;
  first.cols = 1;
  first.rows = {{1, 1}};
  first.texts = {{.repeat = 1, .bytes = "restored"}};
  first.continued = true;
  first.origins = {RowOrigin(loaded.D, 1)};
  JournalRecord last = first;
  last.rows = {{50, 1}};  // a row the file no longer has
  last.origins = {RecordHash("50,50,50\r\n")};
  last.continued = false;
  std::filesystem::create_directories(journals_);
  WriteBytes(JournalPath(),
             EncodeJournalHeader(header) + EncodeJournalRecord(first) + EncodeJournalRecord(last));
  for (int crash = 0; crash < 2; ++crash) {
    SCOPED_TRACE(crash);
    auto run = Start({true});
    ASSERT_EQ(run->host.questions.size(), 1u);
    EXPECT_EQ(run->host.questions[0].find("damaged"), std::string::npos) << run->host.questions[0];
    EXPECT_EQ(run->t.D.Cell(1, 1), "restored");
    ASSERT_TRUE(run->keeper.FlushNow());
  }
}

TEST_F(JournalRecoveryTest, ADamagedJournalAsksWithTheDamageAndYesAppliesOnlyWholeRecords) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  };
  const Case cases[] = {
      {"cut short", [](std::string b) { return b.substr(0, b.size() - 3); }},
      {"a byte changed in the last record",
       [](std::string b) {
         b[b.size() - 6] ^= 1;
         return b;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto run = Start();
      Type(run->t, 1, 1, "whole");
      ASSERT_TRUE(run->keeper.FlushNow());
      Type(run->t, 2, 2, "damaged");
      ASSERT_TRUE(run->keeper.FlushNow());
    }
    const std::string journal = JournalPath();
    WriteBytes(journal, c.damage(ReadBytes(journal)));
    const std::string question = Question(journal) +
                                 "\n\nThe end of the journal is damaged: only the changes before "
                                 "the damage can be restored.";

    auto run = Start({true});
    EXPECT_EQ(run->host.questions, std::vector<std::string>{question});
    EXPECT_EQ(CellsOf(run->t), (Rows{{"whole", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
    EXPECT_EQ(run->t.Dirty, 1);
    // What was restored is kept whole from now on.
    ASSERT_TRUE(run->keeper.FlushNow());
    const JournalContents next = ReadJournal(journal);
    EXPECT_EQ(next.state, JournalState::Valid);
    // The delimiter the table was read with, then the change restored.
    EXPECT_EQ(next.records.size(), 2u);
    run->keeper.Discard();
  }
}

TEST_F(JournalRecoveryTest, AJournalThatCannotBeUsedIsSetAsideWithAMessageAndNeverApplied) {
  Table loaded;
  loaded.FileName = file_;
  ASSERT_TRUE(LoadFile(loaded).ok);
  JournalHeader header{.tablePath = file_,
                       .tableSize = loaded.FileStamp.size,
                       .tableModifiedNs = loaded.FileStamp.modifiedNs,
                       .codePage = loaded.CodePage,
                       .startedNs = 1};
  // A well-formed change that would fit cell (1,1). If a journal below were accepted by mistake,
  // its text would show there and fail ExpectAsOnDisk.
  JournalRecord cell;
  cell.col = 1;
  cell.row = 1;
  cell.bytes = "never applied";
  const std::string record = EncodeJournalRecord(cell);
  JournalHeader otherPage = header;
  otherPage.codePage = AnsiCodePage::Windows1252;
  JournalHeader otherFile = header;
  otherFile.tablePath = folder_.File("other.csv");
  std::string badChecksum = EncodeJournalHeader(header);
  // Changes one bit in the last byte of the encoded header and leaves the record after it intact.
  badChecksum[badChecksum.size() - 1] ^= 1;
  struct Case {
    const char* name;
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"another version", EncodeJournalHeader(header, kJournalVersion + 1) + record,
       "another version of the program wrote it"},
      {"not a journal", "A,B,C\r\nnever,applied,\r\n", "it is not a recovery journal"},
      {"empty", "", "it is damaged"},
      {"a damaged header", badChecksum + record, "it is damaged"},
      {"another code page", EncodeJournalHeader(otherPage) + record,
       "it was kept for the file in another code page"},
      {"another file", EncodeJournalHeader(otherFile) + record,
       "it was kept for another file, " + folder_.File("other.csv")},
  };
  const std::string journal = JournalPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(journals_);
    WriteBytes(journal, c.bytes);
    // Removes what the previous case set aside, so the bytes compared at the end can only come
    // from this case. Removing a file that does not exist is no error.
    std::filesystem::remove(journal + ".refused");

    auto run = Start({true});
    // The answer in the queue is yes, so it is the missing question, not a no, that keeps the
    // changes out.
    EXPECT_TRUE(run->host.questions.empty());
    EXPECT_EQ(run->host.errors,
              std::vector<std::string>{"The recovery journal " + journal + " cannot be used: " +
                                       c.why + ". It is kept as " + journal + ".refused"});
    ExpectAsOnDisk(run->t);
    EXPECT_FALSE(Exists(journal));
    EXPECT_EQ(ReadBytes(journal + ".refused"), c.bytes);
  }
}

TEST_F(JournalRecoveryTest, ChangesThatDoNotFitTheirFileLeaveTheFileAsOnDisk) {
  Table loaded;
  loaded.FileName = file_;
  ASSERT_TRUE(LoadFile(loaded).ok);
  // Size and time match the file exactly, so this is not the case of a changed file, where cells
  // that no longer exist are skipped. Here one misfit makes the whole journal unusable.
  const JournalHeader header{.tablePath = file_,
                             .tableSize = loaded.FileStamp.size,
                             .tableModifiedNs = loaded.FileStamp.modifiedNs,
                             .codePage = loaded.CodePage,
                             .startedNs = 1};
  JournalRecord fits;
  fits.col = 1;
  fits.row = 1;
  fits.bytes = "before the misfit";
  JournalRecord misfit = fits;
  // The file has three columns, so column 9 cannot exist. The record before it does fit, which
  // shows that a change already applied has to be undone.
  misfit.col = 9;
  const std::string journal = JournalPath();
  std::filesystem::create_directories(journals_);
  const std::string bytes =
      EncodeJournalHeader(header) + EncodeJournalRecord(fits) + EncodeJournalRecord(misfit);
  WriteBytes(journal, bytes);

  {
    // The second yes would accept a repeated offer; the count of one question shows that there is
    // none.
    auto run = Start({true, true});
    EXPECT_EQ(run->host.questions.size(), 1u);
    EXPECT_EQ(run->host.errors,
              std::vector<std::string>{"The recovery journal " + journal +
                                       " cannot be used: its changes do not fit the file. It is "
                                       "kept as " +
                                       journal + ".refused"});
    ExpectAsOnDisk(run->t);
    EXPECT_FALSE(Exists(journal));
    EXPECT_EQ(ReadBytes(journal + ".refused"), bytes);
  }
  auto run = Start({true});
  EXPECT_TRUE(run->host.questions.empty());
  ExpectAsOnDisk(run->t);
}

// A journal that ends before its first change (a display order flushed without the row change
// it was for) restores nothing: it is not offered again.
TEST_F(JournalRecoveryTest, AJournalWithoutChangesIsNotOfferedAgain) {
  Table loaded;
  loaded.FileName = file_;
  ASSERT_TRUE(LoadFile(loaded).ok);
  const JournalHeader header{.tablePath = file_,
                             .tableSize = loaded.FileStamp.size,
                             .tableModifiedNs = loaded.FileStamp.modifiedNs,
                             .codePage = loaded.CodePage,
                             .startedNs = 1};
  JournalRecord order;
  order.type = JournalRecordType::DisplayOrder;
  // A permutation of the three rows with no row change after it. ExpectAsOnDisk then shows that
  // the order alone is not applied and does not mark the table as changed.
  order.order = {3, 1, 2};
  std::filesystem::create_directories(journals_);
  WriteBytes(JournalPath(), EncodeJournalHeader(header) + EncodeJournalRecord(order));
  {
    auto run = Start({true});
    EXPECT_EQ(run->host.questions.size(), 1u);
    ExpectAsOnDisk(run->t);
    // Flushing with nothing restored must not bring the journal back for the next start.
    ASSERT_TRUE(run->keeper.FlushNow());
  }
  auto run = Start({true});
  EXPECT_TRUE(run->host.questions.empty());
}

// When the journal cannot be moved aside (here a folder holds the name it would move to), the
// message does not claim it was, and a restore that broke off is not offered again at once.
TEST_F(JournalRecoveryTest, AJournalThatCannotBeSetAsideIsNotOfferedAgainAtOnce) {
  Table loaded;
  loaded.FileName = file_;
  ASSERT_TRUE(LoadFile(loaded).ok);
  const JournalHeader header{.tablePath = file_,
                             .tableSize = loaded.FileStamp.size,
                             .tableModifiedNs = loaded.FileStamp.modifiedNs,
                             .codePage = loaded.CodePage,
                             .startedNs = 1};
  JournalRecord misfit;
  misfit.col = 9;
  misfit.row = 1;
  const std::string journal = JournalPath();
  struct Case {
    const char* name;
    std::string bytes;
    size_t questions;
    std::string why;
  };
  const Case cases[] = {
      {"not a journal", "not a journal", 0, "it is not a recovery journal"},
      {"changes that do not fit", EncodeJournalHeader(header) + EncodeJournalRecord(misfit), 1,
       "its changes do not fit the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file cannot be renamed onto a folder, so setting the journal aside fails. The call also
    // creates the journal folder on the way, and finding the folders already there in the second
    // case is no error.
    std::filesystem::create_directories(journal + ".refused");
    WriteBytes(journal, c.bytes);
    auto run = Start({true, true, true});
    // The unreadable journal is refused before any question. The other is offered once and breaks
    // off on column 9; the spare answers would reveal another offer.
    EXPECT_EQ(run->host.questions.size(), c.questions);
    EXPECT_EQ(run->host.errors,
              std::vector<std::string>{"The recovery journal " + journal +
                                       " cannot be used: " + c.why + ". It stays where it is."});
    ExpectAsOnDisk(run->t);
    EXPECT_EQ(ReadBytes(journal), c.bytes);
  }
}

TEST_F(JournalRecoveryTest, SavingReloadingLoadingAnotherFileOrNoToTheSaveQuestionEndTheJournal) {
  const std::string other = folder_.File("other.csv");
  WriteBytes(other, "X\r\nother\r\n");
  struct Case {
    const char* name;
    std::function<void(ProgramRun&)> end;
    // Where the edit made after it is kept: file_, other, or nowhere (nullptr).
    const std::string* keptFor;
    size_t rowsThen;  // the rows of the file the edit is restored onto
  };
  // The row counts follow from how each case ends: a save keeps the inserted row, giving 4; a
  // reload returns to the 3 rows on disk; other.csv has 1. After a no to the save question even
  // later edits in that run are not journaled.
  const Case cases[] = {
      {"save", [](ProgramRun& run) { EXPECT_TRUE(SaveCurrentFile(run.host, run.t)); }, &file_, 4},
      {"no to the save question",
       [this](ProgramRun& run) {
         run.host.saveAnswers = {SaveAnswer::No};
         EXPECT_TRUE(ConfirmDiscard(run.host, run.t, rules_, kSaveBeforeClose));
       },
       nullptr, 0},
      {"reload", [this](ProgramRun& run) { EXPECT_TRUE(ReloadFile(run.host, run.t, rules_)); },
       &file_, 3},
      {"another file",
       [&](ProgramRun& run) {
         run.host.saveAnswers = {SaveAnswer::No};
         EXPECT_TRUE(OpenNamedFile(run.host, run.t, rules_, other));
         EXPECT_EQ(run.t.FileName, other);
       },
       &other, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The save case overwrites t.csv with the edited rows, so each case has to put the original
    // back.
    WriteBytes(file_, kFile);
    {
      auto run = Start();
      EditAndFlush(*run);
      ASSERT_TRUE(Exists(JournalPath()));
      c.end(*run);
      EXPECT_FALSE(Exists(JournalPath()));
      // Shows that no edit from before is still waiting in the keeper, as it would be written by
      // this flush.
      ASSERT_TRUE(run->keeper.FlushNow());
      EXPECT_FALSE(Exists(JournalPath())) << "nothing is left to write";
      EXPECT_FALSE(Exists(JournalPath(other))) << "no change yet";
      // What comes after is journaled anew, for the file as it is now.
      Type(run->t, 1, 1, "afterwards");
      ASSERT_TRUE(run->keeper.FlushNow());
    }
    for (const std::string* file : {&file_, &other}) {
      auto run = Start({true}, *file);
      // Compares addresses, not texts: keptFor points to file_ or `other` itself, and nullptr
      // matches neither.
      if (file != c.keptFor) {
        EXPECT_TRUE(run->host.questions.empty()) << *file;
        continue;
      }
      EXPECT_EQ(run->host.questions, std::vector<std::string>{Question(JournalPath(*file))});
      EXPECT_EQ(run->t.D.Cell(1, 1), "afterwards");
      EXPECT_EQ(static_cast<size_t>(run->t.RowCount), c.rowsThen);
      run->keeper.Discard();
    }
  }
}

// A reload of a file that is gone shows the sample table under the file's name: its edits
// are not the file's, and no journal may offer them for the file when it comes back. They go
// into an untitled journal.
TEST_F(JournalRecoveryTest, TheSampleShownForAFileThatIsGoneKeepsNoJournal) {
  {
    auto run = Start();
    EditAndFlush(*run);
    const DirectoryEntry stamp = ReadDirectoryEntry(file_);
    ASSERT_EQ(::unlink(file_.c_str()), 0);
    EXPECT_TRUE(ReloadFile(run->host, run->t, rules_));
    EXPECT_FALSE(Exists(JournalPath()));
    Type(run->t, 1, 1, "a sample edit");
    ASSERT_TRUE(run->keeper.FlushNow());
    EXPECT_FALSE(Exists(JournalPath()));
    EXPECT_TRUE(Exists(run->keeper.UntitledJournalPath(1)));
    // The file comes back as it was.
    WriteBytes(file_, kFile);
    const struct timespec times[2] = {
        {.tv_sec = 0, .tv_nsec = UTIME_OMIT},
        {.tv_sec = stamp.modifiedNs / 1'000'000'000, .tv_nsec = stamp.modifiedNs % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file_.c_str(), times, 0), 0);
  }
  auto run = Start({true});
  EXPECT_TRUE(run->host.questions.empty());
  ExpectAsOnDisk(run->t);
}

// An untitled journal that cannot be used is refused before any question, kept beside, and
// the sample is shown, clean, with a new untitled journal of its own.
TEST_F(JournalRecoveryTest, AnUntitledJournalThatCannotBeUsedIsRefusedAndKept) {
  const std::string untitled = JournalKeeper(journals_).UntitledJournalPath(1);
  JournalRecord cell;
  cell.col = 1;
  cell.row = 1;
  cell.bytes = "x";
  JournalHeader ofAFile;
  ofAFile.tablePath = file_;
  struct Case {
    const char* name;
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"not a journal", "hello", document_texts::kJournalNotAJournal},
      {"kept for a file", EncodeJournalHeader(ofAFile) + EncodeJournalRecord(cell),
       document_texts::kJournalOtherFile + file_},
      {"no start of its table", EncodeJournalHeader(JournalHeader{}) + EncodeJournalRecord(cell),
       document_texts::kJournalDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(journals_);
    WriteBytes(untitled, c.bytes);
    auto run = Start({true}, folder_.File("none.csv"));
    EXPECT_TRUE(run->host.questions.empty());
    ASSERT_EQ(run->host.errors.size(), 1u);
    EXPECT_NE(run->host.errors[0].find(c.why), std::string::npos) << run->host.errors[0];
    EXPECT_EQ(ReadBytes(untitled + document_texts::kRefusedSuffix), c.bytes);
    EXPECT_EQ(run->t.Dirty, 0);
    EXPECT_EQ(run->t.ColCount, 9);
    Type(run->t, 1, 1, "a sample edit");
    ASSERT_TRUE(run->keeper.FlushNow());
    EXPECT_TRUE(StartsWithUntitledStart(ReadJournal(untitled).records));
    run->keeper.Discard();
  }
}

// A restored journal ends as any other, also before the journal of the restored changes has
// reached the disk.
TEST_F(JournalRecoveryTest, ARestoredJournalEndsAtOnce) {
  struct Case {
    const char* name;
    std::function<void(ProgramRun&)> end;
  };
  const Case cases[] = {
      {"save", [](ProgramRun& run) { EXPECT_TRUE(SaveCurrentFile(run.host, run.t)); }},
      {"no to the save question",
       [this](ProgramRun& run) {
         run.host.saveAnswers = {SaveAnswer::No};
         EXPECT_TRUE(ConfirmDiscard(run.host, run.t, rules_, kSaveBeforeClose));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file_, kFile);
    EditAndFlush(*Start());
    {
      auto run = Start({true});
      // Confirms that the changes were restored. No flush follows, so `end` meets the moment
      // before they have been written to a new journal.
      ASSERT_EQ(run->t.Dirty, 1);
      c.end(*run);
      EXPECT_FALSE(Exists(JournalPath()));
    }
    auto run = Start({true});
    EXPECT_TRUE(run->host.questions.empty());
  }
}

}  // namespace
}  // namespace table
