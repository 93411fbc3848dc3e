#pragma once

#include <cstdint>
#include <optional>

namespace table {

// The day-based date serial: days since 30 December 1899 (day 0), as date sort keys use.
// Nothing for an invalid date: a month outside 1 ... 12, day 0 or past the month's end, or a
// year outside 100 ... 9999.
std::optional<int32_t> DateSerial(int64_t year, int64_t month, int64_t day);

}  // namespace table
