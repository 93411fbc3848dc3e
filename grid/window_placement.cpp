#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace table {

QRect StoredWindowPlacement(const ProgramSettings& s) {
  QRect wanted(s.Left, s.Top, s.Width, s.Height);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
  if (wanted.width() < 300 || wanted.width() > 32767) wanted.setWidth(1000);
  if (wanted.height() < 200 || wanted.height() > 32767) wanted.setHeight(500);
  wanted.setWidth(std::min(wanted.width(), std::max(300, available.width())));
  wanted.setHeight(std::min(wanted.height(), std::max(200, available.height())));
  bool onScreen = false;
  for (const QScreen* sc : QGuiApplication::screens()) {
    if (sc->availableGeometry().intersected(wanted).width() >= 50 &&
        sc->availableGeometry().intersected(wanted).height() >= 50) {
      onScreen = true;
    }
  }
  if (!onScreen) wanted.moveTo(available.topLeft() + QPoint(200, 200));
  return wanted;
}

}  // namespace table
