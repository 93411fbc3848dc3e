#include "load_estimate.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "cell_store.h"
#include "delimiter.h"

namespace table {
namespace {

// Follows fields through the bytes, chunk by chunk, to find the longest.
class FieldLengths {
 public:
  explicit FieldLengths(char delimiter) : delimiter_(delimiter) {}
  void Feed(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i, ++at_) {
      const char b = bytes[i];
      if (b == '"') {
        quoted_ = !quoted_;  // a doubled quote inside turns it off and on again
      } else if (!quoted_ && (b == delimiter_ || b == '\n' || b == '\r')) {
        longest_ = std::max(longest_, at_ - start_);
        start_ = at_ + 1;
      }
    }
  }
  // How long the field that the bytes so far end inside is.
  uint64_t Open() const { return at_ - start_; }
  uint64_t Longest() const { return std::max(longest_, Open()); }

 private:
  char delimiter_;
  bool quoted_ = false;
  uint64_t at_ = 0;
  uint64_t start_ = 0;
  uint64_t longest_ = 0;
};

// The longest field of the sample; one that runs past it, longer than half of it, is read on
// to its end: a huge cell near the start, as in a file of one huge cell.
uint64_t LongestField(int fd, std::string_view sample, uint64_t size, char delimiter) {
  FieldLengths fields(delimiter);
  fields.Feed(sample.data(), sample.size());
  if (sample.size() >= size || fields.Open() < sample.size() / 2) return fields.Longest();
  std::vector<char> chunk(size_t{1} << 20);
  for (uint64_t offset = sample.size();;) {
    const ssize_t got = pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(offset));
    if (got <= 0) break;
    const uint64_t before = fields.Open();
    fields.Feed(chunk.data(), static_cast<size_t>(got));
    offset += static_cast<uint64_t>(got);
    if (fields.Open() < before + static_cast<uint64_t>(got)) break;  // it ended here
  }
  return fields.Longest();
}

}  // namespace

uint64_t EstimatedLoadNeed(const std::string& path, uint64_t size, std::optional<char> delimiter) {
  constexpr size_t kSample = size_t{64} << 10;
  if (size == 0) return 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return size;
  std::vector<char> sample(static_cast<size_t>(std::min<uint64_t>(size, kSample)));
  const ssize_t got = pread(fd, sample.data(), sample.size(), 0);
  if (got <= 0) {
    close(fd);
    return size;
  }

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
  const char split =
      delimiter ? *delimiter
                : DetectDelimiter(std::string_view(sample.data(), static_cast<size_t>(got)),
                                  DelimiterForFileName(path));
  // The reader builds each cell once more before it is stored, and a save formats it once
  // more before it is written: the largest cell counts twice over.
  const uint64_t longest =
      LongestField(fd, std::string_view(sample.data(), static_cast<size_t>(got)), size, split);
  close(fd);
  const uint64_t delimiters = counts[static_cast<unsigned char>(split)];
  records = std::max<uint64_t>(records, 1);
  const uint64_t fields = delimiters + records;
  // Scaled in floating point: the product of two file-sized counts overflows 64 bits.
  const double scale = static_cast<double>(size) / static_cast<double>(got);
  const double need =
      static_cast<double>(size) + 2.0 * static_cast<double>(longest) +
      scale * (static_cast<double>(fields) * sizeof(CellHandle) +
               static_cast<double>(records) * (sizeof(int32_t) + sizeof(CellStore::RecordSpan)));
  return need >= 1.8e19 ? UINT64_MAX / 2 : static_cast<uint64_t>(need);
}

}  // namespace table
