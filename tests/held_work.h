#pragma once

// Holds the next background work at its first step until its progress bar shows, as work that
// runs long would be, and lets the test look at the window then, on the window thread.

#include <QProgressBar>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "core/work_watch.h"
#include "grid/widgets/window_document_host.h"

namespace table::testing {

class HoldUntilTheBarShows {
 public:
  // `look` hears the bar's text while the work waits.
  HoldUntilTheBarShows(QWidget& window, std::function<void(const QProgressBar&)> look)
      : state_(std::make_shared<State>()) {
    std::shared_ptr<State> state = state_;
    SetWorkStepHookForTesting([state, &window, look](const WorkWatch&) {
      if (state->held.exchange(true)) return;
      for (int i = 0; i < 500 && !state->seen; ++i) {
        QMetaObject::invokeMethod(
            &window,
            [&] {
              const auto* bar =
                  window.findChild<QProgressBar*>(WindowDocumentHost::kProgressBarName);
              if (bar == nullptr || !bar->isVisible()) return;
              look(*bar);
              state->seen = true;
            },
            Qt::BlockingQueuedConnection);
        QThread::msleep(10);
      }
    });
  }
  ~HoldUntilTheBarShows() { SetWorkStepHookForTesting(nullptr); }
  HoldUntilTheBarShows(const HoldUntilTheBarShows&) = delete;
  HoldUntilTheBarShows& operator=(const HoldUntilTheBarShows&) = delete;

 private:
  struct State {
    std::atomic<bool> held{false};
    std::atomic<bool> seen{false};
  };
  std::shared_ptr<State> state_;
};

}  // namespace table::testing
