/*
 * Finds a local file in a drag and hands it to a callback after the drop.
 */
#include "file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace table {

QString DroppedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  }
  return {};
}

bool TakeFileDrag(QDropEvent* event, QObject* context,
                  const std::function<void(const QString&)>& open) {
  const QString file = DroppedFile(event->mimeData());
  if (file.isEmpty()) return false;
  // Copy is forced because a move could let the source remove the file.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // `file` is captured by value, and `open` is not run if `context` is destroyed first.
  if (event->type() == QEvent::Drop) QTimer::singleShot(0, context, [open, file] { open(file); });
  return true;
}

}  // namespace table
