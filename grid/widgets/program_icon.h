#pragma once

// Each program's icon, on its windows and dialogs: Zellom's grid, Plankwright's record card.
// The same pictures are installed for the desktop entries (resources/CMakeLists.txt).

#include <QIcon>

#include "core/settings.h"

namespace table {

inline QIcon ProgramIcon(Variant variant) {
  return QIcon(variant == Variant::Zellom ? QStringLiteral(":/icons/logo.svg")
                                          : QStringLiteral(":/icons/plankwright.svg"));
}

}  // namespace table
