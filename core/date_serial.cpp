/*
 * Validates a calendar date and turns it into a day count through 400-year eras of 146097 days.
 */
#include "date_serial.h"

namespace table {
namespace {

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int64_t DaysInMonth(int64_t y, int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1 January 1970 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months of the year before, which puts the leap day at the year's
  // end. 1 January 1970 is worked out in 1969 and gives 0, hence serial 25569.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<int32_t> DateSerial(int64_t year, int64_t month, int64_t day) {
  if (year < 100 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  // The month must be checked first, because it indexes the table of month lengths.
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  constexpr int64_t kDaysFrom1899To1970 = 25569;
  return static_cast<int32_t>(DaysFromCivil(year, month, day) + kDaysFrom1899To1970);
}

}  // namespace table
