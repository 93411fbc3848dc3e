#pragma once

// Dropping files on a widget as a file manager would.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

namespace table::testing {

// Drops `files` (paths in the file system's bytes, as local file URLs whose percent-encoding
// holds those bytes, as file managers send them) on `target`; true when the drag was accepted.
inline bool DropFiles(QWidget* target, const std::vector<std::string>& files) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const std::string& f : files) {
    urls.push_back(QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(f).toPercentEncoding("/"), QUrl::StrictMode));
  }
  mime.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QApplication::processEvents();
  return drop.isAccepted();
}

}  // namespace table::testing
