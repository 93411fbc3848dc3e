#pragma once

#include <algorithm>
#include <atomic>
#include <thread>

namespace table {

// How many threads to give a job over `bytes` bytes: one per `bytesPerThread`, at most
// one per hardware thread, at least one.
inline int ThreadsFor(size_t bytes, size_t bytesPerThread) {
  const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
  const size_t wanted = bytes / bytesPerThread + 1;
  return static_cast<int>(std::min({hardware, wanted, size_t{64}}));
}

// Runs work(0) ... work(count - 1), each on a thread of its own (the last on the caller's
// thread), and returns when all are done. Work that no thread could be started for (no
// memory for a stack, a process limit) runs on the caller's thread. `work` must not throw.
template <typename Work>
void RunParallel(int count, Work&& work) {
  std::thread threads[64];
  int started = 0;
  int next = 0;
  for (; next + 1 < count && started < 64; ++next) {
    try {
      threads[started] = std::thread([&work, next] { work(next); });
      ++started;
    } catch (...) {
      break;
    }
  }
  for (; next < count; ++next) work(next);
  for (int i = 0; i < started; ++i) threads[i].join();
}

// Runs work(0) ... work(count - 1) on up to `threads` threads (the caller's among them), each
// thread taking the next item whenever it finishes one: with more items than threads, a thread
// that the system holds back (the machine is busy) leaves its share to the others instead of
// making them all wait. `work` must not throw.
template <typename Work>
void RunParallelItems(int count, int threads, Work&& work) {
  std::atomic<int> next{0};
  RunParallel(std::min(count, threads), [&](int) {
    for (int i = next++; i < count; i = next++) work(i);
  });
}

}  // namespace table
