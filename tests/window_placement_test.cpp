// A main window's stored placement made into one the user can see and reach on the screens
// there are.

#include "grid/widgets/window_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace table {
namespace {

// Runs FitWindowPlacement on stored rectangles, with the screens and the frame margins passed in
// as plain values, so no real window is needed. In a result, x and y are the top left corner of
// the frame, while width and height leave the frame out.
TEST(WindowPlacement, TheWindowAndItsFrameFitTheScreen) {
  const QRect hd(0, 0, 1920, 1040);  // a task bar below
  // QT_SCALE_FACTOR=2 on that screen.
  const QRect scaled(0, 0, 960, 520);
  // Joins the first screen's right edge. A window 1008 wide with its frame must start at 3200 -
  // 1008 = 2192 or before to stay inside.
  const QRect right(1920, 0, 1280, 1024);
  // Left, top, right, bottom: the frame adds 8 to the width and 34 to the height, so a 960 x 520
  // screen leaves 952 x 486.
  const QMargins frame(4, 30, 4, 4);
  struct Case {
    const char* name;
    QRect stored;
    std::vector<QRect> screens;
    QRect placed;
  };
  const Case cases[] = {
      {"fits as it is", {200, 200, 1000, 500}, {hd}, {200, 200, 1000, 500}},
      {"the default on a scaled screen is shrunk and moved in",
       {200, 200, 1000, 500},
       {scaled},
       {0, 0, 952, 486}},
      {"past the right edge, moved back", {1500, 100, 1000, 500}, {hd}, {912, 100, 1000, 500}},
      {"larger than the screen", {0, 0, 3000, 2000}, {hd}, {0, 0, 1912, 1006}},
      {"damaged sizes fall back, then fit", {200, 200, 10, 99999}, {scaled}, {0, 0, 952, 486}},
      {"on the second screen, kept there",
       {2000, 100, 1000, 500},
       {hd, right},
       {2000, 100, 1000, 500}},
      {"mostly on the second screen, fitted to it",
       {2500, 100, 1000, 500},
       {hd, right},
       {2192, 100, 1000, 500}},
      {"on no screen, onto the primary",
       {5000, 5000, 1000, 500},
       {hd, right},
       {200, 200, 1000, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSettings s;
    s.Left = c.stored.x();
    s.Top = c.stored.y();
    s.Width = c.stored.width();
    s.Height = c.stored.height();
    const QRect placed = FitWindowPlacement(s, c.screens, frame);
    EXPECT_EQ(placed, c.placed) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                << placed.height();
  }
}

}  // namespace
}  // namespace table
