#pragma once

// How far a long piece of work (a load) got, and a way to stop it from another thread. The
// work's threads report the bytes they have done every few MB; the thread that waits reads
// the fraction and may ask it to stop. Everything is atomic: any thread may call anything.

#include <atomic>
#include <cstdint>
#include <functional>

namespace table {

class WorkWatch {
 public:
  // The work will report `total` bytes in all.
  void SetTotal(uint64_t total) { total_ = total; }
  // `bytes` more are done. False once Stop was asked: the work then ends as soon as it can,
  // changing nothing.
  [[nodiscard]] bool Advance(uint64_t bytes);
  // A check between steps, with nothing more done.
  [[nodiscard]] bool GoOn() { return Advance(0); }

  // Runs `change`, which changes what the work reads, on the thread that owns it (a window's)
  // while the work waits, so that nothing reads it meanwhile; here when nothing else owns it.
  // `change` must not throw.
  void OnOwnerThread(const std::function<void()>& change) const {
    if (ownerThread_) {
      ownerThread_(change);
    } else {
      change();
    }
  }
  // How OnOwnerThread reaches the owner; set before the work starts.
  void SetOwnerThread(std::function<void(const std::function<void()>&)> run) {
    ownerThread_ = std::move(run);
  }

  void Stop() { stop_ = true; }
  bool Stopped() const { return stop_; }
  // 0 ... 1.
  double Fraction() const;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> done_{0};
  std::atomic<uint64_t> total_{0};
  std::function<void(const std::function<void()>&)> ownerThread_;
};

// Long work that only reads what it works on, so that it may run on another thread while the
// program goes on; it reports its steps to the watch and ends early once the watch is stopped.
using WatchedWork = std::function<void(WorkWatch&)>;
// Runs `work` to its end before it returns, here or on another thread, and says whether it ran
// to its end: false when it was stopped.
using WorkRunner = std::function<bool(const WatchedWork& work)>;
// Runs `work` through `run`, or here with a watch nobody stops when `run` is empty.
bool RunWork(const WorkRunner& run, const WatchedWork& work);

// Runs `hook` with the watch on the work's thread at every report of every watch, before the
// stop is looked at, so that tests can slow the work down or act while it runs. Null turns it off.
// Set it only while no work runs.
void SetWorkStepHookForTesting(std::function<void(const WorkWatch&)> hook);

}  // namespace table
