#pragma once

// A Plankwright window on a temporary program folder, with scripted UI services.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

#include "core/ini_file.h"
#include "plankwright/main_window.h"
#include "platform/scripted_ui_services.h"
#include "test_support.h"

namespace plankwright {

// Chooses the menu item of `command` the way a user does.
inline void Choose(MainWindow& w, int command) {
  QAction* action = w.Action(command);
  ASSERT_NE(action, nullptr) << command;
  ASSERT_TRUE(action->isEnabled()) << command;
  action->trigger();
  QApplication::processEvents();
}

class PlankwrightWindowTest : public ::testing::Test {
 protected:
  PlankwrightWindowTest() {
    paths_.programFolder = folder_.path() + "/";
    paths_.settingsFile = folder_.File("plankwright.ini");
    paths_.dataFolder = WORDLIST_DIR;
  }

  // Settings lines for the "All" section, then a window on them.
  MainWindow& Start(const std::string& settings = "") {
    if (!settings.empty()) table::testing::WriteBytes(paths_.settingsFile, "[All]\n" + settings);
    window_ = std::make_unique<MainWindow>(ui_, paths_);
    window_->show();
    // Shortcuts reach only the active window.
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QApplication::processEvents();
    return *window_;
  }

  // A window whose most recent file is `name` holding `bytes`.
  MainWindow& StartOn(const std::string& name, const std::string& bytes,
                      const std::string& more = "") {
    return Start("RF0=" + File(name, bytes) + "\n" + more);
  }

  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.File(name);
    table::testing::WriteBytes(path, bytes);
    return path;
  }

  static void Key(MainWindow& w, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // A context menu shown before may have taken the activation: shortcuts need it back.
    w.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(w.Grid(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }

  table::IniFile SavedSettings() {
    return table::IniFile(table::testing::ReadBytes(paths_.settingsFile));
  }

  table::testing::TempFolder folder_;
  ProgramPaths paths_;
  table::ScriptedUiServices ui_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace plankwright
