#include "load_estimate.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "cell_store.h"

namespace table {

uint64_t EstimatedLoadNeed(const std::string& path, uint64_t size, std::optional<char> delimiter) {
  constexpr size_t kSample = size_t{64} << 10;
  if (size == 0) return 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return size;
  std::vector<char> sample(static_cast<size_t>(std::min<uint64_t>(size, kSample)));
  const ssize_t got = pread(fd, sample.data(), sample.size(), 0);
  close(fd);
  if (got <= 0) return size;

  std::array<uint64_t, 256> counts{};
  uint64_t records = 0;
  for (ssize_t i = 0; i < got; ++i) {
    const auto byte = static_cast<unsigned char>(sample[static_cast<size_t>(i)]);
    ++counts[byte];
    // CR LF, CR and LF each end one record.
    if (byte == '\n' ||
        (byte == '\r' && (i + 1 == got || sample[static_cast<size_t>(i) + 1] != '\n')))
      ++records;
  }
  const uint64_t delimiters = delimiter ? counts[static_cast<unsigned char>(*delimiter)]
                                        : std::max({counts[','], counts['\t'], counts['|']});
  records = std::max<uint64_t>(records, 1);
  const uint64_t fields = delimiters + records;
  // Scaled in floating point: the product of two file-sized counts overflows 64 bits.
  const double scale = static_cast<double>(size) / static_cast<double>(got);
  const double need =
      static_cast<double>(size) +
      scale * (static_cast<double>(fields) * sizeof(CellHandle) +
               static_cast<double>(records) * (sizeof(int32_t) + sizeof(CellStore::RecordSpan)));
  return need >= 1.8e19 ? UINT64_MAX / 2 : static_cast<uint64_t>(need);
}

}  // namespace table
