#include "grid/widgets/file_check.h"

#include <QApplication>

namespace table {

namespace {

// How soon a tick that waited for a modal dialog looks again.
constexpr int kModalRetryMs = 100;

}  // namespace

FileCheck::FileCheck(std::function<void()> check, QObject* parent)
    : QObject(parent), check_(std::move(check)) {
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &FileCheck::Tick);
}

void FileCheck::Start() { timer_.start(); }

void FileCheck::Stop() {
  timer_.stop();
  due_ = false;
}

void FileCheck::Tick() {
  if (holds_ > 0) {
    due_ = true;
    return;
  }
  // A dialog the window did not open through its services (Edit Record, a box of Qt's own)
  // is seen as the modal widget; it ends without telling us, so the tick looks again soon.
  if (QApplication::activeModalWidget() != nullptr) {
    due_ = true;
    QTimer::singleShot(kModalRetryMs, this, [this] {
      if (due_ && timer_.isActive()) Tick();
    });
    return;
  }
  due_ = false;
  check_();
}

void FileCheck::DropHold() {
  if (--holds_ > 0 || !due_) return;
  QTimer::singleShot(0, this, [this] {
    if (due_ && timer_.isActive()) Tick();
  });
}

}  // namespace table
