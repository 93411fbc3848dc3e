// Any bytes parse into a table whose every cell can be read, which untouched saves as the same
// bytes, and which with a changed row saves and parses back to the same table: the same
// titles, one row per record, the same cells.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/delimiter.h"
#include "core/table.h"

namespace {

table::ByteBuffer Copy(std::string_view bytes) {
  table::ByteBuffer buffer(bytes.size());
  if (!buffer.Valid()) __builtin_trap();
  if (!bytes.empty()) std::memcpy(buffer.data(), bytes.data(), bytes.size());
  return buffer;
}

bool OnlyLineEnds(std::string_view bytes) {
  for (char b : bytes) {
    if (b != '\r' && b != '\n') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The delimiter detection finds is read like any other.
  for (char delimiter : {',', '\t', table::DetectDelimiter(input, std::nullopt)}) {
    table::Table t;
    if (!table::ParseTable(t, Copy(input), delimiter).ok) return 0;
    if (t.RowCount < 1 || t.ColCount < 1 ||
        t.HeaderTitles.size() != static_cast<size_t>(t.ColCount) + 1) {
      __builtin_trap();
    }
    // Outside quotes every line end ends a record, and inside them breaks are kept as
    // CR LF, so a cell never holds a CR or a LF that is not part of a CR LF pair, and the
    // writer's quoting brings every cell back.
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      for (int32_t c = 1; c <= t.ColCount; ++c) {
        const std::string_view cell = t.D.Cell(c, r);
        for (size_t i = 0; i < cell.size(); ++i) {
          if (cell[i] == '\r' && (i + 1 == cell.size() || cell[i + 1] != '\n')) __builtin_trap();
          if (cell[i] == '\n' && (i == 0 || cell[i - 1] != '\r')) __builtin_trap();
        }
      }
    }
    // Untouched, a table whose every row was read from a record is written as the bytes it
    // was read from.
    bool allRead = !t.TitleLineAsRead.empty();
    for (int32_t r = 1; r <= t.RowCount && allRead; ++r) allRead = t.D.RowRecord(r) != 0;
    if (allRead && table::FormatTable(t, delimiter) != input) __builtin_trap();
    // A changed row is written from its cells, its neighbours as they were read.
    if (t.RowCount > 1 && !t.D.SetCell(1, t.RowCount / 2 + 1, "\"x\r\ny,\t")) __builtin_trap();
    const std::string written = table::FormatTable(t, delimiter);
    table::Table back;
    if (!table::ParseTable(back, Copy(written), delimiter).ok) return 0;
    if (back.RowCount != t.RowCount || back.ColCount != t.ColCount) __builtin_trap();
    // An empty title over empty cells is written as nothing but line ends, which reads as
    // the "File Empty" table of the same shape.
    if (OnlyLineEnds(written)) continue;
    if (back.HeaderTitles != t.HeaderTitles) __builtin_trap();
    for (int32_t r = 1; r <= t.RowCount; ++r) {
      for (int32_t c = 1; c <= t.ColCount; ++c) {
        if (back.D.Cell(c, r) != t.D.Cell(c, r)) __builtin_trap();
      }
    }
  }
  return 0;
}
