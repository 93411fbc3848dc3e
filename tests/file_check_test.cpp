// The window's file check on its own: a tick runs the check unless something holds it or a
// modal dialog is open; a tick that waited runs once, from the event loop, when they are gone.

#include "grid/widgets/file_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace table {
namespace {

TEST(FileCheck, AHeldTickRunsOnceWhenTheLastHoldEnds) {
  int checks = 0;
  FileCheck check([&] { ++checks; });
  check.Start();
  check.Tick();
  EXPECT_EQ(checks, 1);
  {
    const FileCheck::Hold outer = check.Held();
    {
      const FileCheck::Hold inner = check.Held();
      EXPECT_FALSE(check.IsRunning());
      check.Tick();
      check.Tick();
    }
    QApplication::processEvents();
    EXPECT_EQ(checks, 1);
  }
  // Not inside the holder's own call: from the event loop.
  EXPECT_EQ(checks, 1);
  QApplication::processEvents();
  EXPECT_EQ(checks, 2);
  EXPECT_TRUE(check.IsRunning());
  QApplication::processEvents();
  EXPECT_EQ(checks, 2);
}

TEST(FileCheck, AStoppedCheckDropsTheTickThatWaited) {
  int checks = 0;
  FileCheck check([&] { ++checks; });
  check.Start();
  {
    const FileCheck::Hold held = check.Held();
    check.Tick();
    check.Stop();
  }
  QApplication::processEvents();
  EXPECT_EQ(checks, 0);
}

TEST(FileCheck, ATickWaitsForAModalDialog) {
  int checks = 0;
  FileCheck check([&] { ++checks; });
  check.Start();
  QDialog dialog;
  int checksWhileOpen = -1;
  QTimer::singleShot(0, &dialog, [&] {
    check.Tick();
    QTest::qWait(50);
    checksWhileOpen = checks;
    dialog.reject();
  });
  dialog.exec();
  EXPECT_EQ(checksWhileOpen, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return checks == 1; }, 2000));
}

}  // namespace
}  // namespace table
