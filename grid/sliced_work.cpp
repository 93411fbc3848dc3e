#include "sliced_work.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>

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

QString SearchProgressText(int percent) {
  return QString::fromUtf8(window_texts::kSearching) + QString::number(percent) +
         QString::fromUtf8(window_texts::kEscStops);
}

}  // namespace table
