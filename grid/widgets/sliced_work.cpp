#include "grid/widgets/sliced_work.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "grid/rules/window_texts.h"

namespace table {
namespace {

// Swallows the user's input for the whole program and notes an ESC.
class InputHold : public QObject {
 public:
  bool stop = false;
  // Show the progress now, whatever the time.
  bool showNow = false;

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

bool IsKeyEvent(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// Whether `w` lies in what may be used while a command works: the scroll bars, the toolbar and
// the menus.
bool UsableWhileWorking(const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const QScrollBar*>(w) != nullptr ||
        qobject_cast<const QToolBar*>(w) != nullptr || qobject_cast<const QMenu*>(w) != nullptr ||
        qobject_cast<const QMenuBar*>(w) != nullptr)
      return true;
  }
  return false;
}

// While a command works: keys are kept for later, the wheel scrolls the grid, the scroll bars,
// the toolbar and the menus work, other clicks are refused.
class CommandInputHold : public InputHold {
 public:
  CommandInputHold(std::vector<HeldKey>& keys, std::function<void()> refused)
      : keys_(keys), refused_(std::move(refused)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // A box that came up meanwhile (the journal's trouble) takes the keys and clicks.
    if (QApplication::activeModalWidget() != nullptr && type != QEvent::Close) return false;
    if (IsKeyEvent(type)) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        if (type == QEvent::KeyPress) stop = true;
        return true;
      }
      keys_.push_back(
          {type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count()});
      return true;
    }
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::ContextMenu:
        // The window passes the click on to the widget under it, which decides.
        if (widget == nullptr) return false;
        if (UsableWhileWorking(widget)) return false;
        if (type != QEvent::ContextMenu) {
          showNow = true;
          refused_();
        }
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
        return widget != nullptr && !UsableWhileWorking(widget);
      case QEvent::Wheel:
        if (widget == nullptr || UsableWhileWorking(widget)) return false;
        for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
          if (qobject_cast<const QAbstractScrollArea*>(w) != nullptr) return false;
        }
        return true;
      case QEvent::InputMethod:
      case QEvent::Shortcut:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      case QEvent::Close:
        event->ignore();
        return true;
      default:
        return false;
    }
  }

 private:
  std::vector<HeldKey>& keys_;
  std::function<void()> refused_;
};

// Runs `work` on a thread of its own while this thread runs the windows' events under `hold`;
// ESC calls `stop`. Rethrows here what the work threw.
void RunWorker(InputHold& hold, const std::function<void()>& work,
               const std::function<void()>& stop, const std::function<double()>& fraction,
               const std::function<void(int percent)>& progress,
               std::chrono::milliseconds showAfter) {
  QElapsedTimer clock;
  clock.start();
  qApp->installEventFilter(&hold);
  std::atomic<bool> finished{false};
  std::exception_ptr thrown;
  QEventLoop loop;
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        work();
      } catch (...) {
        thrown = std::current_exception();
      }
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
    if (hold.showNow || clock.elapsed() >= showAfter.count()) {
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
  if (thrown) std::rethrow_exception(thrown);
}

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
  InputHold hold;
  RunWorker(hold, work, stop, fraction, progress, showAfter);
}

void ChangeOnWindowThread(const std::function<void()>& change) {
  if (QThread::currentThread() == qApp->thread()) {
    change();
  } else {
    QMetaObject::invokeMethod(qApp, change, Qt::BlockingQueuedConnection);
  }
}

bool RunCommandWork(const WatchedWork& work, const std::function<void(int percent)>& progress,
                    const std::function<void()>& refused, std::vector<HeldKey>& keys,
                    std::chrono::milliseconds showAfter) {
  WorkWatch watch;
  // The work waits while its change runs between two events of the window's.
  watch.SetOwnerThread(ChangeOnWindowThread);
  CommandInputHold hold(keys, refused);
  RunWorker(
      hold, [&] { work(watch); }, [&] { watch.Stop(); }, [&] { return watch.Fraction(); }, progress,
      showAfter);
  if (hold.stop) keys.clear();
  return !watch.Stopped();
}

void PostHeldKeys(std::vector<HeldKey>& keys, QObject* fallback) {
  if (keys.empty()) return;
  // From the event loop, once the command has ended; each key goes where the focus is when it
  // comes, so that it sees what the keys before it did.
  QMetaObject::invokeMethod(
      fallback,
      [held = std::move(keys), fallback] {
        for (const HeldKey& k : held) {
          QObject* to = QApplication::focusWidget();
          if (to == nullptr) to = fallback;
          QKeyEvent event(k.type, k.key, k.modifiers, k.text, k.autoRepeat,
                          static_cast<quint16>(k.count));
          QApplication::sendEvent(to, &event);
        }
      },
      Qt::QueuedConnection);
  keys.clear();
}

QString SearchProgressText(int percent) {
  return QString::fromUtf8(window_texts::kSearching) + QString::number(percent) +
         QString::fromUtf8(window_texts::kEscStops);
}

}  // namespace table
