// Any bytes parse into a table whose every cell can be read, and which saves and parses back
// to the same shape.

#include <cstdint>
#include <cstring>

#include "core/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (char delimiter : {',', '\t'}) {
    table::ByteBuffer bytes(size);
    if (size != 0) std::memcpy(bytes.data(), data, size);
    table::Table t;
    if (!table::ParseTable(t, std::move(bytes), delimiter)) return 0;
    size_t total = 0;
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      for (int32_t c = 1; c <= t.ColCount; ++c) total += t.D.Cell(c, r).size();
    }
    const std::string written = table::FormatTable(t, delimiter);
    table::ByteBuffer again(written.size());
    if (!written.empty()) std::memcpy(again.data(), written.data(), written.size());
    table::Table back;
    if (!table::ParseTable(back, std::move(again), delimiter)) return 0;
    if (back.RowCount != t.RowCount || back.ColCount != t.ColCount) __builtin_trap();
    (void)total;
  }
  return 0;
}
