#pragma once

// What the GUI benches watch of a window while it works: the first paint of its rows, how
// long its thread went without handling events (the longest a user would find it frozen),
// and the process's resident memory.

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/table.h"

namespace bench {

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM"); 0 where there is none.
inline double StatusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
  }
  return 0;
}

// The peak resident memory starts again from what is resident now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The memory a load may hold: the file, 8 bytes a cell, 4 a row and 64 MB, in MB.
inline double LoadBudgetMegabytes(uint64_t fileBytes, const table::Table& t) {
  const double cells = static_cast<double>(t.RowCount) * t.ColCount;
  return (static_cast<double>(fileBytes) + 8 * cells + 4.0 * t.RowCount) / 1048576.0 + 64;
}

// Notes the first paint of the grid's cells once a table with rows is bound.
class FirstPaint : public QObject {
 public:
  FirstPaint(const table::Table& t, const QElapsedTimer& clock) : t_(t), clock_(clock) {}
  bool painted = false;
  double seconds = 0;  // on the clock, when the first rows were painted

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!painted && event->type() == QEvent::Paint && t_.RowCount > 0) {
      painted = true;
      seconds = clock_.nsecsElapsed() / 1e9;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const table::Table& t_;
  const QElapsedTimer& clock_;
};

// A timer of 5 ms on the window's thread: the longest time between two of its ticks is the
// longest the thread handled no events.
class FrozenWatch {
 public:
  FrozenWatch() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    longest_ = 0;
    gap_.start();
    timer_.start();
  }
  // The longest gap in ms, the time since the last tick included.
  double Stop() {
    Tick();
    timer_.stop();
    return longest_ / 1e6;
  }

 private:
  void Tick() {
    longest_ = std::max(longest_, gap_.nsecsElapsed());
    gap_.restart();
  }

  QTimer timer_;
  QElapsedTimer gap_;
  qint64 longest_ = 0;
};

}  // namespace bench
