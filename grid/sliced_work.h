#pragma once

// Long work on the GUI thread, done in slices between which the window keeps repainting. While
// it runs the user's keys and clicks are held back, so that nothing changes what the work reads;
// ESC stops it. Once it has run a while, each slice reports how far it got.

#include <QString>
#include <chrono>
#include <functional>

namespace table {

struct WorkSlice {
  bool done = false;
  double fraction = 0;  // of the whole work, 0 ... 1
};

enum class WorkOutcome { Done, Stopped };

// Runs `slice` until it says it is done or ESC is pressed. Each call should take a few tens of
// milliseconds at most. From `showAfter` on, `progress` hears the percentage done after every
// slice, and once more with -1 when the work ends, so that the caller can put back what it
// showed before.
WorkOutcome RunSliced(const std::function<WorkSlice()>& slice,
                      const std::function<void(int percent)>& progress,
                      std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));

// The status-line text of a running search: "  Searching ... 42%  (ESC stops)".
QString SearchProgressText(int percent);

}  // namespace table
