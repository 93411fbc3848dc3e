#pragma once

// The busy cursor over the whole program while one piece of work runs on the GUI thread:
// a command that may move the handles of millions of cells shows it for as long as it lasts.
// A long command, whose work runs off the GUI thread while the window goes on, shows the
// arrow with the busy sign instead.

#include <QApplication>
#include <QCursor>

namespace zellom {

class BusyCursor {
 public:
  explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor) {
    QApplication::setOverrideCursor(QCursor(shape));
  }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace zellom
