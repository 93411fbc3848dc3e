#include "ordered_output.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "atomic_file.h"
#include "parallel.h"

namespace table {

bool WriteBatchesInOrder(int fd, int64_t count, int threads,
                         const std::function<void(int64_t, std::string&)>& produce) {
  std::atomic<int64_t> nextBatch{0};
  std::mutex lock;
  std::condition_variable turn;
  int64_t nextToWrite = 0;
  int error = 0;
  RunParallel(threads, [&](int) {
    std::string out;
    while (true) {
      const int64_t b = nextBatch++;
      if (b >= count) return;
      out.clear();
      {
        std::unique_lock<std::mutex> guard(lock);
        if (error != 0) return;
      }
      produce(b, out);
      std::unique_lock<std::mutex> guard(lock);
      turn.wait(guard, [&] { return nextToWrite == b || error != 0; });
      if (error == 0 && !WriteAll(fd, out)) error = errno != 0 ? errno : EIO;
      ++nextToWrite;
      turn.notify_all();
    }
  });
  errno = error;
  return error == 0;
}

}  // namespace table
