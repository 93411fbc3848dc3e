#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>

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
