// The long-text editor on its own: its moves beside a line edit's layout, its keys, the
// refused characters, input methods, the clipboard, what it paints and what a screen reader
// reads.

#include "grid/widgets/long_line_edit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTextLayout>

#include "grid/widgets/cell_line_edit.h"
#include "grid/widgets/line_edit_text.h"

namespace table {
namespace {

// Texts whose clusters, surrogates, blanks and separators a cursor must step over as a line
// edit steps: combining accents, an emoji, flags, a cluster longer than the stretch the
// boundaries are looked for in, and right-to-left words.
std::vector<QString> Samples() {
  return {QStringLiteral("hello world"),
          QStringLiteral("a.b,c  d--e (f)=g/h"),
          QStringLiteral("  lead and trail  "),
          QString::fromUtf8("e\u0301te\u0301 caf\u00E9"),
          QString::fromUtf8("x\U0001F600y \U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA z"),
          QStringLiteral("a") + QString(150, QChar(0x0301)) + QStringLiteral("b c"),
          QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ok"),
          QStringLiteral("tab\there")};
}

TEST(LineEditTextTest, StepsOverCharactersAndWordsAsALineEditsLayoutDoes) {
  for (const QString& sample : Samples()) {
    SCOPED_TRACE(sample.toStdString());
    LineEditText text;
    text.SetText(sample);
    QTextLayout layout(sample, QApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (int p = 0; p <= sample.size(); ++p) {
      SCOPED_TRACE(p);
      EXPECT_EQ(text.NextCharacter(p), layout.nextCursorPosition(p, QTextLayout::SkipCharacters));
      EXPECT_EQ(text.PreviousCharacter(p),
                layout.previousCursorPosition(p, QTextLayout::SkipCharacters));
      EXPECT_EQ(text.NextWord(p), layout.nextCursorPosition(p, QTextLayout::SkipWords));
      EXPECT_EQ(text.PreviousWord(p), layout.previousCursorPosition(p, QTextLayout::SkipWords));
    }
  }
}

// Backspace takes one code point (an accent alone), Delete a whole cluster, both a selection.
TEST(LineEditTextTest, BackspaceTakesACodePointAndDeleteACluster) {
  LineEditText text;
  text.SetText(QString::fromUtf8("e\u0301\U0001F600"));
  text.Backspace();
  EXPECT_EQ(text.Text(), QString::fromUtf8("e\u0301"));
  text.Backspace();
  EXPECT_EQ(text.Text(), QStringLiteral("e"));
  text.SetText(QString::fromUtf8("e\u0301x"));
  text.MoveTo(0, false);
  text.Delete();
  EXPECT_EQ(text.Text(), QStringLiteral("x"));
  text.SetText(QStringLiteral("abcdef"));
  text.Select(1, 3);
  text.Backspace();
  EXPECT_EQ(text.Text(), QStringLiteral("aef"));
  EXPECT_EQ(text.Cursor(), 1);
}

class LongLineEditTest : public testing::Test {
 protected:
  LongLineEditTest() {
    edit_.resize(300, 26);
    edit_.show();
    edit_.activateWindow();
    edit_.setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&edit_));
    QObject::connect(&edit_, &LongLineEdit::textEdited, [this] { ++edits_; });
  }
  void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(&edit_, static_cast<Qt::Key>(key), m);
  }
  void Compose(const QString& preedit, const QString& commit, int replaceFrom = 0,
               int replaceLength = 0) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit, replaceFrom, replaceLength);
    QApplication::sendEvent(&edit_, &event);
  }

  LongLineEdit edit_;
  int edits_ = 0;
};

TEST_F(LongLineEditTest, KeysMoveSelectAndEditAsInALineEdit) {
  edit_.setText(QStringLiteral("hello world"));
  EXPECT_EQ(edits_, 0);
  EXPECT_EQ(edit_.cursorPosition(), 11);
  Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(edit_.cursorPosition(), 6);
  Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(edit_.selectedText(), QStringLiteral("world"));
  QTest::keyClicks(&edit_, "X");
  EXPECT_EQ(edit_.text(), QStringLiteral("hello X"));
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(edit_.text(), QStringLiteral(""));
  edit_.setText(QStringLiteral("abc"));
  Key(Qt::Key_Home);
  Key(Qt::Key_Delete);
  Key(Qt::Key_Right);
  QTest::keyClicks(&edit_, "Z");
  EXPECT_EQ(edit_.text(), QStringLiteral("bZc"));
  // A selection's Left and Right go to its ends.
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_Left);
  EXPECT_EQ(edit_.cursorPosition(), 0);
  EXPECT_FALSE(edit_.hasSelectedText());
  // The clipboard's chords: copy the selection, cut it, paste it twice.
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b"));
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit_.text(), QStringLiteral("Zc"));
  Key(Qt::Key_End);
  Key(Qt::Key_V, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit_.text(), QStringLiteral("Zcbb"));
  EXPECT_EQ(edits_, 8);
  // ESC, ENTER and Up are the window's.
  for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Up}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&edit_, &press);
    EXPECT_FALSE(press.isAccepted()) << key;
  }
}

// Every key a line edit takes does the same to the long editor: the text, the cursor and the
// selection agree after each of them, undo and redo included.
TEST_F(LongLineEditTest, EveryKeyDoesWhatItDoesInALineEdit) {
  struct Press {
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const std::vector<Press> presses = {
      {Qt::Key_Left, {}},      {Qt::Key_Left, ctrl},
      {Qt::Key_Left, shift},   {Qt::Key_Left, ctrl | shift},
      {Qt::Key_Right, {}},     {Qt::Key_Right, ctrl | shift},
      {Qt::Key_Backspace, {}}, {Qt::Key_Backspace, {}},
      {Qt::Key_Z, ctrl},       {Qt::Key_Home, {}},
      {Qt::Key_Right, ctrl},   {Qt::Key_Right, ctrl},
      {Qt::Key_Delete, {}},    {Qt::Key_Delete, {}},
      {Qt::Key_Z, ctrl},       {Qt::Key_Z, ctrl | shift},
      {Qt::Key_End, shift},    {Qt::Key_Home, shift},
      {Qt::Key_Right, {}},     {Qt::Key_Backspace, ctrl},
      {Qt::Key_Delete, ctrl},  {Qt::Key_A, ctrl},
      {Qt::Key_Right, shift},  {Qt::Key_Left, {}},
      {Qt::Key_End, {}},       {Qt::Key_Left, ctrl},
      {Qt::Key_Delete, ctrl},  {Qt::Key_Z, ctrl},
      {Qt::Key_Z, ctrl},       {Qt::Key_Z, ctrl | shift},
  };
  for (const QString& sample : Samples()) {
    SCOPED_TRACE(sample.toStdString());
    QLineEdit line;
    line.setMaxLength(1 << 30);
    line.resize(300, 26);
    line.show();
    line.setText(sample);
    edit_.setText(sample);
    edit_.setFocus();
    const auto same = [&](const char* after) {
      SCOPED_TRACE(after);
      EXPECT_EQ(edit_.text(), line.text());
      EXPECT_EQ(edit_.cursorPosition(), line.cursorPosition());
      EXPECT_EQ(edit_.selectedText(), line.selectedText());
    };
    for (size_t i = 0; i < presses.size(); ++i) {
      SCOPED_TRACE(i);
      QTest::keyClick(&line, static_cast<Qt::Key>(presses[i].key), presses[i].modifiers);
      QTest::keyClick(&edit_, static_cast<Qt::Key>(presses[i].key), presses[i].modifiers);
      same("a key");
      if (i % 5 == 2) {
        QTest::keyClicks(&line, "q r");
        QTest::keyClicks(&edit_, "q r");
        same("typing");
      }
    }
  }
}

// What the code page cannot hold is refused in typing, input methods and pastes, whole and
// with the callback told; nothing is edited.
TEST_F(LongLineEditTest, RefusedCharactersLeaveTheTextAsItWas) {
  std::vector<char32_t> refused;
  edit_.SetHeldCharacters({.page = [] { return AnsiCodePage::Windows1252; },
                           .refused = [&](char32_t c) { refused.push_back(c); },
                           .lineBreakSymbols = {}});
  edit_.setText(QStringLiteral("caf"));
  QTest::sendKeyEvent(QTest::Click, &edit_, Qt::Key_unknown, QString::fromUtf8("\u017B"),
                      Qt::NoModifier);
  Compose({}, QString::fromUtf8("\u4E2D"));
  QGuiApplication::clipboard()->setText(QString::fromUtf8("x\u0394y"));
  edit_.paste();
  EXPECT_EQ(edit_.text(), QStringLiteral("caf"));
  EXPECT_EQ(refused, (std::vector<char32_t>{0x17B, 0x4E2D, 0x394}));
  EXPECT_EQ(edits_, 0);
  QTest::sendKeyEvent(QTest::Click, &edit_, Qt::Key_unknown, QString::fromUtf8("\u00E9"),
                      Qt::NoModifier);
  EXPECT_EQ(edit_.text(), QString::fromUtf8("caf\u00E9"));
  EXPECT_EQ(edits_, 1);
}

// A composition shows without changing the text; its commit goes in over the selection, and a
// replacement counts from the cursor, which stays where it was when the replacement lies
// before it.
TEST_F(LongLineEditTest, InputMethodsComposeCommitAndReplace) {
  edit_.setText(QStringLiteral("abc"));
  Compose(QStringLiteral("k"), {});
  EXPECT_EQ(edit_.text(), QStringLiteral("abc"));
  EXPECT_EQ(edits_, 0);
  Compose({}, QString::fromUtf8("\u00FC"));
  EXPECT_EQ(edit_.text(), QString::fromUtf8("abc\u00FC"));
  EXPECT_EQ(edit_.cursorPosition(), 4);
  Compose({}, QStringLiteral("Z"), -2, 1);
  EXPECT_EQ(edit_.text(), QString::fromUtf8("abZ\u00FC"));
  EXPECT_EQ(edit_.cursorPosition(), 4);
  edit_.selectAll();
  Compose({}, QStringLiteral("n"));
  EXPECT_EQ(edit_.text(), QStringLiteral("n"));
}

// Dropped text goes in where it is dropped, unless the code page cannot hold it.
TEST_F(LongLineEditTest, DroppedTextGoesInWhereItFalls) {
  edit_.SetHeldCharacters({.page = [] { return AnsiCodePage::Windows1252; },
                           .refused = [](char32_t) {},
                           .lineBreakSymbols = {}});
  edit_.setText(QStringLiteral("abc"));
  const auto drop = [&](const QString& text) {
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(QPoint(1, 13), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit_, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(1, 13), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit_, &event);
    return event.isAccepted();
  };
  EXPECT_FALSE(drop(QString::fromUtf8("中")));
  EXPECT_EQ(edits_, 0);
  EXPECT_TRUE(drop(QStringLiteral("Z")));
  EXPECT_EQ(edit_.text(), QStringLiteral("Zabc"));
  EXPECT_EQ(edits_, 1);
}

// On a megabyte the editor lays out only around the cursor, and an input method is shown the
// text around it.
TEST_F(LongLineEditTest, AMegabyteIsShownAroundTheCursor) {
  const QString big(1 << 20, QLatin1Char('x'));
  edit_.setText(big);
  EXPECT_GT(edit_.FirstShown(), big.size() - 200);
  const QString around = edit_.inputMethodQuery(Qt::ImSurroundingText).toString();
  EXPECT_LE(around.size(), 2048);
  EXPECT_EQ(edit_.inputMethodQuery(Qt::ImCursorPosition).toInt(), around.size());
  EXPECT_EQ(edit_.inputMethodQuery(Qt::ImAbsolutePosition).toInt(), big.size());
  Key(Qt::Key_Home);
  EXPECT_EQ(edit_.FirstShown(), 0);
  edit_.setCursorPosition(500'000);
  EXPECT_LE(edit_.FirstShown(), 500'000);
  EXPECT_GT(edit_.FirstShown(), 500'000 - 200);
  // A click lands on the text under it: the first character shown at the left.
  QTest::mouseClick(&edit_, Qt::LeftButton, Qt::NoModifier, QPoint(3, 13));
  EXPECT_EQ(edit_.cursorPosition(), edit_.FirstShown());
  // A drag out to the left selects on into the text before the view.
  const qsizetype shown = edit_.FirstShown();
  QTest::mousePress(&edit_, Qt::LeftButton, Qt::NoModifier, QPoint(3, 13));
  for (int i = 0; i < 3; ++i) {
    QMouseEvent drag(QEvent::MouseMove, QPointF(-20, 13), edit_.mapToGlobal(QPointF(-20, 13)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit_, &drag);
  }
  EXPECT_EQ(edit_.FirstShown(), shown - 3);
  EXPECT_EQ(edit_.selectedText().size(), 3);
}

// The text, the selection and the background take the palette's colours.
TEST_F(LongLineEditTest, PaintsInThePalettesColours) {
  QPalette colours = edit_.palette();
  colours.setColor(QPalette::Base, QColor(0x10, 0x20, 0x80));
  colours.setColor(QPalette::Text, QColor(0xff, 0xff, 0x00));
  colours.setColor(QPalette::Highlight, QColor(0x00, 0xc0, 0x00));
  edit_.setPalette(colours);
  edit_.setText(QString(20'000, QLatin1Char('W')));
  edit_.setSelection(static_cast<int>(edit_.FirstShown()), 3);
  const QImage shot = edit_.grab().toImage();
  std::map<QRgb, int> seen;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) ++seen[shot.pixel(x, y) | 0xff000000];
  EXPECT_GT(seen[QColor(0x10, 0x20, 0x80).rgb()], 100);
  EXPECT_GT(seen[QColor(0xff, 0xff, 0x00).rgb()], 10);
  EXPECT_GT(seen[QColor(0x00, 0xc0, 0x00).rgb()], 10);
}

// A screen reader finds an editable text with the whole text, the cursor and the selection,
// and its edits go in as typing does.
TEST_F(LongLineEditTest, ScreenReadersReadAndEditTheWholeText) {
  edit_.setAccessibleName(QStringLiteral("Cell editor"));
  edit_.setText(QStringLiteral("one two"));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&edit_);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Cell editor"));
  EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("one two"));
  EXPECT_TRUE(a->state().editable);
  QAccessibleTextInterface* text = a->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 7);
  EXPECT_EQ(text->cursorPosition(), 7);
  text->setSelection(0, 4, 7);
  EXPECT_EQ(edit_.selectedText(), QStringLiteral("two"));
  int start = 0;
  int end = 0;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(4, 7));
  EXPECT_EQ(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), QStringLiteral("one"));
  ASSERT_NE(a->editableTextInterface(), nullptr);
  a->editableTextInterface()->insertText(0, QStringLiteral(">"));
  EXPECT_EQ(edit_.text(), QStringLiteral(">one two"));
  EXPECT_EQ(edits_, 1);
}

// A cell editor shows a line edit up to its long length and the long editor past it, chosen
// when a text is set while it has no focus. Keys sent to it go to the editor that shows, and a
// key that editor leaves reaches the window, each of them once, whether it came to the shown
// editor or to the cell editor itself.
TEST(CellLineEditTest, ChoosesItsEditorByLengthAndPassesLeftKeysOnOnce) {
  struct Window : QWidget {
    int keys = 0;
    int keysToEditor = 0;
    void keyPressEvent(QKeyEvent* event) override {
      ++keys;
      event->accept();
    }
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress) ++keysToEditor;
      return false;
    }
  } window;
  window.resize(400, 40);
  auto* cell = new CellLineEdit(&window);
  cell->setGeometry(5, 5, 300, 26);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  int edits = 0;
  QObject::connect(cell, &CellLineEdit::textEdited, [&] { ++edits; });
  for (const qsizetype length : {CellLineEdit::kLongText, CellLineEdit::kLongText + 1}) {
    SCOPED_TRACE(length);
    cell->setText(QString(length, QLatin1Char('a')));
    const bool isLong = length > CellLineEdit::kLongText;
    EXPECT_EQ(cell->ShowsLong(), isLong);
    EXPECT_EQ(cell->Shown(), isLong ? static_cast<QWidget*>(cell->Long()) : cell->Line());
    EXPECT_TRUE(cell->Shown()->isVisible());
    cell->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), cell->Shown());
    // The focused editor keeps its kind whatever it is given.
    cell->setText(isLong ? QStringLiteral("b") : QString(2 * length, QLatin1Char('b')));
    EXPECT_EQ(cell->ShowsLong(), isLong);
    window.keys = window.keysToEditor = 0;
    edits = 0;
    cell->Shown()->installEventFilter(&window);
    QTest::keyClick(cell, Qt::Key_Up);
    QTest::keyClick(cell->Shown(), Qt::Key_Up);
    EXPECT_EQ(window.keys, 2);
    EXPECT_EQ(window.keysToEditor, 2);
    QTest::keyClicks(cell, "xy");
    EXPECT_EQ(edits, 2);
    EXPECT_TRUE(cell->text().endsWith(QStringLiteral("xy")));
    EXPECT_EQ(window.keys, 2);
    cell->Shown()->removeEventFilter(&window);
    window.setFocus();
  }
}

}  // namespace
}  // namespace table
