#pragma once

// Acting on the Edit Record dialog once a window has opened it modally.

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "grid/record_dialog.h"

namespace table::testing {

// Runs `act` on the record dialog as soon as it is the active modal widget (checked every
// 10 ms for two seconds); `opened` says whether it came.
inline void WhenRecordDialogOpens(std::function<void(RecordDialog&)> act, bool* opened = nullptr) {
  if (opened != nullptr) *opened = false;
  auto* poll = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, act, opened] {
    auto* dialog = qobject_cast<RecordDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr && ++*tries < 200) return;
    poll->stop();
    poll->deleteLater();
    if (dialog == nullptr) return;
    if (opened != nullptr) *opened = true;
    act(*dialog);
  });
  poll->start(10);
}

}  // namespace table::testing
