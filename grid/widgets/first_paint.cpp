#include "grid/widgets/first_paint.h"

#include <QEvent>
#include <QTimer>

namespace table {
namespace {

// Lives on the widget until the work has run: the first paint, or the latest time, posts it.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget& widget, std::function<void()> then)
      : QObject(&widget), then_(std::move(then)) {
    widget.installEventFilter(this);
  }

  void RunSoon() {
    if (posted_) return;
    posted_ = true;
    QTimer::singleShot(0, this, [this] {
      const std::function<void()> then = std::move(then_);
      deleteLater();
      then();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) RunSoon();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> then_;
  bool posted_ = false;
};

}  // namespace

void AfterFirstPaint(QWidget& widget, std::function<void()> then, int latestMs) {
  auto* watch = new FirstPaintWatch(widget, std::move(then));
  // Bound to the watch: the timer goes with it.
  QTimer::singleShot(latestMs, watch, [watch] { watch->RunSoon(); });
}

}  // namespace table
