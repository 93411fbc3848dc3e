#pragma once

// A program's window on a temporary program folder, with scripted UI services: the part of
// the window tests' fixtures that is the same for both programs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/ini_file.h"
#include "core/program_folder.h"
#include "platform/scripted_ui_services.h"
#include "test_support.h"

namespace table::testing {

template <typename Window>
class WindowFixture : public ::testing::Test {
 protected:
  explicit WindowFixture(const char* settingsName) {
    paths_.programFolder = folder_.path() + "/";
    paths_.settingsFile = folder_.File(settingsName);
    paths_.dataFolder = WORDLIST_DIR;
  }

  // Settings lines for the "All" section, then a window on them.
  Window& Start(const std::string& settings = "") {
    if (!settings.empty()) WriteBytes(paths_.settingsFile, "[All]\n" + settings);
    window_ = std::make_unique<Window>(ui_, paths_);
    window_->show();
    // Shortcuts reach only the active window.
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // Twice: what the window does once it is painted is posted by its first paint.
    QApplication::processEvents();
    QApplication::processEvents();
    return *window_;
  }

  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.File(name);
    WriteBytes(path, bytes);
    return path;
  }

  IniFile SavedSettings() { return IniFile(ReadBytes(paths_.settingsFile)); }

  // The recovery journals in the program folder.
  std::vector<std::string> JournalFiles() const {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(paths_.programFolder + "recovery", error)) {
      if (entry.path().extension() == ".journal") found.push_back(entry.path().string());
    }
    return found;
  }

  TempFolder folder_;
  ProgramPaths paths_;
  ScriptedUiServices ui_;
  std::unique_ptr<Window> window_;
};

}  // namespace table::testing
