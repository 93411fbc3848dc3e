#pragma once

// Long work on the GUI thread, done in slices between which the window keeps repainting. While
// it runs the user's keys and clicks are held back, so that nothing changes what the work reads;
// ESC stops it. Once it has run a while, each slice reports how far it got.

#include <QEvent>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

#include "core/work_watch.h"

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

// Runs `work` on a thread of its own while this (the GUI) thread keeps the windows painting
// and holds back the user's input as RunSliced does; ESC calls `stop`, which the work should
// heed. From `showAfter` on, `progress` hears the percentage `fraction` gives, every few
// tens of milliseconds, and once more with -1 when the work ends. Returns once the work has
// ended. Where no thread can be started, the work runs here, unwatched by the window.
void RunInBackground(const std::function<void()>& work, const std::function<void()>& stop,
                     const std::function<double()>& fraction,
                     const std::function<void(int percent)>& progress,
                     std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));

// Runs `change` on this (the GUI) thread between two of the windows' events, the calling
// thread waiting meanwhile; at once when called there. What a WorkWatch's OnOwnerThread uses.
void ChangeOnWindowThread(const std::function<void()>& change);

// A key the user pressed while a command's work ran, to be given again once it has ended.
struct HeldKey {
  QEvent::Type type = QEvent::KeyPress;
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
  bool autoRepeat = false;
  int count = 1;
};

// Runs `work` on a thread of its own, as RunInBackground does, for a command: the window goes
// on painting and scrolling meanwhile (the wheel and the scroll bars work), and so do the
// toolbar, the menus and the boxes that come up, whose commands wait in the runner. The keys
// wait too: they are added to `keys`, for PostHeldKeys once the command has ended. Every other
// click is refused: `refused` hears of it, and the progress shows at once. ESC stops the work
// (the watch is stopped) and drops the keys. The work changes the table only through its watch's
// OnOwnerThread, which runs the change here between two of the window's events. Returns whether
// the work ran to its end unstopped.
bool RunCommandWork(const WatchedWork& work, const std::function<void(int percent)>& progress,
                    const std::function<void()>& refused, std::vector<HeldKey>& keys,
                    std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));

// Gives the held keys, in order, to the widget that has the focus when each comes (or to
// `fallback`), as if they were pressed now; `keys` is emptied.
void PostHeldKeys(std::vector<HeldKey>& keys, QObject* fallback);

// The status-line text of a running search: "  Searching ... 42%  (ESC stops)".
QString SearchProgressText(int percent);

}  // namespace table
