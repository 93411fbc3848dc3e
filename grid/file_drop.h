#pragma once

// Files dragged onto a window from a file manager.

#include <QString>

class QMimeData;

namespace table {

// The file a drag carries: the first local file among its URLs, as a path. Empty when it
// carries none (plain text, remote addresses), so that such a drag is left to the widget under
// it.
QString DroppedFile(const QMimeData* mime);

}  // namespace table
