// The Edit Record dialog of both programs on its own, with real keys and clicks.

#include "grid/widgets/record_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <memory>

#include "core/table.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/picture_area.h"
#include "platform/scripted_ui_services.h"
#include "test_support.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace table {
namespace {

using testing::MakeTable;

// The start of a PNG picture of 30,000 x 30,000 pixels (`huge`) or of 0 x 0: its header and an
// empty first data chunk, all a reader needs to tell the size.
std::string PngHeader(bool huge) {
  // The length is passed by hand because the literal holds zero bytes, and without the count the
  // string would end at the first of them. 33 is the 8-byte PNG signature plus a header chunk of 4
  // length, 4 type, 13 data and 4 checksum bytes.
  const std::string header =
      huge ? std::string(
                 "\x89PNG\r\n\x1a\n\x00\x00\x00\x0DIHDR\x00\x00\x75\x30\x00\x00\x75\x30"
                 "\x08\x06\x00\x00\x00\x66\x27\xF8\xBA",
                 33)
           : std::string(
                 "\x89PNG\r\n\x1a\n\x00\x00\x00\x0DIHDR\x00\x00\x00\x00\x00\x00\x00\x00"
                 "\x08\x06\x00\x00\x00\x3B\x8B\x7C\x12",
                 33);
  // This literal starts with a zero byte, so without the count of 12 it would add nothing. An
  // empty chunk is 4 length, 4 type and 4 checksum bytes.
  return header + std::string("\x00\x00\x00\x00IDAT\x35\xAF\x06\x1E", 12);
}

// Encodes in memory through a buffer over `bytes`, so a test can write the result under any name,
// cut it short, or give it an ending that does not match its format.
std::string EncodedPicture(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A picture whose left half is red and right half blue.
QImage HalvesPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QPainter p(&image);
  // Taking the rest of the width instead of width / 2 again covers odd widths: for 5, blue starts
  // at column 2 and is 3 wide.
  p.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
  return image;
}

// Holds everything the dialog works on, so a test can see what came back. A test fills table_ and,
// where needed, settings_ and ui_ first, then calls Open, drives the dialog with keys and clicks,
// and reads the outcome from the same members.
class RecordDialogTest : public ::testing::Test {
 protected:
  RecordDialogTest() {
    // Tests that open the Zellom dialog start from these Plankwright settings too: Open switches
    // only options_.variant.
    settings_ = DefaultSettings(Variant::Plankwright);
    options_.gridFont = QFont(QStringLiteral("DejaVu Sans"), 10);
    options_.gridRowHeight = 18;
    options_.programFolder = folder_.path() + "/";
  }

  // `row` counts from 0, while Cell and the table's own storage count from 1, so the default row 0
  // here is read back as row 1.
  RecordDialog& Open(Variant variant, int32_t row = 0) {
    options_.variant = variant;
    table_.CurrentRow = row;
    auto values = OpenRecordValues(table_, row);
    EXPECT_TRUE(values);
    // The new dialog is built before the old one is destroyed by the assignment. Tests that call
    // Open in a loop must therefore not use the reference from an earlier round once this has run.
    dialog_ = std::make_unique<RecordDialog>(nullptr, table_, settings_, ui_, options_,
                                             std::move(*values));
    dialog_->show();
    // Input is only sent to a window that is really on screen. The extra round of events lets
    // queued layout and focus work finish before a test measures or types.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    QApplication::processEvents();
    return *dialog_;
  }

  // Returns void because ASSERT_NE needs that. A missing button ends only this helper: the failure
  // is recorded and the calling test goes on.
  void Click(RecordDialog& d, RecordButton which) {
    QPushButton* button = d.Button(which);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  // Fields count from 1 and list items from 0, so field 3 is item 2. The item's rectangle is in
  // viewport coordinates, so the click goes to the viewport and not to the list widget around it.
  void ClickField(RecordDialog& d, int field) {
    QTreeWidget* list = d.FieldList();
    const QRect r = list->visualItemRect(list->topLevelItem(field - 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, r.center().y()));
    QApplication::processEvents();
  }
  // Types at the end of the Value box.
  void Type(RecordDialog& d, const QString& text) {
    // The cursor goes to the end first, so the field's text stays in front of what is typed: "x"
    // becomes "xtyped". Tests that want to replace the text call selectAll and send the keys
    // themselves.
    d.ValueBox()->setFocus();
    d.ValueBox()->moveCursor(QTextCursor::End);
    QTest::keyClicks(d.ValueBox(), text);
  }
  void Enter(RecordDialog& d) { QTest::keyClick(d.ValueBox(), Qt::Key_Return); }
  std::string Cell(int col, int row = 1) { return std::string(table_.D.Cell(col, row)); }
  // Creates the folders in `name` as needed, so "pics/cat.png" works in a fresh folder, and
  // returns the full path for tests that need it.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.File(name);
    const std::string dir = path.substr(0, path.rfind('/'));
    QDir().mkpath(QString::fromStdString(dir));
    testing::WriteBytes(path, bytes);
    return path;
  }

  // Members are destroyed in reverse order, so dialog_ must stay last: it then goes before the
  // table, settings and services it was given. folder_ comes first because the constructor body
  // already asks for its path.
  testing::TempFolder folder_;
  Table table_;
  ProgramSettings settings_;
  ScriptedUiServices ui_;
  RecordDialogOptions options_;
  std::unique_ptr<RecordDialog> dialog_;
};

// Runs each test once per variant. The main difference the tests allow for is that Plankwright
// stores a field's text only after UpdateNextField, while Zellom takes it straight from the Value
// box on ExitSave.
class RecordDialogVariantTest : public RecordDialogTest,
                                public ::testing::WithParamInterface<Variant> {};

// A screen reader names the field list, and the value box after the field it shows.
TEST_P(RecordDialogVariantTest, TheFieldListAndTheValueBoxHaveNames) {
  table_ = MakeTable({"Name", "Caf\xE9"}, {{"x", "y"}});
  table_.CodePage = AnsiCodePage::Windows1252;
  RecordDialog& d = Open(GetParam());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(d.FieldList())->text(QAccessible::Name),
            QStringLiteral("Fields"));
  ClickField(d, 2);
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(d.ValueBox());
  EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Value of Café"));
  EXPECT_EQ(box->role(), QAccessible::EditableText);
}

// The bytes of every field that was only looked at go back exactly as they were read, whatever
// the Value box made of their line breaks.
TEST_P(RecordDialogVariantTest, FieldsNotCommittedComeBackByteForByte) {
  // One field for each kind of line break, one with a byte that is not valid UTF-8 and so needs
  // the Windows-1252 code page set below, and one to edit.
  const std::vector<std::string> row = {"a\r\nb", "c\nd", "e\rf", "caf\xE9", "old"};
  table_ = MakeTable({"crlf", "lf", "cr", "cp", "edit"}, {row});
  table_.CodePage = AnsiCodePage::Windows1252;
  table_.CurrentCol = 4;
  RecordDialog& d = Open(GetParam());
  // Each visit loads the field into the Value box and leaves it again, which is where bytes could
  // get changed. The loop ends on field 5, the one edited next.
  for (int field = 1; field <= 5; ++field) ClickField(d, field);
  ASSERT_EQ(d.SelectedField(), 5);
  d.ValueBox()->selectAll();
  QTest::keyClicks(d.ValueBox(), QStringLiteral("new"));
  // On the last field this also wraps the selection back to field 1, so that field is looked at
  // once more before the save.
  if (GetParam() == Variant::Plankwright) Click(d, RecordButton::UpdateNextField);
  Click(d, RecordButton::ExitSave);
  EXPECT_FALSE(d.isVisible());
  for (int col = 1; col <= 4; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(Cell(col), row[static_cast<size_t>(col) - 1]);
  }
  EXPECT_EQ(Cell(5), "new");
  EXPECT_EQ(table_.Dirty, 1);
}

TEST_P(RecordDialogVariantTest, TypedBreakReachesTheCellAsLf) {
  table_ = MakeTable({"a"}, {{"x"}});
  RecordDialog& d = Open(GetParam());
  d.ValueBox()->selectAll();
  QTest::keyClicks(d.ValueBox(), QStringLiteral("one"));
  Enter(d);
  QTest::keyClicks(d.ValueBox(), QStringLiteral("two"));
  if (GetParam() == Variant::Plankwright) Click(d, RecordButton::UpdateNextField);
  Click(d, RecordButton::ExitSave);
  EXPECT_EQ(Cell(1), "one\ntwo");
}

// The close box asks once something was committed; Cancel keeps the dialog and its edits.
TEST_P(RecordDialogVariantTest, CloseBoxQuestionWithEachAnswer) {
  struct Case {
    const char* name;
    MessageAnswer answer;
    bool closes;
    std::string cell;
    int32_t dirty;
  };
  const Case cases[] = {
      {"yes", MessageAnswer::Yes, true, "typed", 1},
      {"no", MessageAnswer::No, true, "x", 0},
      {"cancel", MessageAnswer::Cancel, false, "x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_ = MakeTable({"a", "b"}, {{"x", "y"}});
    // Assigned anew so that messages from the case before are gone and the count of one below
    // belongs to this case alone.
    ui_ = ScriptedUiServices();
    ui_.messageAnswers = {c.answer};
    RecordDialog& d = Open(GetParam());
    d.ValueBox()->selectAll();
    QTest::keyClicks(d.ValueBox(), QStringLiteral("typed"));
    if (GetParam() == Variant::Plankwright) Click(d, RecordButton::UpdateNextField);
    d.close();
    QApplication::processEvents();
    ASSERT_EQ(ui_.Messages().size(), 1u);
    EXPECT_EQ(ui_.Messages()[0].text, QString::fromUtf8(window_texts::kRecordChangedQuestion));
    EXPECT_EQ(ui_.Messages()[0].caption, QStringLiteral("Save File"));
    EXPECT_EQ(ui_.Messages()[0].style, 0x2023u);
    EXPECT_EQ(d.isVisible(), !c.closes);
    // After Cancel the cell still reads "x" although the edit lives on in the dialog: edits change
    // the dialog's own values, and the table is written only when the dialog closes with a save.
    EXPECT_EQ(Cell(1), c.cell);
    EXPECT_EQ(Cell(2), "y");
    EXPECT_EQ(table_.Dirty, c.dirty);
  }
}

TEST_P(RecordDialogVariantTest, CloseBoxWithoutChangesAsksNothing) {
  table_ = MakeTable({"a"}, {{"x"}});
  RecordDialog& d = Open(GetParam());
  d.close();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(table_.Dirty, 0);
}

// "Exit & Save" saves what the Value box shows, committed or not, and after "Clear" an empty
// field; the stored CR LF of a field edited there stays CR LF.
TEST_P(RecordDialogVariantTest, ExitAndSaveSavesTheValueBoxAsItIs) {
  struct Case {
    const char* name;
    bool clear;
    std::string cell;
  };
  const Case cases[] = {{"typed", false, "x\r\nytyped"}, {"cleared", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_ = MakeTable({"a", "b"}, {{"x\r\ny", "z"}});
    RecordDialog& d = Open(GetParam());
    if (c.clear) {
      Click(d, RecordButton::Clear);
    } else {
      Type(d, QStringLiteral("typed"));
    }
    Click(d, RecordButton::ExitSave);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Cell(1), c.cell);
    EXPECT_EQ(Cell(2), "z");
    EXPECT_EQ(table_.Dirty, 1);
  }
}

// Without this the TEST_P bodies above would not run at all. The lambda puts the variant's name in
// the test name in place of an index; such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, RecordDialogVariantTest,
                         ::testing::Values(Variant::Zellom, Variant::Plankwright),
                         [](const auto& info) {
                           return info.param == Variant::Zellom ? "Zellom" : "Plankwright";
                         });

TEST_F(RecordDialogTest, ZellomEscKeepsWhatWasTypedExitWithoutSaveKeepsNothing) {
  struct Case {
    const char* name;
    bool escape;
    std::string cell;
  };
  // Zellom needs no commit step: Esc alone carries the text over, appended to the old "x". Neither
  // way out asks a question.
  const Case cases[] = {{"esc", true, "xtyped"}, {"exit w/o save", false, "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_ = MakeTable({"a"}, {{"x"}});
    RecordDialog& d = Open(Variant::Zellom);
    Type(d, QStringLiteral("typed"));
    if (c.escape) {
      QTest::keyClick(d.ValueBox(), Qt::Key_Escape);
    } else {
      Click(d, RecordButton::ExitNoSave);
    }
    QApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Cell(1), c.cell);
    EXPECT_TRUE(ui_.Messages().empty());
  }
}

TEST_F(RecordDialogTest, ZellomOpensOnTheCurrentColumnAndShowsSummaries) {
  table_ = MakeTable({"a", "b", "c"}, {{"first\nsecond", "one\r\ntwo", "plain"}});
  // The current column counts from 0 and fields from 1, so column 2 opens field 3.
  table_.CurrentCol = 2;
  RecordDialog& d = Open(Variant::Zellom);
  EXPECT_EQ(d.SelectedField(), 3);
  EXPECT_EQ(d.ValueBox()->toPlainText(), QStringLiteral("plain"));
  QTreeWidget* list = d.FieldList();
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("a"));
  // A summary is the first line followed by " ..." when more lines follow. The next check has CR
  // LF in its cell and makes sure no CR is left before the dots.
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("first ..."));
  EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("one ..."));
  EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("plain"));
  // Typing follows in the list at once.
  d.ValueBox()->moveCursor(QTextCursor::End);
  // The break alone is enough for the dots, even with nothing typed after it.
  Enter(d);
  EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("plain ..."));
  // Focus can arrive some time after the window is shown, so this polls for it instead of looking
  // once.
  EXPECT_TRUE(QTest::qWaitFor([&d] { return d.ValueBox()->hasFocus(); }));
}

// Zellom's Value box is the field's working copy: once it shows nothing, nothing is saved.
TEST_F(RecordDialogTest, ZellomClearIsSaved) {
  table_ = MakeTable({"a"}, {{"x"}});
  RecordDialog& d = Open(Variant::Zellom);
  Click(d, RecordButton::Clear);
  EXPECT_EQ(d.ValueBox()->toPlainText(), QString());
  Click(d, RecordButton::ExitSave);
  EXPECT_EQ(Cell(1), "");
}

TEST_F(RecordDialogTest, PlankwrightUpdateOnTheLastFieldSelectsTheFirst) {
  table_ = MakeTable({"a", "b"}, {{"x", "y"}});
  // Zellom would open field 2 for this column; Plankwright is expected to start on the first
  // field.
  table_.CurrentCol = 1;
  RecordDialog& d = Open(Variant::Plankwright);
  EXPECT_EQ(d.SelectedField(), 1);
  Click(d, RecordButton::UpdateNextField);
  EXPECT_EQ(d.SelectedField(), 2);
  Type(d, QStringLiteral("2"));
  Click(d, RecordButton::UpdateNextField);
  EXPECT_EQ(d.SelectedField(), 1);
  EXPECT_EQ(d.ValueBox()->toPlainText(), QStringLiteral("x"));
  // The list already shows the committed "y2" although the table has not been written yet.
  EXPECT_EQ(d.FieldList()->topLevelItem(1)->text(1), QStringLiteral("y2"));
}

TEST_F(RecordDialogTest, PlankwrightExitAndSaveWithNothingTypedMarksTheTableOnly) {
  table_ = MakeTable({"a"}, {{"x\r\ny"}});
  RecordDialog& d = Open(Variant::Plankwright);
  Click(d, RecordButton::ExitSave);
  EXPECT_EQ(table_.Dirty, 1);
  EXPECT_EQ(Cell(1), "x\r\ny");
}

TEST_F(RecordDialogTest, PlankwrightTextNotCommittedIsDroppedOnAnotherField) {
  table_ = MakeTable({"a", "b"}, {{"x", "y"}});
  RecordDialog& d = Open(Variant::Plankwright);
  Type(d, QStringLiteral("lost"));
  ClickField(d, 2);
  // Coming back loads the box from the dialog's values again, and those never received the typed
  // text.
  ClickField(d, 1);
  EXPECT_EQ(d.ValueBox()->toPlainText(), QStringLiteral("x"));
}

// Where a long line happens to wrap on screen is no line break of the value.
TEST_F(RecordDialogTest, PlankwrightSoftWrapsAreNotStored) {
  const std::string longLine(400, 'w');
  table_ = MakeTable({"a"}, {{longLine + " " + longLine}});
  settings_.EWidth = 200;
  RecordDialog& d = Open(Variant::Plankwright);
  // A plain text document measures its height in lines, not pixels. More than 2 shows that the
  // text wraps inside the long words and not just at the one space; without such wraps the test
  // would prove nothing.
  ASSERT_GT(d.ValueBox()->document()->documentLayout()->documentSize().height(), 2);
  Type(d, QStringLiteral("!"));
  Click(d, RecordButton::UpdateNextField);
  Click(d, RecordButton::ExitSave);
  EXPECT_EQ(Cell(1), longLine + " " + longLine + "!");
}

TEST_F(RecordDialogTest, PlankwrightStoresItsPlacement) {
  table_ = MakeTable({"a"}, {{"x"}});
  settings_.EWidth = 500;
  settings_.EHeight = 450;
  settings_.ETopTB = 150;
  RecordDialog& d = Open(Variant::Plankwright);
  d.resize(520, 480);
  QApplication::processEvents();
  // 15 pixels from the right edge and 5 from the foot, whatever its label needs.
  const QRect exitSave = d.Button(RecordButton::ExitSave)->geometry();
  EXPECT_EQ(exitSave.right(), 520 - 16);
  EXPECT_EQ(exitSave.bottom(), 480 - 6);
  EXPECT_EQ(d.FieldList()->width(), 505);
  // A right-click right of the field list moves the split.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(515, 180),
                         d.mapToGlobal(QPoint(515, 180)));
  QApplication::sendEvent(&d, &menu);
  EXPECT_EQ(d.ValueBox()->y(), 180);
  EXPECT_EQ(d.FieldList()->height(), 165);
  Click(d, RecordButton::ExitSave);
  EXPECT_EQ(settings_.EWidth, 520);
  EXPECT_EQ(settings_.EHeight, 480);
  EXPECT_EQ(settings_.ETopTB, 180);
}

// However small the stored size, or the window made, every control stays in reach: the buttons
// and the Value box lie inside the dialog, side by side, none of them hidden.
TEST_F(RecordDialogTest, TheDialogKeepsEveryControlInReach) {
  for (Variant variant : {Variant::Plankwright, Variant::Zellom}) {
    SCOPED_TRACE(variant == Variant::Zellom ? "Zellom" : "Plankwright");
    table_ = MakeTable({"a"}, {{"x"}});
    settings_.EWidth = 40;
    settings_.EHeight = 30;
    RecordDialog& d = Open(variant);
    for (const QSize asked : {QSize(40, 30), QSize(10, 10)}) {
      d.resize(asked);
      QApplication::processEvents();
      const QRect inside = d.rect();
      std::vector<QWidget*> controls = {d.ValueBox(), d.FieldList(),
                                        d.Button(RecordButton::ExitSave)};
      for (RecordButton b : {RecordButton::ExitNoSave, RecordButton::UpdateNextField}) {
        if (d.Button(b) != nullptr) controls.push_back(d.Button(b));
      }
      controls.push_back(d.findChild<QPushButton*>(QString::number(
          variant == Variant::Zellom ? record_ids::kZellomClear : record_ids::kClear)));
      for (QWidget* c : controls) {
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_TRUE(inside.contains(c->geometry()))
            << c->geometry().x() << "," << c->geometry().y();
        EXPECT_GE(c->height(), 20);
      }
      EXPECT_GE(d.ValueBox()->height(), 40);
    }
    dialog_.reset();
  }
}

// Under a large theme font every button is as wide and tall as its label needs, and the row
// still fits the dialog without one button over another.
TEST_F(RecordDialogTest, ButtonsSizeToTheirLabels) {
  const QFont before = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
  for (Variant variant : {Variant::Plankwright, Variant::Zellom}) {
    SCOPED_TRACE(variant == Variant::Zellom ? "Zellom" : "Plankwright");
    table_ = MakeTable({"a"}, {{"x"}});
    settings_.EWidth = 300;
    RecordDialog& d = Open(variant);
    std::vector<QPushButton*> buttons;
    for (RecordButton b : {RecordButton::Clear, RecordButton::ExitNoSave,
                           RecordButton::UpdateNextField, RecordButton::ExitSave}) {
      if (d.Button(b) != nullptr) buttons.push_back(d.Button(b));
    }
    ASSERT_EQ(buttons.size(), 3u);
    for (size_t i = 0; i < buttons.size(); ++i) {
      QPushButton* b = buttons[i];
      SCOPED_TRACE(b->text().toStdString());
      const QFontMetrics metrics = b->fontMetrics();
      EXPECT_GE(b->width(), metrics.size(Qt::TextShowMnemonic, b->text()).width() + 8);
      EXPECT_GE(b->height(), metrics.height() + 2);
      EXPECT_TRUE(d.rect().contains(b->geometry()))
          << b->x() << "," << b->y() << " " << b->width() << "x" << b->height() << " in "
          << d.width() << "x" << d.height();
      if (i > 0) {
        EXPECT_FALSE(b->geometry().intersects(buttons[i - 1]->geometry()));
      }
    }
    if (variant == Variant::Zellom) {
      EXPECT_GT(d.ValueBox()->y(), buttons[0]->geometry().bottom());
    }
    dialog_.reset();
  }
  QApplication::setFont(before);
}

TEST_F(RecordDialogTest, PlankwrightEscAsksOnlyAfterACommit) {
  struct Case {
    const char* name;
    bool commit;
    std::deque<MessageAnswer> answers;
    size_t questions;
    bool closes;
    std::string cell;
  };
  // In the first case text was typed but not committed, so it is dropped without a question and no
  // answer is scripted.
  const Case cases[] = {
      {"nothing committed", false, {}, 0, true, "x"},
      {"no", true, {MessageAnswer::No}, 1, true, "x"},
      {"cancel", true, {MessageAnswer::Cancel}, 1, false, "x"},
      {"yes", true, {MessageAnswer::Yes}, 1, true, "typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_ = MakeTable({"a"}, {{"x"}});
    ui_ = ScriptedUiServices();
    ui_.messageAnswers = c.answers;
    // After the "cancel" case the previous dialog is still open here and is destroyed by this
    // call. That must ask nothing, or the next case would count two questions.
    RecordDialog& d = Open(Variant::Plankwright);
    d.ValueBox()->selectAll();
    QTest::keyClicks(d.ValueBox(), QStringLiteral("typed"));
    if (c.commit) Click(d, RecordButton::UpdateNextField);
    // Sent to the field list and not the Value box, so Esc has to work outside the editor too.
    QTest::keyClick(d.FieldList(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ui_.Messages().size(), c.questions);
    EXPECT_EQ(d.isVisible(), !c.closes);
    EXPECT_EQ(Cell(1), c.cell);
  }
}

// A character a Windows-1252 table cannot hold is refused where it is typed or pasted into the
// Value box, with a beep and a status text, rather than stored as "?".
TEST_P(RecordDialogVariantTest, CharactersTheCodePageCannotHoldAreRefused) {
  table_ = MakeTable({"a"}, {{"x"}});
  table_.CodePage = AnsiCodePage::Windows1252;
  std::vector<std::string> status;
  options_.showStatus = [&status](const std::string& text) { status.push_back(text); };
  RecordDialog& d = Open(GetParam());
  d.ValueBox()->selectAll();
  QTest::keyClicks(d.ValueBox(), QStringLiteral("caf"));
  // Each as one key press that carries it, as an input method or a compose key gives it.
  for (const char* typed : {"\u00E9", " ", "\u4E2D"}) {
    QTest::sendKeyEvent(QTest::Click, d.ValueBox(), Qt::Key_unknown, QString::fromUtf8(typed),
                        Qt::NoModifier);
  }
  EXPECT_EQ(d.ValueBox()->toPlainText(), QString::fromUtf8("caf\u00E9 "));
  EXPECT_EQ(ui_.beeps, 1);
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0], std::string(window_texts::kNotTyped) +
                           "\"\u4E2D\" (U+4E2D) cannot be stored in a Windows-1252 file");
  // A paste with one such character is refused whole.
  QApplication::clipboard()->setText(QString::fromUtf8("\u20AC\u017B"));
  d.ValueBox()->paste();
  EXPECT_EQ(d.ValueBox()->toPlainText(), QString::fromUtf8("caf\u00E9 "));
  EXPECT_EQ(ui_.beeps, 2);
  QApplication::clipboard()->setText(QString::fromUtf8("\u20AC"));
  d.ValueBox()->paste();
  if (GetParam() == Variant::Plankwright) Click(d, RecordButton::UpdateNextField);
  Click(d, RecordButton::ExitSave);
  EXPECT_EQ(Cell(1), "caf\xE9 \x80");
}

// A line far longer than a text block is laid out in good time is held in several blocks;
// what is saved, copied and typed is the value, never those blocks' edges.
TEST_P(RecordDialogVariantTest, ALongLineIsEditedAsOneLine) {
  const std::string line(3 * ValueBox::kSoftLineLength + 5, 'x');
  table_ = MakeTable({"a"}, {{line + "\r\nend"}});
  RecordDialog& d = Open(GetParam());
  ASSERT_GT(d.ValueBox()->blockCount(), 4);
  EXPECT_TRUE(d.ValueBox()->ValueText().toStdString() == line + "\nend");
  d.ValueBox()->selectAll();
  d.ValueBox()->copy();
  EXPECT_TRUE(QApplication::clipboard()->text().toStdString() == line + "\nend");
  // Backspace at the start of the second block takes the character before the soft break.
  QTextCursor cursor = d.ValueBox()->textCursor();
  cursor.setPosition(ValueBox::kSoftLineLength + 1);
  d.ValueBox()->setTextCursor(cursor);
  d.ValueBox()->setFocus();
  QTest::keyClick(d.ValueBox(), Qt::Key_Backspace);
  EXPECT_TRUE(d.ValueBox()->ValueText().toStdString() == line.substr(1) + "\nend");
  // A break typed inside the long line is a real one.
  cursor.setPosition(ValueBox::kSoftLineLength + 10);
  d.ValueBox()->setTextCursor(cursor);
  d.ValueBox()->setFocus();
  Enter(d);
  if (GetParam() == Variant::Plankwright) Click(d, RecordButton::UpdateNextField);
  Click(d, RecordButton::ExitSave);
  // The soft break after the first block is one position of the box's text.
  const size_t at = ValueBox::kSoftLineLength + 9;
  EXPECT_TRUE(Cell(1) == line.substr(1, at) + "\n" + line.substr(at + 1) + "\r\nend");
}

// With no row to edit nothing opens: a beep says so.
TEST_F(RecordDialogTest, NoRowBeepsAndOpensNothing) {
  table_ = MakeTable({"a"}, {});
  // Goes through EditRecord, which decides whether there is anything to open; the fixture's Open
  // builds the dialog itself and needs a row.
  const RecordEditOutcome outcome = EditRecord(nullptr, table_, settings_, ui_, options_);
  EXPECT_FALSE(outcome.opened);
  EXPECT_EQ(ui_.beeps, 1);
}

// Fixes the dialog's size so that the picture area is a known square and tests can name exact
// pixels. The base constructor has already run, so these sizes replace its defaults.
class RecordPictureDialogTest : public RecordDialogTest {
 protected:
  RecordPictureDialogTest() {
    // A free space of 400 x 400 below the Value box: 410 - 10 wide, 660 - 200 - 20 - 40 high.
    settings_.EWidth = 410;
    settings_.EHeight = 660;
    settings_.ETopTB = 200;
  }
  QImage Grab(RecordDialog& d) {
    PictureArea* area = d.Picture();
    // Only the contents are grabbed, without the frame, so pixel (0, 0) of the image is the first
    // pixel of the free space.
    return area->grab(area->contentsRect()).toImage();
  }
  static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
  // The background the picture area shows where the picture does not reach.
  const QColor kGrey{211, 211, 211};
};

TEST_F(RecordPictureDialogTest, FittedPictureIsCentredInTheFreeSpace) {
  QImage picture(100, 50, QImage::Format_RGB32);
  picture.fill(Qt::green);
  File("pics/cat.png", EncodedPicture(picture, "PNG"));
  table_ = MakeTable({"p"}, {{"..\\pics\\cat.png"}});
  RecordDialog& d = Open(Variant::Plankwright);
  ASSERT_TRUE(d.Picture()->isVisible());
  EXPECT_EQ(d.Picture()->contentsRect().size(), QSize(400, 400));
  // 100 x 50 grows by 4 to 400 x 200 in the 400 x 400 space, which leaves 200 rows over: 100 above
  // and 100 below.
  EXPECT_EQ(d.Picture()->PictureRect(), QRect(0, 100, 400, 200));
  EXPECT_EQ(d.ValueBox()->height(), 25);
  const QImage shown = Grab(d);
  ASSERT_EQ(shown.size(), QSize(400, 400));
  struct Probe {
    int x, y;
    QColor color;
  };
  // The probes sit on both sides of each horizontal edge, where rows 100 to 299 are picture, and
  // on the first and last column, so a shift or a scale wrong by one pixel fails.
  const Probe probes[] = {{200, 99, kGrey},  {200, 100, Qt::green}, {200, 299, Qt::green},
                          {200, 300, kGrey}, {0, 150, Qt::green},   {399, 150, Qt::green}};
  for (const Probe& p : probes) {
    EXPECT_EQ(At(shown, p.x, p.y), p.color) << p.x << "," << p.y;
  }
}

TEST_F(RecordPictureDialogTest, TrueImageSizeCutsTheLargePictureOff) {
  File("big.png", EncodedPicture(HalvesPicture(1000, 800), "PNG"));
  table_ = MakeTable({"p"}, {{"./big.png"}});
  settings_.TrueImageSize = 1;
  RecordDialog& d = Open(Variant::Plankwright);
  ASSERT_TRUE(d.Picture()->isVisible());
  // Unscaled, red covers columns 0 to 499, so the last visible column, 399, is still red. Fitted
  // to a width of 400, blue would begin at column 200.
  EXPECT_EQ(d.Picture()->PictureRect(), QRect(0, 0, 1000, 800));
  const QImage shown = Grab(d);
  // Only the red left half's top-left corner fits; fitted, the blue half would show.
  EXPECT_EQ(At(shown, 0, 0), QColor(Qt::red));
  EXPECT_EQ(At(shown, 399, 399), QColor(Qt::red));
}

TEST_F(RecordPictureDialogTest, PathFormsAndMissingFiles) {
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::green);
  const std::string absolute = File("pics/cat.PNG", EncodedPicture(picture, "PNG"));
  struct Case {
    std::string value;
    bool shown;
  };
  const Case cases[] = {
      {"..\\pics\\cat.PNG", true}, {".\\pics\\cat.PNG", true}, {"../pics/cat.PNG", true},
      {"./pics/cat.PNG", true},    {absolute, true},           {"..\\pics\\dog.PNG", false},
      {"pics/cat.PNG", true},  // a table with no file: in the program folder
      {"pics/dog.PNG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    table_ = MakeTable({"p"}, {{c.value}});
    RecordDialog& d = Open(Variant::Plankwright);
    EXPECT_EQ(d.Picture()->isVisible(), c.shown);
    EXPECT_EQ(d.ValueBox()->height(), c.shown ? 25 : 430);
  }
}

TEST_F(RecordPictureDialogTest, ANonPictureFieldHidesThePicture) {
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::green);
  File("cat.gif", EncodedPicture(picture, "PNG"));  // decoded by its content, not its name
  table_ = MakeTable({"p", "t"}, {{"./cat.gif", "text"}});
  RecordDialog& d = Open(Variant::Plankwright);
  ASSERT_TRUE(d.Picture()->isVisible());
  EXPECT_FALSE(d.Picture()->PictureRect().isEmpty());
  ClickField(d, 2);
  EXPECT_FALSE(d.Picture()->isVisible());
  EXPECT_EQ(d.ValueBox()->height(), 430);
}

// Nothing of a picture shown before is drawn for a file that does not decode.
TEST_F(RecordPictureDialogTest, BadPicturesDrawNothingAndNeverBlock) {
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::green);
  const std::string good = EncodedPicture(picture, "PNG");
  File("good.png", good);
  File("corrupt.png", "this is not a picture at all");
  File("truncated.jpg", EncodedPicture(HalvesPicture(200, 200), "JPG").substr(0, 100));
  File("empty.png", PngHeader(false));
  File("huge.png", PngHeader(true));
  QDir().mkpath(QString::fromStdString(folder_.File("folder.png")));
  ASSERT_EQ(::mkfifo(folder_.File("pipe.png").c_str(), 0600), 0);
  // A chosen file is decoded without the existence check: it must refuse these itself, and
  // return at once for the pipe, which no one writes to.
  EXPECT_EQ(LoadPictureFile(folder_.File("pipe.png")).status, PictureFile::Status::NotAFile);
  EXPECT_EQ(LoadPictureFile(folder_.File("folder.png")).status, PictureFile::Status::NotAFile);
  EXPECT_EQ(LoadPictureFile(folder_.File("huge.png")).status, PictureFile::Status::TooLarge);
  struct Case {
    const char* value;
    bool areaShown;
    QString text;
  };
  const Case cases[] = {
      {"./corrupt.png", true, QString::fromUtf8(window_texts::kPictureUnreadable)},
      {"./truncated.jpg", true, QString::fromUtf8(window_texts::kPictureUnreadable)},
      {"./empty.png", true, QString::fromUtf8(window_texts::kPictureUnreadable)},
      {"./huge.png", true, QString::fromUtf8(window_texts::kPictureTooLarge)},
      {"./folder.png", false, {}},
      {"./pipe.png", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    table_ = MakeTable({"good", "bad"}, {{"./good.png", c.value}});
    RecordDialog& d = Open(Variant::Plankwright);
    ASSERT_FALSE(d.Picture()->PictureRect().isEmpty());
    ClickField(d, 2);
    EXPECT_EQ(d.Picture()->isVisible(), c.areaShown);
    if (!c.areaShown) continue;
    EXPECT_TRUE(d.Picture()->PictureRect().isEmpty());
    EXPECT_EQ(d.Picture()->Text(), c.text);
    EXPECT_TRUE(d.LoadedPicture().image.isNull());
  }
}

// A path committed in the only field is shown at once: selecting the field it is already on
// loads it again.
TEST_F(RecordPictureDialogTest, UpdateOnTheOnlyFieldShowsTheCommittedPicture) {
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::green);
  File("cat.png", EncodedPicture(picture, "PNG"));
  table_ = MakeTable({"p"}, {{"none"}});
  RecordDialog& d = Open(Variant::Plankwright);
  // "none" does not name a picture, so the area starts hidden and can only appear through the
  // commit below.
  EXPECT_FALSE(d.Picture()->isVisible());
  d.ValueBox()->selectAll();
  QTest::keyClicks(d.ValueBox(), QStringLiteral("./cat.png"));
  Click(d, RecordButton::UpdateNextField);
  EXPECT_EQ(d.SelectedField(), 1);
  EXPECT_TRUE(d.Picture()->isVisible());
  EXPECT_FALSE(d.Picture()->PictureRect().isEmpty());
}

TEST_F(RecordPictureDialogTest, SelectImageKeepsTheChosenPathAsItIs) {
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::green);
  // Mixed case in folder, name and ending shows up any change of case on the way into the cell.
  const std::string chosen = File("Pics/Cat.PNG", EncodedPicture(picture, "PNG"));
  table_ = MakeTable({"p"}, {{"old.png"}});
  ui_.fileAnswers = {QString::fromStdString(chosen)};
  RecordDialog& d = Open(Variant::Plankwright);
  // The visible text area is a child widget of the editor, and that child is what receives a
  // context menu event from the mouse.
  QWidget* box = d.ValueBox()->viewport();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(box, &menu);
  // The menu is already open when sendEvent returns, so the test can pick from it without a nested
  // event loop.
  ASSERT_TRUE(d.EditorMenu()->isVisible());
  QAction* select = nullptr;
  for (QAction* a : d.EditorMenu()->actions()) {
    if (a->text() == QStringLiteral("Select Image")) select = a;
  }
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->data().toInt(), record_ids::kSelectImage);
  select->trigger();
  // trigger() runs the action but does not close the menu as a real click would, so it is hidden
  // before the buttons are used.
  d.EditorMenu()->hide();
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].file.caption, QStringLiteral("Open File"));
  // Choosing a file only fills the Value box. The path still needs the commit and the save below
  // to reach the cell.
  EXPECT_EQ(d.ValueBox()->toPlainText(), QString::fromStdString(chosen));
  Click(d, RecordButton::UpdateNextField);
  Click(d, RecordButton::ExitSave);
  EXPECT_EQ(Cell(1), chosen);
}

}  // namespace
}  // namespace table
