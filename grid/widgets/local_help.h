#pragma once

// The "Local Help" window both programs open: a fixed text in a read-only box, in the grid's
// font, over the main window.

#include <QDialog>
#include <QStringList>

#include "core/settings.h"

namespace table {

// Shows `lines` (each followed by CR LF) in a window owned by `owner` at (25, 25) of its
// client area, round(FontSize / 10 x 430) pixels wide and `height` high, and returns it.
// The window is window-modal and deletes itself with its owner.
QDialog* ShowLocalHelp(QWidget* owner, const QStringList& lines, const ProgramSettings& s,
                       int height);

}  // namespace table
