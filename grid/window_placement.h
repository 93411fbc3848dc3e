#pragma once

// Where a main window goes at start-up from its stored placement.

#include <QRect>
#include <QWidget>
#include <string>

#include "core/settings.h"

namespace table {

// The stored Left, Top, Width and Height, made into a window the user can see and reach:
// sizes from another screen layout or a damaged file fall back to 1000 x 500 and are kept
// inside the screen, and a window on no screen is moved onto the primary one.
QRect StoredWindowPlacement(const ProgramSettings& s);

// Stores the window's placement in `s` (unless it is maximised or minimised, when the file
// keeps the placement it had) and writes every setting of `variant` to `settingsFile`. A file
// that cannot be written is reported on the standard error, after `program`'s name.
void SaveSettingsWithPlacement(const QWidget& window, Variant variant,
                               const std::string& settingsFile, ProgramSettings& s,
                               const char* program);

}  // namespace table
