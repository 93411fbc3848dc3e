/*
 * Finds the first local path among a drag's URLs and accepts the drag only when there is one; the
 * file is opened on the drop alone.
 */
#include "grid/widgets/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "grid/widgets/file_names.h"

namespace table {

std::string DroppedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    if (std::string file = LocalFileBytes(url); !file.empty()) return file;
  }
  return {};
}

bool TakeFileDrag(QDropEvent* event, QObject* context,
                  const std::function<void(const std::string&)>& open) {
  const std::string file = DroppedFile(event->mimeData());
  if (file.empty()) return false;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // `open` and `file` are copied because the call outlives this function; it is dropped if
  // `context` is destroyed first.
  if (event->type() == QEvent::Drop) QTimer::singleShot(0, context, [open, file] { open(file); });
  return true;
}

}  // namespace table
