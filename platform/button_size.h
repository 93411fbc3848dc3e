#pragma once

// How large a push button must be to show its label whole under the font it has.

#include <QPushButton>
#include <QSize>

namespace table {

// The button's text with the style's button margin beside it and the frame above and below.
// Dialogs laid out by their designed pixel sizes grow a button to this when a larger font
// needs it. (The style's own size hint also holds a least width that would widen short labels
// past their designed sizes.)
QSize ButtonLabelSize(const QPushButton& button);

}  // namespace table
