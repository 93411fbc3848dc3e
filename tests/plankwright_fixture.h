#pragma once

// A Plankwright window on a temporary program folder, with scripted UI services.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

#include "core/ini_file.h"
#include "plankwright/window/main_window.h"
#include "platform/scripted_ui_services.h"
#include "test_support.h"
#include "window_fixture.h"

namespace plankwright {

// Chooses the menu item of `command` the way a user does.
inline void Choose(MainWindow& w, int command) {
  QAction* action = w.Action(command);
  ASSERT_NE(action, nullptr) << command;
  ASSERT_TRUE(action->isEnabled()) << command;
  action->trigger();
  QApplication::processEvents();
}

class PlankwrightWindowTest : public table::testing::WindowFixture<MainWindow> {
 protected:
  PlankwrightWindowTest() : WindowFixture("plankwright.ini") {}

  // A window whose most recent file is `name` holding `bytes`.
  MainWindow& StartOn(const std::string& name, const std::string& bytes,
                      const std::string& more = "") {
    return Start("RF0=" + File(name, bytes) + "\n" + more);
  }

  static void Key(MainWindow& w, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // A context menu shown before may have taken the activation: shortcuts need it back.
    w.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.Grid(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
};

}  // namespace plankwright
