#include "grid/widgets/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace table {

QRect FitWindowPlacement(const ProgramSettings& s, std::span<const QRect> screens,
                         const QMargins& frame) {
  QRect wanted(s.Left, s.Top, s.Width, s.Height);
  if (wanted.width() < 300 || wanted.width() > 32767) wanted.setWidth(1000);
  if (wanted.height() < 200 || wanted.height() > 32767) wanted.setHeight(500);
  const QRect primary = screens.empty() ? QRect(0, 0, 1920, 1080) : screens.front();
  // The screen that shows the most of the window; none that shows enough of it to reach.
  QRect screen;
  int64_t shown = 0;
  for (const QRect& available : screens) {
    const QRect part = available.intersected(wanted);
    const int64_t area = int64_t{part.width()} * part.height();
    if (part.width() >= 50 && part.height() >= 50 && area > shown) {
      shown = area;
      screen = available;
    }
  }
  if (screen.isNull()) {
    screen = primary;
    wanted.moveTo(primary.topLeft() + QPoint(200, 200));
  }
  // The frame too must fit; a tiny screen still gets a window it can show something in.
  const int framed = frame.left() + frame.right();
  const int titled = frame.top() + frame.bottom();
  wanted.setWidth(std::min(wanted.width(), std::max(150, screen.width() - framed)));
  wanted.setHeight(std::min(wanted.height(), std::max(100, screen.height() - titled)));
  const int right = screen.right() + 1 - (wanted.width() + framed);
  const int bottom = screen.bottom() + 1 - (wanted.height() + titled);
  wanted.moveTo(std::max(screen.left(), std::min(wanted.x(), right)),
                std::max(screen.top(), std::min(wanted.y(), bottom)));
  return wanted;
}

QRect StoredWindowPlacement(const ProgramSettings& s) {
  std::vector<QRect> screens;
  if (const QScreen* primary = QGuiApplication::primaryScreen())
    screens.push_back(primary->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen()) screens.push_back(screen->availableGeometry());
  }
  // A title bar and thin borders, as most window managers draw them.
  const QMargins usualFrame(4, 30, 4, 4);
  return FitWindowPlacement(s, screens, usualFrame);
}

void SaveSettingsWithPlacement(const QWidget& window, Variant variant,
                               const std::string& settingsFile, ProgramSettings& s,
                               const char* program) {
  const bool keepPlacement = window.isMaximized() || window.isMinimized();
  // Stored as they are restored: the position of the frame and the size inside it. A frame
  // size restored as the inner size would grow the window by its decorations on every run.
  s.Left = window.pos().x();
  s.Top = window.pos().y();
  s.Width = window.width();
  s.Height = window.height();
  const FileResult saved = Settings(SettingsMode::Save, variant, settingsFile, s, keepPlacement);
  if (!saved.ok) std::fprintf(stderr, "%s: %s\n", program, saved.error.c_str());
}

}  // namespace table
