/*
 * Counts finished work against a total, passes a stop request back to the worker, and runs work
 * inline when no runner is given.
 */
#include "work_watch.h"

#include <algorithm>

namespace table {
namespace {

std::function<void(const WorkWatch&)> stepHookForTesting;

}  // namespace

bool WorkWatch::Advance(uint64_t bytes) {
  if (bytes != 0) done_ += bytes;
  if (stepHookForTesting) stepHookForTesting(*this);
  return !stop_;
}

double WorkWatch::Fraction() const {
  // One read, so the zero check and the division agree even if another thread sets the total.
  const uint64_t total = total_;
  if (total == 0) return 0;
  return std::min(1.0, static_cast<double>(done_) / static_cast<double>(total));
}

bool RunWork(const WorkRunner& run, const WatchedWork& work) {
  if (run) return run(work);
  WorkWatch watch;
  work(watch);
  return true;
}

void SetWorkStepHookForTesting(std::function<void(const WorkWatch&)> hook) {
  stepHookForTesting = std::move(hook);
}

}  // namespace table
