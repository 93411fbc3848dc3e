#pragma once

// Where a main window goes at start-up from its stored placement.

#include <QMargins>
#include <QRect>
#include <QWidget>
#include <span>
#include <string>

#include "core/settings.h"

namespace table {

// The stored Left, Top, Width and Height (the frame's position, the size inside it) made into a
// window the user can see and reach on screens whose available areas are `screens` (the primary
// one first), when the window manager's frame adds `frame`: sizes from a damaged file fall back
// to 1000 x 500, a window on no screen is moved onto the primary one, and a window larger than
// its screen, or reaching past its edge, is shrunk and moved to lie inside it, frame and all.
QRect FitWindowPlacement(const ProgramSettings& s, std::span<const QRect> screens,
                         const QMargins& frame);

// FitWindowPlacement on this desktop's screens, allowing for a usual frame: the window
// manager's own is known only once the window is shown.
QRect StoredWindowPlacement(const ProgramSettings& s);

// Stores the window's placement in `s` (unless it is maximised or minimised, when the file
// keeps the placement it had) and writes every setting of `variant` to `settingsFile`. A file
// that cannot be written is reported on the standard error, after `program`'s name.
void SaveSettingsWithPlacement(const QWidget& window, Variant variant,
                               const std::string& settingsFile, ProgramSettings& s,
                               const char* program);

}  // namespace table
