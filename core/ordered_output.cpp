#include "ordered_output.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>

#include "atomic_file.h"
#include "parallel.h"

namespace table {
bool WriteBatchesInOrder(int fd, int64_t count, int threads,
                         const std::function<void(int64_t, TextBuffer&)>& produce) {
  std::atomic<int64_t> nextBatch{0};
  std::atomic<int> error{0};
  std::mutex lock;
  std::condition_variable turn;
  int64_t nextToWrite = 0;
  RunParallel(threads, [&](int) {
    TextBuffer out;
    while (error == 0) {
      const int64_t b = nextBatch++;
      if (b >= count) return;
      out.Clear();
      try {
        produce(b, out);
      } catch (const std::bad_alloc&) {
        // A batch without memory ends the write as a failed write does; the batches waiting
        // for their turn see it and stop.
        {
          std::lock_guard<std::mutex> guard(lock);
          int none = 0;
          error.compare_exchange_strong(none, ENOMEM);
        }
        turn.notify_all();
        return;
      }
      {
        std::unique_lock<std::mutex> guard(lock);
        turn.wait(guard, [&] { return nextToWrite == b || error != 0; });
      }
      // Only the batch whose turn it is writes, so the write needs no lock; the others go
      // on producing meanwhile.
      if (error == 0 && !WriteAll(fd, out.View())) error = errno != 0 ? errno : EIO;
      {
        std::lock_guard<std::mutex> guard(lock);
        ++nextToWrite;
      }
      turn.notify_all();
    }
  });
  errno = error;
  return error == 0;
}

}  // namespace table
