#include "sliced_work.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <atomic>
#include <system_error>
#include <thread>

#include "window_texts.h"

namespace table {
namespace {

// Swallows the user's input for the whole program and notes an ESC.
class InputHold : public QObject {
 public:
  bool stop = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Taken as a plain key, so that no shortcut of a window runs for it.
        event->accept();
        [[fallthrough]];
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) stop = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Drop:
        return true;
      case QEvent::Close:
        // The windows stay until the work has ended: it reads what they own.
        event->ignore();
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

WorkOutcome RunSliced(const std::function<WorkSlice()>& slice,
                      const std::function<void(int percent)>& progress,
                      std::chrono::milliseconds showAfter) {
  QElapsedTimer clock;
  clock.start();
  InputHold hold;
  qApp->installEventFilter(&hold);
  bool shown = false;
  WorkOutcome outcome = WorkOutcome::Done;
  while (true) {
    const WorkSlice done = slice();
    if (done.done) break;
    if (clock.elapsed() >= showAfter.count()) {
      shown = true;
      progress(static_cast<int>(std::clamp(done.fraction, 0.0, 1.0) * 100));
    }
    QApplication::processEvents(QEventLoop::AllEvents);
    if (hold.stop) {
      outcome = WorkOutcome::Stopped;
      break;
    }
  }
  qApp->removeEventFilter(&hold);
  if (shown) progress(-1);
  return outcome;
}

void RunInBackground(const std::function<void()>& work, const std::function<void()>& stop,
                     const std::function<double()>& fraction,
                     const std::function<void(int percent)>& progress,
                     std::chrono::milliseconds showAfter) {
  QElapsedTimer clock;
  clock.start();
  InputHold hold;
  qApp->installEventFilter(&hold);
  std::atomic<bool> finished{false};
  QEventLoop loop;
  std::thread worker;
  try {
    worker = std::thread([&] {
      work();
      finished = true;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    qApp->removeEventFilter(&hold);
    work();
    return;
  }
  // Checks the finish too, in case the quit came before the loop ran.
  QTimer tick;
  bool shown = false;
  bool stopAsked = false;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (finished) {
      loop.quit();
      return;
    }
    if (hold.stop && !stopAsked) {
      stopAsked = true;
      stop();
    }
    if (clock.elapsed() >= showAfter.count()) {
      shown = true;
      progress(static_cast<int>(std::clamp(fraction(), 0.0, 1.0) * 100));
    }
  });
  tick.start(30);
  if (!finished) loop.exec();
  tick.stop();
  worker.join();
  qApp->removeEventFilter(&hold);
  if (shown) progress(-1);
}

QString SearchProgressText(int percent) {
  return QString::fromUtf8(window_texts::kSearching) + QString::number(percent) +
         QString::fromUtf8(window_texts::kEscStops);
}

}  // namespace table
