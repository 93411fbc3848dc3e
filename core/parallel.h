#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace table {

// How many threads to give a job over `bytes` bytes: one per `bytesPerThread`, at most
// one per hardware thread, at least one.
inline int ThreadsFor(size_t bytes, size_t bytesPerThread) {
  const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
  const size_t wanted = bytes / bytesPerThread + 1;
  return static_cast<int>(std::min({hardware, wanted, size_t{64}}));
}

// Runs work(0) ... work(count - 1), each on a thread of its own (the last on the caller's
// thread), and returns when all are done.
template <typename Work>
void RunParallel(int count, Work&& work) {
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(count > 0 ? count - 1 : 0));
  for (int i = 0; i + 1 < count; ++i) threads.emplace_back([&work, i] { work(i); });
  if (count > 0) work(count - 1);
  for (std::thread& t : threads) t.join();
}

}  // namespace table
