#pragma once

// Work that waits until a widget is on screen: what a window does after showing a new table
// (fitting the columns of a long one) comes after its first paint, not before it.

#include <QWidget>
#include <functional>

namespace table {

// Runs `then` once, just after `widget` first paints, or after `latest` for a widget that is
// never painted (a window started minimised). Nothing runs once `widget` is gone.
void AfterFirstPaint(QWidget& widget, std::function<void()> then, int latestMs = 1000);

}  // namespace table
