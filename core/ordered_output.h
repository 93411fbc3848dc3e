#pragma once

#include <cstdint>
#include <functional>

#include "text_buffer.h"

namespace table {

// Produces batches 0 ... count - 1 on `threads` threads and writes them to `fd` in order, so
// that output is parallel while memory stays at one batch per thread. `produce(i, out)` fills
// `out` (given empty) with batch i. Returns false with errno set when a write fails, or ENOMEM
// when a batch ran out of memory (std::bad_alloc); the remaining batches are then not written.
bool WriteBatchesInOrder(int fd, int64_t count, int threads,
                         const std::function<void(int64_t, TextBuffer&)>& produce);

}  // namespace table
