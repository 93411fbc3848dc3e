#pragma once

// Acting on the Edit Record dialog once a window has opened it modally.

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "grid/widgets/record_dialog.h"

namespace table::testing {

// Runs `act` on the record dialog as soon as it is the active modal widget (checked every
// 10 ms for two seconds of clock time, however slowly the timer comes round); `opened` says
// whether it came. The watch is gone once the returned pointer is null: a test that expects
// no dialog waits for that, so that the watch never outlives what `opened` points to.
inline QPointer<QTimer> WhenRecordDialogOpens(std::function<void(RecordDialog&)> act,
                                              bool* opened = nullptr) {
  if (opened != nullptr) *opened = false;
  auto* poll = new QTimer;
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  QObject::connect(poll, &QTimer::timeout, [poll, since, act, opened] {
    auto* dialog = qobject_cast<RecordDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr && since->elapsed() < 2000) return;
    poll->stop();
    poll->deleteLater();
    if (dialog == nullptr) return;
    if (opened != nullptr) *opened = true;
    act(*dialog);
  });
  poll->start(10);
  return poll;
}

}  // namespace table::testing
