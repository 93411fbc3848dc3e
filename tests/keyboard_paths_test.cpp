// Every command of both programs can be reached from the keyboard: each has keys or a menu
// mnemonic, shown in its menu item and tooltip, no two shortcuts clash, the menu buttons and
// the menu bar open from the keyboard and the grid's context menus come up at the current cell.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <set>

#include "grid/widgets/menu_items.h"
#include "plankwright/rules/commands.h"
#include "plankwright/window/main_window.h"
#include "window_fixture.h"
#include "zellom/commands/commands.h"
#include "zellom/window/main_window.h"

namespace table {
namespace {

// The letter `text` marks with "&" for its mnemonic, or 0 for none.
QChar Mnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toUpper();
    ++i;
  }
  return QChar();
}

// `menu` and every submenu in it.
void AddMenus(QMenu* menu, std::vector<QMenu*>& menus) {
  if (menu == nullptr) return;
  menus.push_back(menu);
  for (QAction* a : menu->actions()) AddMenus(a->menu(), menus);
}

// The keys no shortcut of a window may take: what a text box does with them (but undo and redo,
// which the windows take as their own), and what the desktop keeps for itself.
std::set<QString> KeysKeptForOthers() {
  std::set<QString> kept;
  for (QKeySequence::StandardKey k :
       {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll,
        QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord, QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine, QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord, QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine}) {
    for (const QKeySequence& key : QKeySequence::keyBindings(k))
      kept.insert(key.toString(QKeySequence::PortableText));
  }
  for (const char* key :
       {"Alt+F4",     "Alt+Tab",     "Alt+Space", "Shift+F10", "Menu",      "Ctrl+Shift+U",
        "Tab",        "Shift+Tab",   "Up",        "Down",      "Left",      "Right",
        "PgUp",       "PgDown",      "Home",      "End",       "Ctrl+Home", "Ctrl+End",
        "Ctrl+Space", "Shift+Space", "Ctrl+Ins",  "Shift+Ins", "Shift+Del"})
    kept.insert(QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::PortableText));
  return kept;
}

struct ZellomProgram {
  using Window = zellom::MainWindow;
  static constexpr const char* kSettingsName = "zellom.ini";
  // The filter command, which the filter box runs as the user types.
  static bool ReachedOtherwise(int command) { return command == zellom::kCmdFilterRows; }
  static std::vector<QMenu*> Menus(Window& w) {
    std::vector<QMenu*> menus;
    for (const char* name : {"settingsButton", "helpButton"})
      AddMenus(w.findChild<QToolButton*>(QString::fromLatin1(name))->menu(), menus);
    for (QMenu* m : {w.CellMenu(), w.HeaderMenu(), w.EditorMenu()}) AddMenus(m, menus);
    return menus;
  }
};

struct PlankwrightProgram {
  using Window = plankwright::MainWindow;
  static constexpr const char* kSettingsName = "plankwright.ini";
  // The recent files, whose items the Recent menu makes from their names, and the filter the
  // filter box asks for.
  static bool ReachedOtherwise(int command) {
    return (command >= plankwright::kCmdRecentFirst && command <= plankwright::kCmdRecentLast) ||
           command == plankwright::kCmdFilterRows;
  }
  static std::vector<QMenu*> Menus(Window& w) {
    std::vector<QMenu*> menus;
    for (QAction* a : w.MenuBar()->actions()) AddMenus(a->menu(), menus);
    for (QMenu* m : {w.RowMenu(), w.HeaderMenu(), w.EditorMenu()}) AddMenus(m, menus);
    return menus;
  }
};

template <typename Program>
class KeyboardPathsTest : public testing::WindowFixture<typename Program::Window> {
 protected:
  using Window = typename Program::Window;
  KeyboardPathsTest() : testing::WindowFixture<Window>(Program::kSettingsName) {}
};

using Programs = ::testing::Types<ZellomProgram, PlankwrightProgram>;
TYPED_TEST_SUITE(KeyboardPathsTest, Programs);

TYPED_TEST(KeyboardPathsTest, EveryCommandHasKeysOrAMnemonic) {
  for (const auto& row : TypeParam::Window::Commands()) {
    SCOPED_TRACE(row.command);
    if (TypeParam::ReachedOtherwise(row.command)) continue;
    const bool mnemonic =
        (row.look.at.text != nullptr && !Mnemonic(QString::fromUtf8(row.look.at.text)).isNull()) ||
        (row.look.alsoAt.text != nullptr &&
         !Mnemonic(QString::fromUtf8(row.look.alsoAt.text)).isNull());
    EXPECT_TRUE(KeysShown(row.look) != nullptr || mnemonic);
    for (const char* keys : {row.look.keys, row.look.shownKeys}) {
      if (keys == nullptr) continue;
      for (const QString& key : QString::fromUtf8(keys).split(QLatin1Char(';')))
        EXPECT_EQ(QKeySequence(key, QKeySequence::PortableText).count(), 1) << key.toStdString();
    }
  }
}

// The window's shortcuts, the command table's and its own (F10), each once, and none on a key
// a text box, the grid or the desktop uses.
TYPED_TEST(KeyboardPathsTest, NoTwoShortcutsShareAKey) {
  auto& w = this->Start();
  const std::set<QString> kept = KeysKeptForOthers();
  std::map<QString, int> uses;
  for (const QShortcut* s : w.template findChildren<QShortcut*>()) {
    const QString key = s->key().toString(QKeySequence::PortableText);
    ++uses[key];
    EXPECT_EQ(kept.count(key), 0u) << key.toStdString();
  }
  EXPECT_GT(uses.size(), 15u);
  for (const auto& [key, count] : uses) EXPECT_EQ(count, 1) << key.toStdString();
}

// Each menu item shows its keys; within one menu no two items share a mnemonic, so that one
// letter chooses one item.
TYPED_TEST(KeyboardPathsTest, MenusShowKeysAndOneItemPerMnemonic) {
  auto& w = this->Start();
  std::vector<QMenu*> menus = TypeParam::Menus(w);
  ASSERT_GT(menus.size(), 5u);
  for (QMenu* menu : menus) {
    SCOPED_TRACE(menu->title().toStdString());
    std::set<QChar> letters;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      const QChar letter = Mnemonic(a->text());
      if (!letter.isNull()) {
        EXPECT_TRUE(letters.insert(letter).second) << a->text().toStdString();
      }
      if (!a->data().isValid()) continue;
      const auto* row = FindCommandEntry(TypeParam::Window::Commands(), a->data().toInt());
      ASSERT_NE(row, nullptr);
      if (KeysShown(row->look) != nullptr) {
        EXPECT_TRUE(a->text().contains(QLatin1Char('\t'))) << a->text().toStdString();
      }
    }
  }
}

// Returns the popup that `press` opened, closing it again; nullptr when none opened.
QWidget* PopupOpenedBy(const std::function<void()>& press) {
  QPointer<QWidget> opened;
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&opened] {
    if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && !opened) {
      opened = popup;
      popup->close();
    }
  });
  closer.start();
  press();
  // Generous: a loaded machine may take a while to show a menu.
  for (int i = 0; i < 400 && !opened; ++i) QTest::qWait(5);
  return opened;
}

class ZellomKeysTest : public testing::WindowFixture<zellom::MainWindow> {
 protected:
  ZellomKeysTest() : WindowFixture("zellom.ini") {}
  QToolButton* Button(zellom::MainWindow& w, const char* name) {
    return w.findChild<QToolButton*>(QString::fromLatin1(name));
  }
};

TEST_F(ZellomKeysTest, MenuButtonsOpenFromTheKeyboard) {
  zellom::MainWindow& w = Start();
  // Wide enough for the toolbar to show every button.
  w.resize(1200, 500);
  QApplication::processEvents();
  QToolButton* settings = Button(w, "settingsButton");
  QToolButton* help = Button(w, "helpButton");
  // Alt alone goes to the first menu button (before any popup, which takes the activation).
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_Alt);
  EXPECT_TRUE(settings->hasFocus());
  // Right and Left go between the menu buttons; Esc back to the grid, cancelling nothing.
  QTest::keyClick(settings, Qt::Key_Right);
  EXPECT_TRUE(help->hasFocus());
  QTest::keyClick(help, Qt::Key_Left);
  EXPECT_TRUE(settings->hasFocus());
  QTest::keyClick(settings, Qt::Key_Escape);
  EXPECT_TRUE(w.Grid()->hasFocus());
  // Alt with another key between is no lone Alt.
  QTest::keyPress(w.Grid(), Qt::Key_Alt);
  QTest::keyClick(w.Grid(), Qt::Key_X, Qt::AltModifier);
  QTest::keyRelease(w.Grid(), Qt::Key_Alt);
  EXPECT_TRUE(w.Grid()->hasFocus());

  // F10 from the grid opens the first menu.
  EXPECT_EQ(PopupOpenedBy([&] { QTest::keyClick(w.Grid(), Qt::Key_F10); }), settings->menu());
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Down, Qt::NoModifier},
              {Qt::Key_Down, Qt::AltModifier},
              {Qt::Key_F4, Qt::NoModifier},
              {Qt::Key_Menu, Qt::NoModifier}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(PopupOpenedBy([&] { QTest::keyClick(help, k.key, k.modifiers); }), help->menu());
  }
  EXPECT_EQ(w.DispatchCount(), 0);  // the menus, not the buttons' commands

  // In the open Settings menu Right goes on to the Help menu, as in a menu bar.
  QPointer<QWidget> next;
  QTimer walker;
  walker.setInterval(5);
  QObject::connect(&walker, &QTimer::timeout, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == settings->menu()) {
      QTest::keyClick(popup, Qt::Key_Right);
    } else if (popup != nullptr && !next) {
      next = popup;
      popup->close();
    }
  });
  walker.start();
  // The popups before took the activation, which the window's F10 needs.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(w.Grid(), Qt::Key_F10);
  for (int i = 0; i < 400 && !next; ++i) QTest::qWait(5);
  EXPECT_EQ(next, help->menu());
}

// On a window too narrow for the toolbar's menu buttons, F10 and Alt open the first menu below
// the toolbar's end, where its folded buttons are.
TEST_F(ZellomKeysTest, FoldedMenuButtonsOpenTheirMenusBelowTheToolbar) {
  zellom::MainWindow& w = Start();
  w.resize(600, 400);
  QApplication::processEvents();
  QToolButton* settings = Button(w, "settingsButton");
  ASSERT_FALSE(settings->isVisible());
  const QRect bar(w.Toolbar()->mapToGlobal(QPoint(0, 0)), w.Toolbar()->size());
  for (Qt::Key key : {Qt::Key_Alt, Qt::Key_F10}) {
    SCOPED_TRACE(key);
    // The window takes the activation back from the menu closed before it asynchronously; a key
    // sent before that is lost.
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QTest::qWait(50);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Grid()->setFocus();
    // A window shortcut needs the window active and its focus inside it when the key comes.
    QTRY_VERIFY(QApplication::activeWindow() == &w && w.Grid()->hasFocus());
    QRect shown;
    QWidget* opened = PopupOpenedBy([&] {
      QTimer::singleShot(1, [&shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) shown = popup->geometry();
      });
      QTest::keyClick(w.Grid(), key);
    });
    EXPECT_EQ(opened, settings->menu());
    EXPECT_EQ(shown.top(), bar.bottom() + 1);
    EXPECT_GE(shown.left(), bar.left());
  }
}

TEST_F(ZellomKeysTest, TooltipsShowTheKeys) {
  zellom::MainWindow& w = Start();
  EXPECT_EQ(w.Action(zellom::kCmdReload)->toolTip(),
            QStringLiteral("Reload File (Loses Edits) (F5)"));
  EXPECT_EQ(w.Action(zellom::kCmdSearch)->toolTip(),
            QStringLiteral("Open Search & Replace Dialog (Ctrl+F, F3)"));
  EXPECT_EQ(w.Action(zellom::kCmdCancelEdit)->toolTip(),
            QStringLiteral("Cancel Current Edit (Lose Changes) (Esc, Ctrl+K)"));
  for (const auto& row : zellom::MainWindow::Commands()) {
    if (row.look.tooltip == nullptr || KeysShown(row.look) == nullptr) continue;
    SCOPED_TRACE(row.command);
    EXPECT_TRUE(w.Action(row.command)->toolTip().endsWith(QLatin1Char(')')));
  }
}

// The menu key and Shift+F10 bring the cell menu up at the current cell's foot; with Ctrl, the
// header menu at its column's title, on that column.
TEST_F(ZellomKeysTest, ContextMenusOpenAtTheCurrentCell) {
  const std::string path = File("t.csv", "a,b,c\n1,2,3\n4,5,6\n7,8,9\n");
  zellom::MainWindow& w = Start("FileName=" + path + "\n");
  GridView* grid = w.Grid();
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Right);
  ASSERT_EQ(w.State().table.CurrentRow, 1);
  ASSERT_EQ(w.State().table.CurrentCol, 1);
  const QRect cell = grid->CellRect(1, 1);
  const QPoint foot = grid->viewport()->mapToGlobal(QPoint(cell.left() + 4, cell.bottom()));
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
        std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    SCOPED_TRACE(key);
    QTest::keyClick(grid, key, modifiers);
    ASSERT_EQ(w.LastContextMenu(), w.CellMenu());
    EXPECT_TRUE(w.CellMenu()->isVisible());
    EXPECT_EQ(w.CellMenu()->pos(), foot);
    w.CellMenu()->close();
  }
  w.State().selection.HeaderColumn = -1;
  QTest::keyClick(grid, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(w.LastContextMenu(), w.HeaderMenu());
  EXPECT_EQ(w.State().selection.HeaderColumn, 1);
  w.HeaderMenu()->close();
}

// Right to left, column 1 is on the right: Left goes on to column 2.
TEST_F(ZellomKeysTest, ArrowsGoTheWayTheyPointRightToLeft) {
  zellom::MainWindow& w = Start();
  w.Grid()->setLayoutDirection(Qt::RightToLeft);
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_Left);
  EXPECT_EQ(w.State().table.CurrentCol, 1);
  EXPECT_GT(w.Grid()->CellRect(0, 0).left(), w.Grid()->CellRect(0, 1).left());
  QTest::keyClick(w.Grid(), Qt::Key_Right);
  EXPECT_EQ(w.State().table.CurrentCol, 0);
}

class PlankwrightKeysTest : public testing::WindowFixture<plankwright::MainWindow> {
 protected:
  PlankwrightKeysTest() : WindowFixture("plankwright.ini") {}
};

TEST_F(PlankwrightKeysTest, F10OpensTheMenuBarAndTheMenuKeyTheRowMenu) {
  const std::string path = File("t.csv", "a,b,c\n1,2,3\n4,5,6\n7,8,9\n");
  plankwright::MainWindow& w = Start("RF0=" + path + "\nCurrentRow=2\n");
  w.Grid()->setFocus();
  QMenu* file = w.MenuBar()->actions().front()->menu();
  QWidget* opened = PopupOpenedBy([&] { QTest::keyClick(w.Grid(), Qt::Key_F10); });
  EXPECT_EQ(opened, file);
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_Menu);
  ASSERT_EQ(w.LastContextMenu(), w.RowMenu());
  EXPECT_EQ(w.State().table.CurrentRow, 2);
  w.RowMenu()->close();
}

// Ctrl+Shift+F is the filter box's; the font moved to Ctrl+Shift+T, as in Zellom.
TEST_F(PlankwrightKeysTest, CtrlShiftFFiltersAndCtrlShiftTChoosesTheFont) {
  const std::string path = File("t.csv", "a,b\n1,2\n");
  plankwright::MainWindow& w = Start("RF0=" + path + "\n");
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  ASSERT_TRUE(w.FilterBar()->isVisible());
  EXPECT_TRUE(w.FilterBar()->Box()->hasFocus());
  EXPECT_TRUE(ui_.shown.empty());
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].kind, ScriptedUiServices::Shown::Font);
}

// The header menu's column commands are in the Columns menu too, on a column asked for.
TEST_F(PlankwrightKeysTest, TheColumnsMenuAsksForTheColumn) {
  const std::string path = File("t.csv", "a,b,c\n1,2,3\n");
  plankwright::MainWindow& w = Start("RF0=" + path + "\n");
  const auto titles = [&w] {
    std::vector<std::string> t(w.State().table.HeaderTitles.begin() + 1,
                               w.State().table.HeaderTitles.end());
    return t;
  };
  ui_.inputAnswers = {QStringLiteral(" 2")};
  w.Action(plankwright::kCmdMenuDeleteColumn)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(titles(), (std::vector<std::string>{"a", "c"}));
  ui_.inputAnswers = {QStringLiteral("2"), QStringLiteral("Second")};
  w.Action(plankwright::kCmdMenuSetHeaderText)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(titles(), (std::vector<std::string>{"a", "Second"}));
  // A number that names no column is refused with a beep.
  for (const char* answer : {" 3", "0", "x"}) {
    SCOPED_TRACE(answer);
    const int beeps = ui_.beeps;
    ui_.inputAnswers = {QString::fromLatin1(answer)};
    w.Action(plankwright::kCmdMenuInsertColumn)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ui_.beeps, beeps + 1);
    EXPECT_EQ(titles().size(), 2u);
  }
  ui_.inputAnswers = {QStringLiteral("1")};
  w.Action(plankwright::kCmdMenuInsertColumn)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(titles(), (std::vector<std::string>{"New", "a", "Second"}));
}

}  // namespace
}  // namespace table
