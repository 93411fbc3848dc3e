#include "grid/widgets/file_names.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

namespace table {

std::string FileNameBytes(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString ShownFileName(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string LocalFileBytes(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // Decoding the path to text would turn bytes that are not UTF-8 into replacement marks.
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

}  // namespace table
