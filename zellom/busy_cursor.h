#pragma once

// The busy cursor over the whole program while one piece of work runs on the GUI thread:
// a command that may move the handles of millions of cells shows it for as long as it lasts.

#include <QApplication>
#include <QCursor>

namespace zellom {

class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace zellom
