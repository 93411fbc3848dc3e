#pragma once

// Files dragged onto a window from a file manager.

#include <functional>
#include <string>

class QDropEvent;
class QMimeData;
class QObject;

namespace table {

// The file a drag carries: the first local file among its URLs, as a path in the file
// system's bytes. Empty when it carries none (plain text, remote addresses), so that such a
// drag is left to the widget under it.
std::string DroppedFile(const QMimeData* mime);

// Takes a drag that carries a local file: accepts it, and on the drop itself runs `open` with
// the file once the drop has ended (a modal box inside the drop would keep the file manager
// waiting for it). False, with the event untouched, for a drag that carries none.
bool TakeFileDrag(QDropEvent* event, QObject* context,
                  const std::function<void(const std::string&)>& open);

}  // namespace table
