#pragma once

// A slowed reader for window tests: the next load, small as it is, runs as a long one does and
// is held at its first report until the ESC it posts to a window has stopped it.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <memory>

#include "core/work_watch.h"
#include "grid/widgets/window_document_host.h"

namespace table::testing {

class EscStopsNextLoad {
 public:
  explicit EscStopsNextLoad(QWidget& window) : state_(std::make_shared<State>()) {
    WindowDocumentHost::SetBackgroundBytesForTesting(0);
    std::shared_ptr<State> state = state_;
    SetWorkStepHookForTesting([state, &window](const WorkWatch& watch) {
      if (state->posted.exchange(true)) return;
      // Made on the window thread, as Qt's input devices belong there.
      QMetaObject::invokeMethod(&window, [&window] {
        QCoreApplication::postEvent(
            &window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      });
      for (int i = 0; i < 1000 && !watch.Stopped(); ++i) QThread::msleep(10);
      state->stopped = watch.Stopped();
    });
  }
  ~EscStopsNextLoad() {
    SetWorkStepHookForTesting(nullptr);
    WindowDocumentHost::SetBackgroundBytesForTesting(WindowDocumentHost::kBackgroundBytes);
  }
  EscStopsNextLoad(const EscStopsNextLoad&) = delete;
  EscStopsNextLoad& operator=(const EscStopsNextLoad&) = delete;

  // A load reached its first report and ESC stopped it there.
  bool Stopped() const { return state_->stopped; }

 private:
  struct State {
    std::atomic<bool> posted{false};
    std::atomic<bool> stopped{false};
  };
  std::shared_ptr<State> state_;
};

}  // namespace table::testing
