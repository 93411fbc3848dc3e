#pragma once

// The wait cursor for as long as the object lives: for commands that may run long on big
// blocks.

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
