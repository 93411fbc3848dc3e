#pragma once

// File names between Qt's texts and the core, which keeps them as the file system's bytes: a
// name need not be valid UTF-8 (Latin-1 names from old archives and network shares).

#include <QString>
#include <string>

class QUrl;

namespace table {

// The bytes of a name Qt gives as text (QFile::encodeName).
std::string FileNameBytes(const QString& name);

// A name as Qt shows and passes it (QFile::decodeName); what is not valid UTF-8 shows as
// replacement marks.
QString ShownFileName(const std::string& bytes);

// The bytes of the path of a local file URL, as its percent-encoding gives them, so that a
// name that is not valid UTF-8 keeps its bytes. Empty for a URL that is no local file.
std::string LocalFileBytes(const QUrl& url);

}  // namespace table
