#pragma once

// A Zellom window on a temporary program folder, with scripted UI services.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "core/ini_file.h"
#include "grid/widgets/record_dialog.h"
#include "platform/scripted_ui_services.h"
#include "record_dialog_watch.h"
#include "test_support.h"
#include "window_fixture.h"
#include "zellom/window/main_window.h"

namespace zellom {

class ZellomWindowTest : public table::testing::WindowFixture<MainWindow> {
 protected:
  ZellomWindowTest() : WindowFixture("zellom.ini") {}

  // The window on t.csv holding `bytes`, at 800 x 600, with the grid focused.
  MainWindow& StartOn(const std::string& bytes) {
    MainWindow& w = Start("FileName=" + File("t.csv", bytes) + "\n");
    w.resize(800, 600);
    QApplication::processEvents();
    w.Grid()->setFocus();
    return w;
  }
  static void Click(MainWindow& w, int row, int col) {
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w.Grid()->CellRect(row, col).center());
  }
  // A key to whatever has the focus.
  static void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), m);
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
  static QPointer<QTimer> WhenRecordDialogOpens(std::function<void(table::RecordDialog&)> act,
                                                bool* opened = nullptr) {
    return table::testing::WhenRecordDialogOpens(std::move(act), opened);
  }
};

}  // namespace zellom
