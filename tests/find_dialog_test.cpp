// The find dialog in Plankwright's variant, on a host of its own, and the sliced running of long
// work that a search uses.

#include "grid/widgets/find_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>

#include "core/table.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/sliced_work.h"
#include "platform/scripted_ui_services.h"
#include "test_support.h"

namespace table {
namespace {

// Plays the window for the dialog: it lends the table and the selection, and keeps each hit and
// status text in order, so that tests can compare whole sequences.
class RecordHost : public FindHost {
 public:
  Table& FindTable() override { return table; }
  int32_t SelectedRow() override { return selected; }
  // The hit becomes the selection, so the next click searches on from it. Without this a second
  // Find Next would start from the old row and report the same hit again.
  void ShowFound(int32_t row, int32_t col) override {
    selected = row;
    table.CurrentRow = row;
    found.push_back({row, col});
  }
  void ShowSearchStatus(const QString& text) override { status.push_back(text); }

  Table table;
  int32_t selected = -1;
  std::vector<std::pair<int32_t, int32_t>> found;
  std::vector<QString> status;
};

class PlankwrightFindTest : public ::testing::Test {
 protected:
  PlankwrightFindTest() {
    // Ignoring case, "o" is in rows 0 and 1 but not in row 2. Row 1 holds it twice, in "Bob" and
    // "Rome", and still counts as one hit.
    host_.table = testing::LoadBytes("id,name,city\r\n1,Ann,Oslo\r\n2,Bob,Rome\r\n3,Cy,Bern\r\n");
  }

  // The caption check does not end the test, so the caller still gets the texts to compare.
  std::vector<QString> MessageTexts() const {
    std::vector<QString> texts;
    for (const MessageBoxRequest& m : ui_.Messages()) {
      EXPECT_EQ(m.caption, QStringLiteral("Find Text"));
      texts.push_back(m.text);
    }
    return texts;
  }

  RecordHost host_;
  ScriptedUiServices ui_;
  std::string findThis_ = "o";
  std::string replaceWith_;
  int32_t caseSensitive_ = 0;
  int32_t regex_ = 0;
  int32_t wholeWords_ = 0;
  int32_t inSelection_ = 0;
  FindDialog dialog_{Variant::Plankwright,
                     ui_,
                     host_,
                     {findThis_, replaceWith_, caseSensitive_, regex_, wholeWords_, inSelection_},
                     nullptr};
};

// Zellom's replacement text refuses a character the table's code page cannot hold, as the
// editors do: where it is typed, and at Replace when a kept text holds one.
TEST(ZellomFindDialog, TheReplacementRefusesCharactersTheCodePageCannotHold) {
  RecordHost host;
  host.table = testing::LoadBytes("a\r\ncaf\xE9\r\n");
  ASSERT_EQ(host.table.CodePage, AnsiCodePage::Windows1252);
  ScriptedUiServices ui;
  std::string findThis = "caf";
  std::string replaceWith;
  int32_t caseSensitive = 0;
  int32_t off = 0;
  FindDialog dialog(Variant::Zellom, ui, host,
                    {findThis, replaceWith, caseSensitive, off, off, off}, nullptr);
  for (const char* typed : {"\u00E9", "\u4E2D"}) {
    QTest::sendKeyEvent(QTest::Click, dialog.ReplaceBox(), Qt::Key_unknown,
                        QString::fromUtf8(typed), Qt::NoModifier);
  }
  EXPECT_EQ(dialog.ReplaceBox()->text(), QString::fromUtf8("\u00E9"));
  EXPECT_EQ(replaceWith, "\xC3\xA9");
  EXPECT_EQ(ui.beeps, 1);
  ASSERT_FALSE(host.status.empty());
  EXPECT_TRUE(host.status.back().startsWith(QString::fromUtf8(window_texts::kNotTyped)));
  EXPECT_TRUE(host.status.back().contains(QString::fromUtf8("\u4E2D")));

  replaceWith = "\xE4\xB8\xAD";  // as kept in the settings from a UTF-8 table
  dialog.ReplaceAndFind();
  EXPECT_EQ(host.table.D.Cell(1, 1), "caf\xE9");
  EXPECT_EQ(host.table.Dirty, 0);
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_TRUE(host.status.back().startsWith(QString::fromUtf8(window_texts::kNotReplaced)));
}

TEST_F(PlankwrightFindTest, HasOnlyReplaceAllAndKeepsTheTexts) {
  EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("Find"));
  EXPECT_EQ(dialog_.ReplaceButton(), nullptr);
  ASSERT_NE(dialog_.ReplaceAllButton(), nullptr);
  EXPECT_EQ(dialog_.FindBox()->objectName(), QStringLiteral("find5001"));
  EXPECT_EQ(dialog_.FindBox()->text(), QStringLiteral("o"));
  QTest::keyClicks(dialog_.FindBox(), "slo");
  EXPECT_EQ(findThis_, "oslo");
  QTest::mouseClick(dialog_.CaseBox(), Qt::LeftButton);
  EXPECT_EQ(caseSensitive_, 1);
  // The text box takes at most 259 characters.
  dialog_.FindBox()->setText(QString(300, QChar('x')));
  EXPECT_EQ(findThis_, std::string(259, 'x'));
}

// Replace All refuses a replacement that holds a character the table's code page cannot hold,
// as the editors do, and changes nothing.
TEST_F(PlankwrightFindTest, ReplaceAllRefusesCharactersTheCodePageCannotHold) {
  host_.table = testing::LoadBytes("a\r\ncaf\xE9\r\n");
  ASSERT_EQ(host_.table.CodePage, AnsiCodePage::Windows1252);
  findThis_ = "caf";
  replaceWith_ = "\xE4\xB8\xAD";  // as kept in the settings from a UTF-8 table
  QTest::mouseClick(dialog_.ReplaceAllButton(), Qt::LeftButton);
  EXPECT_EQ(host_.table.D.Cell(1, 1), "caf\xE9");
  EXPECT_EQ(host_.table.Dirty, 0);
  EXPECT_EQ(ui_.beeps, 1);
  ASSERT_FALSE(host_.status.empty());
  EXPECT_TRUE(host_.status.back().startsWith(QString::fromUtf8(window_texts::kNotReplaced)));
  // What it can hold, it stores.
  replaceWith_ = "\xC3\xA9t\xC3\xA9";
  QTest::mouseClick(dialog_.ReplaceAllButton(), Qt::LeftButton);
  EXPECT_EQ(host_.table.D.Cell(1, 1), "\xE9t\xE9\xE9");
  EXPECT_EQ(dialog_.CountLabel()->text(), QStringLiteral("1 cell changed"));
}

TEST_F(PlankwrightFindTest, RowsMatchThroughAnyColumnWithoutWrapping) {
  // No row selected: forward from the first row, which "Oslo" matches in its third column.
  QTest::mouseClick(dialog_.NextButton(), Qt::LeftButton);
  // The first hit selected row 0, so this click goes on at row 1. The column reported is 0
  // whichever column matched.
  QTest::mouseClick(dialog_.NextButton(), Qt::LeftButton);
  EXPECT_EQ(host_.found, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}}));
  // From the last row, forward and then backward past the first row.
  host_.selected = 2;
  QTest::mouseClick(dialog_.NextButton(), Qt::LeftButton);
  host_.selected = 0;
  QTest::mouseClick(dialog_.PrevButton(), Qt::LeftButton);
  EXPECT_EQ(MessageTexts(),
            (std::vector<QString>{QString::fromUtf8(window_texts::kNotFoundToEnd),
                                  QString::fromUtf8(window_texts::kNotFoundToBeginning)}));
  // The two failed searches added no hit, so ShowFound was not called for them.
  EXPECT_EQ(host_.found.size(), 2u);
}

// A search cut into many slices shows its progress and stops at ESC, where it got to; it reports
// neither a match nor the not-found message.
TEST_F(PlankwrightFindTest, LongSearchShowsProgressAndStopsAtEsc) {
  std::string rows = "a,b\r\n";
  for (int r = 0; r < 200; ++r) rows += "x,y\r\n";
  host_.table = testing::LoadBytes(rows + "x,needle\r\n");
  // Set in the string and not in the box: the search takes its text from here when the button is
  // clicked.
  findThis_ = "needle";
  // With these values even 201 rows take several slices and the first progress text is due at
  // once, so the test needs no long wait.
  dialog_.SetSlicing({1, std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  dialog_.show();
  QTest::mouseClick(dialog_.NextButton(), Qt::LeftButton);
  EXPECT_EQ(host_.found, (std::vector<std::pair<int32_t, int32_t>>{{200, 0}}));
  ASSERT_GE(host_.status.size(), 3u);
  EXPECT_EQ(host_.status[0], SearchProgressText(0));
  // An empty text at the end clears the progress from the status line.
  EXPECT_EQ(host_.status.back(), QString());

  host_.status.clear();
  host_.selected = -1;
  // The key is posted before the click and waits in the event queue until the running search looks
  // for input, so ESC meets a search already under way.
  QCoreApplication::postEvent(dialog_.FindBox(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QTest::mouseClick(dialog_.NextButton(), Qt::LeftButton);
  EXPECT_EQ(host_.found.size(), 1u);
  EXPECT_TRUE(ui_.Messages().empty());
  // Progress is cleared first and the stop is reported after it; the other way round the clearing
  // would wipe the report.
  EXPECT_EQ(host_.status, (std::vector<QString>{SearchProgressText(0), QString(),
                                                QString::fromUtf8(window_texts::kSearchStopped)}));
  // ESC stopped the search only: the dialog stays open.
  EXPECT_TRUE(dialog_.isVisible());
}

TEST(RunSliced, EscStopsTheWorkAndOtherInputIsHeldBack) {
  QPushButton button;
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  for (bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "ESC" : "no ESC");
    int slices = 0;
    std::vector<int> shown;
    const WorkOutcome outcome = RunSliced(
        [&] {
          // Posted from inside the second slice, the input is already queued when RunSliced next
          // looks at events. Press and release together would make a click.
          if (++slices == 2) {
            const QPoint at = button.rect().center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
              QCoreApplication::postEvent(
                  &button, new QMouseEvent(type, at, button.mapToGlobal(at), Qt::LeftButton,
                                           Qt::LeftButton, Qt::NoModifier));
            }
            QCoreApplication::postEvent(
                &button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                                       QStringLiteral(" ")));
            if (esc) {
              QCoreApplication::postEvent(
                  &button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
          }
          // The fourth slice is the last, so the fractions before it are 0.25, 0.5 and 0.75.
          return WorkSlice{slices == 4, slices / 4.0};
        },
        [&](int percent) { shown.push_back(percent); }, std::chrono::milliseconds(0));
    EXPECT_EQ(outcome, esc ? WorkOutcome::Stopped : WorkOutcome::Done);
    EXPECT_EQ(slices, esc ? 2 : 4);
    // No 100 is shown, because the finishing slice reports nothing; -1 ends the progress after a
    // stop as well as after a full run.
    EXPECT_EQ(shown, esc ? (std::vector<int>{25, 50, -1}) : (std::vector<int>{25, 50, 75, -1}));
    // Input held back must be dropped and not just delayed: a click still queued would arrive here
    // and raise the count.
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0);
  }
  EXPECT_EQ(SearchProgressText(42), QStringLiteral("  Searching ... 42%  (ESC stops)"));
}

// Work on another thread: the window thread goes on with its events meanwhile, but the user's
// clicks and keys are held back, and ESC asks the work to stop.
TEST(RunInBackground, TheWindowAnswersWhileClicksWaitAndEscAsksToStop) {
  QPushButton button;
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  for (bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "ESC" : "no ESC");
    std::atomic<bool> stopAsked{false};
    bool answered = false;
    std::vector<int> shown;
    std::atomic<int> progressCalls{0};
    RunInBackground(
        [&] {
          // The events are made on the window thread, as Qt's input devices belong there.
          QMetaObject::invokeMethod(
              &button,
              [&] {
                const QPoint at = button.rect().center();
                for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                  QCoreApplication::postEvent(
                      &button, new QMouseEvent(type, at, button.mapToGlobal(at), Qt::LeftButton,
                                               Qt::LeftButton, Qt::NoModifier));
                }
                if (esc) {
                  QCoreApplication::postEvent(
                      &button, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                }
              },
              Qt::BlockingQueuedConnection);
          // Runs on the window thread after the events posted before it.
          QMetaObject::invokeMethod(
              &button, [&] { answered = true; }, Qt::BlockingQueuedConnection);
          for (int i = 0; i < 500 && esc && !stopAsked; ++i) QThread::msleep(10);
          for (int i = 0; i < 500 && progressCalls == 0; ++i) QThread::msleep(10);
        },
        [&] { stopAsked = true; }, [] { return 0.25; },
        [&](int percent) {
          shown.push_back(percent);
          ++progressCalls;
        },
        std::chrono::milliseconds(0));
    EXPECT_TRUE(answered);
    EXPECT_EQ(stopAsked, esc);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 25);
    EXPECT_EQ(shown.back(), -1);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0);
  }
}

}  // namespace
}  // namespace table
