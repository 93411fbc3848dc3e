#pragma once

// Where a main window goes at start-up from its stored placement.

#include <QRect>

#include "core/settings.h"

namespace table {

// The stored Left, Top, Width and Height, made into a window the user can see and reach:
// sizes from another screen layout or a damaged file fall back to 1000 x 500 and are kept
// inside the screen, and a window on no screen is moved onto the primary one.
QRect StoredWindowPlacement(const ProgramSettings& s);

}  // namespace table
