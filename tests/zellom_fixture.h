#pragma once

// A Zellom window on a temporary program folder, with scripted UI services.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/ini_file.h"
#include "grid/record_dialog.h"
#include "platform/scripted_ui_services.h"
#include "record_dialog_watch.h"
#include "test_support.h"
#include "zellom/main_window.h"

namespace zellom {

class ZellomWindowTest : public ::testing::Test {
 protected:
  ZellomWindowTest() {
    paths_.programFolder = folder_.path() + "/";
    paths_.settingsFile = folder_.File("zellom.ini");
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

  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.File(name);
    table::testing::WriteBytes(path, bytes);
    return path;
  }

  // The item of `menu` or of one of its submenus that runs `command`.
  static QAction* MenuAction(QMenu* menu, int command) {
    for (QAction* a : menu->actions()) {
      if (a->menu() != nullptr) {
        if (QAction* inner = MenuAction(a->menu(), command)) return inner;
      } else if (a->data().isValid() && a->data().toInt() == command) {
        return a;
      }
    }
    return nullptr;
  }

  // Runs `act` on the Edit Record dialog once it is open, from inside its modal loop; `act` must
  // close it. `opened` (when given) hears whether it opened within two seconds.
  static void WhenRecordDialogOpens(std::function<void(table::RecordDialog&)> act,
                                    bool* opened = nullptr) {
    table::testing::WhenRecordDialogOpens(std::move(act), opened);
  }

  table::IniFile SavedSettings() {
    return table::IniFile(table::testing::ReadBytes(paths_.settingsFile));
  }

  table::testing::TempFolder folder_;
  ProgramPaths paths_;
  table::ScriptedUiServices ui_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace zellom
