// What both programs' windows do alike around the document, run on each real window: the file
// check waits while a box, a dialog or a save is open and runs once they close; the journal of
// unsaved changes stays until a new table has replaced the old one; the reload question says
// when it would drop changes.

#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <functional>

#include "core/journal_keeper.h"
#include "core/messages.h"
#include "grid/widgets/record_dialog.h"
#include "plankwright/rules/commands.h"
#include "plankwright/window/main_window.h"
#include "record_dialog_watch.h"
#include "stopped_load.h"
#include "window_fixture.h"
#include "zellom/commands/commands.h"
#include "zellom/window/main_window.h"

namespace table {
namespace {

namespace texts = document_texts;
using testing::CellsOf;
using testing::WriteBytes;

// What the tests need to know of each program.
struct ZellomProgram {
  using Window = zellom::MainWindow;
  static constexpr const char* kSettingsName = "zellom.ini";
  static constexpr const char* kGridName = "Cells";
  static constexpr int kEditRecord = zellom::kCmdEditRecord;
  static constexpr int kGoTo = zellom::kCmdGoToCell;
  static constexpr int kOpen = zellom::kCmdOpen;
  static constexpr int kReopen = zellom::kCmdReopenWithDelimiter;
  static std::string SettingsFor(const std::string& file) {
    return "FileName=" + file + "\nMonitorFile=1\n";
  }
  // Saves under the file's own name.
  static void Save(Window& w, ScriptedUiServices& ui) {
    ui.fileAnswers.push_back(QString::fromStdString(w.State().table.FileName));
    w.Dispatch(zellom::kCmdSaveAs);
  }
  // A change the journal keeps: display row `row`'s first cell emptied.
  static void MakeChange(Window& w, int row) {
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w.Grid()->CellRect(row, 0).center());
    w.Dispatch(zellom::kCmdDelete);
    ASSERT_EQ(w.State().table.Dirty, 1);
  }
};

struct PlankwrightProgram {
  using Window = plankwright::MainWindow;
  static constexpr const char* kSettingsName = "plankwright.ini";
  static constexpr const char* kGridName = "Records";
  static constexpr int kEditRecord = plankwright::kCmdEditRecord;
  static constexpr int kGoTo = plankwright::kCmdGoToRow;
  static constexpr int kOpen = plankwright::kCmdOpen;
  static constexpr int kReopen = plankwright::kCmdReopenWithDelimiter;
  static std::string SettingsFor(const std::string& file) { return "RF0=" + file + "\n"; }
  static void Save(Window& w, ScriptedUiServices&) { w.Dispatch(plankwright::kCmdSave); }
  static void MakeChange(Window& w, int row) {
    w.State().table.CurrentRow = row;
    w.Dispatch(plankwright::kCmdInsertRow);
    ASSERT_EQ(w.State().table.Dirty, 1);
  }
};

template <typename Program>
class WindowDocumentTest : public testing::WindowFixture<typename Program::Window> {
 protected:
  using Window = typename Program::Window;
  WindowDocumentTest() : testing::WindowFixture<Window>(Program::kSettingsName) {}

  // Each start on a file of its own, so that no journal of an earlier one is offered.
  Window& StartOn(const std::string& bytes, const std::string& more = "") {
    path_ = this->File("t" + std::to_string(++files_) + ".csv", bytes);
    Window& w = this->Start(Program::SettingsFor(path_) + more);
    w.resize(800, 600);
    QApplication::processEvents();
    return w;
  }
  // The window goes as a crash would take it, and starts again on the same file.
  Window& StartAgain() {
    this->window_.reset();
    this->ui_.shown.clear();
    return this->Start(Program::SettingsFor(path_));
  }
  // The reload questions shown so far.
  int ReloadQuestions() const {
    int count = 0;
    for (const MessageBoxRequest& m : this->ui_.Messages())
      count += m.caption == texts::kFileChangedCaption && m.text.startsWith(texts::kReload);
    return count;
  }
  // Waits for the file check that waited to come round.
  bool ReloadQuestionComes() {
    return QTest::qWaitFor([this] { return ReloadQuestions() > 0; }, 3000);
  }

  std::string path_;
  int files_ = 0;
};

using Programs = ::testing::Types<ZellomProgram, PlankwrightProgram>;
TYPED_TEST_SUITE(WindowDocumentTest, Programs);

std::string RowsOf(int count) {
  std::string bytes = "a,b\r\n";
  for (int r = 1; r <= count; ++r) bytes += std::to_string(r) + ",x\r\n";
  return bytes;
}

// A screen reader finds the window by its title, the grid as a table of the file's cells under
// its titles, and follows the current cell as the keys move it.
TYPED_TEST(WindowDocumentTest, AScreenReaderReadsTheWindowAndItsGrid) {
  auto& w = this->StartOn("Name,Price\r\nfirst,1\r\nsecond,2\r\n");
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), w.windowTitle());
  EXPECT_FALSE(window->text(QAccessible::Description).isEmpty());

  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(w.Grid());
  EXPECT_EQ(grid->text(QAccessible::Name), QString::fromUtf8(TypeParam::kGridName));
  QAccessibleTableInterface* table = grid->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("second"));
  EXPECT_EQ(table->cellAt(0, 1)->tableCellInterface()->columnHeaderCells().value(0)->text(
                QAccessible::Name),
            QStringLiteral("Price"));

  w.Grid()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&w] { return w.Grid()->hasFocus(); }));
  EXPECT_EQ(grid->focusChild(), table->cellAt(0, 0));
  QTest::keyClick(w.Grid(), Qt::Key_Down);
  EXPECT_EQ(grid->focusChild(), table->cellAt(1, 0));
  EXPECT_TRUE(table->cellAt(1, 0)->state().focused);
  EXPECT_TRUE(table->cellAt(1, 0)->tableCellInterface()->isSelected());
}

// The ending's "," splits these lines evenly; only the user's choice reads them at ";". The
// choice holds for the file from then on: a save writes it, and the next start reads it so.
TYPED_TEST(WindowDocumentTest, ReopenWithDelimiterReadsTheFileAsChosenFromThenOn) {
  auto& w = this->StartOn("a,b;c\r\n1,2;3\r\n");
  ASSERT_EQ(w.State().table.ColCount, 2);
  ASSERT_EQ(w.State().table.D.Cell(1, 1), "1");
  // With changes, the save question comes first, and Cancel keeps them and the split.
  TypeParam::MakeChange(w, 0);
  this->ui_.itemAnswers = {1};  // "Semicolon (;)"
  this->ui_.messageAnswers = {MessageAnswer::Cancel};
  w.Dispatch(TypeParam::kReopen);
  EXPECT_EQ(this->ui_.offeredItems.back(),
            QStringList({"Comma (,)", "Semicolon (;)", "TAB", "Pipe (|)"}));
  EXPECT_EQ(this->ui_.Messages().back().text, texts::kSaveChanges);
  EXPECT_EQ(w.State().table.Dirty, 1);
  EXPECT_EQ(w.State().table.Delimiter, ',');

  this->ui_.itemAnswers = {1};
  this->ui_.messageAnswers = {MessageAnswer::No};
  w.Dispatch(TypeParam::kReopen);
  ASSERT_EQ(w.State().table.RowCount, 1);
  ASSERT_EQ(w.State().table.ColCount, 2);
  EXPECT_EQ(w.State().table.HeaderTitles[1], "a,b");
  EXPECT_EQ(CellsOf(w.State().table), (testing::Rows{{"1,2", "3"}}));
  EXPECT_EQ(w.State().table.Dirty, 0);
  EXPECT_EQ(w.Grid()->BoundTable(), &w.State().table);

  ASSERT_TRUE(w.State().table.D.SetCell(2, 1, "x;y"));
  NoteCellChanged(w.State().table, 2, 1);
  w.State().table.Dirty = 1;
  TypeParam::Save(w, this->ui_);
  EXPECT_EQ(testing::ReadBytes(this->path_), "a,b;c\r\n1,2;\"x;y\"\r\n");

  EXPECT_TRUE(w.close());
  this->window_.reset();
  WriteBytes(this->path_, "p,q;r\r\n4,5;6\r\n");
  auto& again = this->Start();
  ASSERT_EQ(again.State().table.FileName, this->path_);
  EXPECT_EQ(CellsOf(again.State().table), (testing::Rows{{"4,5", "6"}}));
}

// The Open dialog offers the delimiter beside the file; "Automatic" leaves it to the file.
TYPED_TEST(WindowDocumentTest, TheOpenDialogsDelimiterReadsTheChosenFile) {
  auto& w = this->StartOn("x\r\n1\r\n");
  const std::string other = this->File("other.csv", "a,b;c\r\n1,2;3\r\n");
  this->ui_.fileAnswers = {QString::fromStdString(other)};
  this->ui_.fileChoiceAnswers = {2};  // "Semicolon (;)"
  w.Dispatch(TypeParam::kOpen);
  ASSERT_EQ(w.State().table.FileName, other);
  EXPECT_EQ(this->ui_.shown.back().choices,
            QStringList({"Automatic", "Comma (,)", "Semicolon (;)", "TAB", "Pipe (|)"}));
  EXPECT_EQ(CellsOf(w.State().table), (testing::Rows{{"1,2", "3"}}));
}

// The default window (1000 x 500 at 200, 200) on the headless screen of 800 x 600 is shrunk and
// moved to lie inside it.
TYPED_TEST(WindowDocumentTest, TheDefaultWindowFitsTheScreen) {
  auto& w = this->Start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(screen.width(), 1000);
  EXPECT_TRUE(screen.contains(w.frameGeometry()))
      << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width()
      << "x" << w.frameGeometry().height();
}

// Another program writes the file down to one row while the Edit Record dialog edits row 300:
// the check waits for the dialog, so what it writes back goes into the row it was opened on,
// and only then is the user asked about the outside change.
TYPED_TEST(WindowDocumentTest, TheFileCheckWaitsForTheRecordDialog) {
  auto& w = this->StartOn(RowsOf(300));
  w.State().table.CurrentRow = 299;
  int questionsWhileOpen = -1;
  bool opened = false;
  testing::WhenRecordDialogOpens(
      [&](RecordDialog& d) {
        QTest::keyClicks(d.ValueBox(), "typed");
        // Zellom's dialog keeps the typed text without a button for it.
        if (QPushButton* next = d.Button(RecordButton::UpdateNextField))
          QTest::mouseClick(next, Qt::LeftButton);
        WriteBytes(this->path_, "a,b\r\nonly,row\r\n");
        this->ui_.messageAnswers.push_back(MessageAnswer::Yes);
        w.CheckFileChange();
        questionsWhileOpen = this->ReloadQuestions();
        QTest::mouseClick(d.Button(RecordButton::ExitSave), Qt::LeftButton);
      },
      &opened);
  w.Dispatch(TypeParam::kEditRecord);
  ASSERT_TRUE(opened);
  EXPECT_EQ(questionsWhileOpen, 0);
  ASSERT_TRUE(this->ReloadQuestionComes());
  EXPECT_EQ(w.State().table.RowCount, 1);
  EXPECT_EQ(CellsOf(w.State().table)[0][0], "only");
}

// The close question, the question before a save writes over a changed file, and an input box:
// a tick while one is open waits, and the reload question comes once it has closed.
TYPED_TEST(WindowDocumentTest, TheFileCheckWaitsForEveryBox) {
  struct Case {
    const char* name;
    std::function<void(typename TypeParam::Window&)> open;
  };
  const Case cases[] = {
      {"close question",
       [this](auto& w) {
         this->ui_.messageAnswers.push_back(MessageAnswer::Cancel);
         EXPECT_FALSE(w.close());
       }},
      {"overwrite question",
       [this](auto& w) {
         this->ui_.messageAnswers.push_back(MessageAnswer::No);
         TypeParam::Save(w, this->ui_);
       }},
      {"input box", [](auto& w) { w.Dispatch(TypeParam::kGoTo); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& w = this->StartOn(RowsOf(3));
    TypeParam::MakeChange(w, 0);
    WriteBytes(this->path_, RowsOf(5));
    size_t shownBefore = 0;
    size_t shownAfter = 0;
    this->ui_.whileOpen = [&] {
      shownBefore = this->ui_.shown.size();
      w.CheckFileChange();
      shownAfter = this->ui_.shown.size();
    };
    c.open(w);
    this->ui_.whileOpen = nullptr;
    EXPECT_GT(shownBefore, 0u);
    EXPECT_EQ(shownAfter, shownBefore);
    EXPECT_EQ(this->ReloadQuestions(), 0);
    this->ui_.messageAnswers = {MessageAnswer::No};
    EXPECT_TRUE(this->ReloadQuestionComes());
    EXPECT_EQ(w.State().table.Dirty, 1);
    this->ui_.messageAnswers = {MessageAnswer::No};
    this->window_.reset();
    this->ui_.shown.clear();
  }
}

// Yes to the reload question drops the table's changes: with changes, it says so and No is the
// default; an unchanged table is asked as before.
TYPED_TEST(WindowDocumentTest, TheReloadQuestionWarnsOfChangesItDrops) {
  auto& w = this->StartOn(RowsOf(3));
  WriteBytes(this->path_, RowsOf(4));
  this->ui_.messageAnswers = {MessageAnswer::Yes};
  w.CheckFileChange();
  ASSERT_EQ(this->ui_.Messages().size(), 1u);
  EXPECT_EQ(this->ui_.Messages()[0].text, texts::kReload);
  EXPECT_EQ(this->ui_.Messages()[0].style, kYesNo | kIconExclamation | kTaskModal);
  ASSERT_EQ(w.State().table.RowCount, 4);

  TypeParam::MakeChange(w, 0);
  WriteBytes(this->path_, RowsOf(5));
  this->ui_.messageAnswers = {MessageAnswer::No};
  w.CheckFileChange();
  ASSERT_EQ(this->ui_.Messages().size(), 2u);
  EXPECT_EQ(this->ui_.Messages()[1].text, texts::kReloadLosesChanges);
  EXPECT_EQ(this->ui_.Messages()[1].style,
            kYesNo | kIconExclamation | kTaskModal | kDefaultButton2);
  EXPECT_EQ(w.State().table.Dirty, 1);
}

// After No to the save question, a command that then loads nothing leaves the journal of the
// changes in place: a crash later still offers them, with the changes made since.
TYPED_TEST(WindowDocumentTest, TheJournalStaysUntilANewTableReplacesTheOld) {
  using Window = typename TypeParam::Window;
  const std::string folder = this->folder_.File("folder.csv");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string other = this->File("other.csv", "o\r\n1\r\n");
  const auto open = [](Window& w) { w.Dispatch(TypeParam::kOpen); };
  struct Case {
    const char* name;
    std::deque<MessageAnswer> answers;
    std::deque<std::optional<QString>> files;
    std::function<void(Window&)> act;
    bool stopLoad = false;
  };
  std::vector<Case> cases = {
      {"a folder chosen",
       {MessageAnswer::No, MessageAnswer::No},
       {QString::fromStdString(folder)},
       open},
      {"a stopped load",
       {MessageAnswer::No, MessageAnswer::No},
       {QString::fromStdString(other)},
       open,
       true},
  };
  // Plankwright asks before its open dialog, and again after it.
  if constexpr (std::is_same_v<TypeParam, PlankwrightProgram>) {
    cases.push_back({"the dialog cancelled", {MessageAnswer::No}, {std::nullopt}, open});
    cases.push_back({"Cancel after the dialog",
                     {MessageAnswer::No, MessageAnswer::Cancel},
                     {QString::fromStdString(other)},
                     open});
    cases.push_back({"a refused recent entry", {MessageAnswer::No}, {}, [folder](Window& w) {
                       w.State().settings.RF[1] = folder;
                       w.Dispatch(plankwright::kCmdRecentFirst + 1);
                     }});
    cases.push_back({"a New whose file cannot be made", {MessageAnswer::No}, {}, [this](Window& w) {
                       WriteBytes(this->folder_.File("files"), "not a folder");
                       w.Dispatch(plankwright::kCmdNew);
                       std::filesystem::remove(this->folder_.File("files"));
                     }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& w = this->StartOn(RowsOf(3));
    TypeParam::MakeChange(w, 0);
    this->ui_.messageAnswers = c.answers;
    this->ui_.fileAnswers = c.files;
    if (c.stopLoad) {
      const testing::EscStopsNextLoad esc(w);
      c.act(w);
      EXPECT_TRUE(esc.Stopped());
    } else {
      c.act(w);
    }
    ASSERT_EQ(w.State().table.FileName, this->path_);
    TypeParam::MakeChange(w, 1);
    const testing::Rows edited = CellsOf(w.State().table);
    ASSERT_TRUE(w.Journal()->FlushNow());
    this->ui_.messageAnswers = {MessageAnswer::Yes};
    auto& again = this->StartAgain();
    EXPECT_EQ(again.State().table.Dirty, 1);
    EXPECT_EQ(CellsOf(again.State().table), edited);
    this->ui_.messageAnswers = {MessageAnswer::No};
    this->window_.reset();
    this->ui_.shown.clear();
  }
}

}  // namespace
}  // namespace table
