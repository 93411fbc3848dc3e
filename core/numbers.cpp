/*
 * Converts between text and numbers: reading a leading number from text, rounding to 32-bit
 * integers, printing a double compactly, and printing it under a mask. Nothing here reports an
 * error: text with no number reads as 0, and out-of-range values are clamped by HoldFinite or
 * RoundToInt32. Rounding for masks works on decimal digits, not on the double, so FormatWithMask
 * takes its digit strings from RoundDecimal and adds zeros, grouping, sign and literals
 * afterwards. No state is kept between calls.
 */
#include "numbers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace table {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Stops at the first character that is not a digit of `base`, so no digits give 0 and "1Fz" in
// base 16 gives 1 * 16 + 15 = 31. Summing in a double lets a very long run of digits lose
// precision or reach infinity instead of wrapping; the callers pass the result through HoldFinite.
double BasedValue(std::string_view digits, int base) {
  double value = 0;
  for (char c : digits) {
    int d;
    if (IsDigit(c)) {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      break;
    }
    if (d >= base) break;
    value = value * base + d;
  }
  return value;
}

// NaN becomes 0 and the infinities become the largest finite values, so callers can format or
// compare the result without special cases.
double HoldFinite(double v) {
  if (std::isnan(v)) return 0;
  if (v > DBL_MAX) return DBL_MAX;
  if (v < -DBL_MAX) return -DBL_MAX;
  return v;
}

}  // namespace

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  text.remove_prefix(i);
  if (text.empty()) return 0;

  // The prefix is recognised only as the first character after the blanks: "-&H10" takes the
  // decimal path below, finds no digit after the sign and is 0.
  if (text[0] == '&') {
    if (text.size() >= 2) {
      switch (text[1]) {
        case 'H':
        case 'h':
          return HoldFinite(BasedValue(text.substr(2), 16));
        case 'B':
        case 'b':
          return HoldFinite(BasedValue(text.substr(2), 2));
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
          return HoldFinite(BasedValue(text.substr(2), 8));
        default:
          break;
      }
    }
    // No base letter: the digits start right after the '&', so "&17" is 15.
    return HoldFinite(BasedValue(text.substr(1), 8));
  }

  // Copy the longest number at the start into a form strtod reads, D exponents as E. Most
  // numbers are short: build them on the stack.
  struct SmallText {
    char fixed[64];
    std::string spill;
    size_t size = 0;
    void operator+=(char c) {
      // One byte of `fixed` stays free for the terminator c_str() writes. The 64th character moves
      // the first 63 into `spill`, and from then on `spill` holds the whole text.
      if (size < sizeof fixed - 1) {
        fixed[size++] = c;
        return;
      }
      if (spill.empty()) spill.assign(fixed, size);
      spill += c;
      ++size;
    }
    void operator+=(const SmallText& other) {
      for (size_t i = 0; i < other.size; ++i)
        *this += other.spill.empty() ? other.fixed[i] : other.spill[i];
    }
    const char* c_str() {
      if (!spill.empty()) return spill.c_str();
      fixed[size] = '\0';
      return fixed;
    }
  };
  SmallText number;
  size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) number += text[p++];
  // Up to 15 digits and no exponent: the digits as an integer divided by a power of ten is
  // exact in both operands, so the quotient is the correctly rounded value, as strtod's.
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = p > 0 && text[0] == '-';
  uint64_t mantissa = 0;
  int significant = 0;
  int fractionDigits = 0;
  bool digits = false;
  bool point = false;
  while (p < text.size() && (IsDigit(text[p]) || (text[p] == '.' && !point))) {
    if (text[p] == '.') {
      point = true;
    } else {
      digits = true;
      // Leading zeros are not significant: "0.0012" has mantissa 12, two significant digits and
      // four fraction digits, and is computed as 12 / 10^4. Past 15 significant digits the
      // mantissa stops growing, which also keeps it from overflowing; strtod then reads the full
      // text in `number`.
      if (mantissa != 0 || text[p] != '0') ++significant;
      if (significant <= 15) mantissa = mantissa * 10 + static_cast<uint64_t>(text[p] - '0');
      if (point) ++fractionDigits;
    }
    number += text[p++];
  }
  if (!digits) return 0;
  // The limit on fraction digits also keeps the index within kPowersOfTen, whose last entry is
  // 1e15.
  bool exact = significant <= 15 && fractionDigits <= 15;
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e' || text[p] == 'D' || text[p] == 'd')) {
    size_t q = p + 1;
    SmallText exponent;
    exponent += 'e';
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) exponent += text[q++];
    // The exponent counts only when a digit follows. "12E+" is therefore 12, while "1D3" becomes
    // "1e3" and is 1000.
    if (q < text.size() && IsDigit(text[q])) {
      while (q < text.size() && IsDigit(text[q])) exponent += text[q++];
      number += exponent;
      exact = false;
    }
  }
  if (exact)
    return negative ? -static_cast<double>(mantissa) / kPowersOfTen[fractionDigits]
                    : static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  return HoldFinite(std::strtod(number.c_str(), nullptr));
}

int32_t RoundToInt32(double value) {
  const double r = std::nearbyint(value);  // the default rounding mode sends halves to even
  // Written as a negated comparison so that NaN, which fails every comparison, also ends here.
  // Both bounds must be checked before the cast, which is undefined for a value outside the range.
  if (!(r >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int32_t NumericValueInt32(std::string_view text) { return RoundToInt32(NumericValue(text)); }

std::string NumberToText(double value) {
  value = HoldFinite(value);
  std::string out = value < 0 ? "-" : " ";
  if (value == 0) return out + "0";
  // 15 significant digits: d.dddddddddddddde[+-]x
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  std::string mantissa;
  mantissa += buffer[0];
  // Skips the point at index 1 and takes the 14 digits after it; the 'e' is at index 16, so the
  // exponent's sign starts at 17.
  mantissa.append(buffer + 2, 14);
  const int exponent = std::atoi(buffer + 17);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int digits = static_cast<int>(mantissa.size());
  // Places needed after the point in plain form: 1234.5 has mantissa "12345" and exponent 3, so 5
  // - 3 - 1 = 1. Zero or less means a whole number.
  const int fractionPlaces = digits - exponent - 1;

  if (exponent >= 15 || fractionPlaces > 15) {
    out += mantissa[0];
    if (digits > 1) out += "." + mantissa.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
  }
  // 0.05 has mantissa "5" and exponent -2: one zero goes between the point and the digit, giving "
  // .05".
  if (exponent < 0) {
    out += '.';
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += mantissa;
    return out;
  }
  if (digits <= exponent + 1) {
    out += mantissa;
    out.append(static_cast<size_t>(exponent + 1 - digits), '0');
    return out;
  }
  out += mantissa.substr(0, static_cast<size_t>(exponent) + 1);
  out += '.';
  out += mantissa.substr(static_cast<size_t>(exponent) + 1);
  return out;
}

// Rounds the shortest decimal text by hand. 2.675 to two places keeps "67" and drops "5", an exact
// half after an odd digit, so it becomes "68"; 2.665 stays at "66".
RoundedDecimal RoundDecimal(double value, int decimals) {
  value = std::fabs(HoldFinite(value));
  decimals = std::clamp(decimals, 0, 20);
  // The shortest fixed form of a double has at most 309 integer digits and 767 fraction ones.
  char buffer[1100];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view rest =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);

  RoundedDecimal out;
  out.integer.assign(whole.substr(std::min(whole.find_first_not_of('0'), whole.size())));
  out.fraction.assign(rest.substr(0, std::min(rest.size(), static_cast<size_t>(decimals))));
  out.fraction.append(static_cast<size_t>(decimals) - out.fraction.size(), '0');
  const std::string_view dropped = rest.size() > static_cast<size_t>(decimals)
                                       ? rest.substr(static_cast<size_t>(decimals))
                                       : std::string_view();
  if (dropped.empty() || dropped[0] < '5') return out;
  const bool half =
      dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string_view::npos;
  // The digit that decides a half is the last one kept, which may be an integer digit. With none
  // at all it counts as 0, so 0.5 to no places stays 0 with `integer` empty.
  const char kept = !out.fraction.empty()  ? out.fraction.back()
                    : !out.integer.empty() ? out.integer.back()
                                           : '0';
  if (half && (kept - '0') % 2 == 0) return out;
  // Round up: carry through the fraction, then the integer digits.
  for (size_t i = out.fraction.size(); i-- > 0;) {
    if (out.fraction[i] != '9') {
      ++out.fraction[i];
      return out;
    }
    out.fraction[i] = '0';
  }
  for (size_t i = out.integer.size(); i-- > 0;) {
    if (out.integer[i] != '9') {
      ++out.integer[i];
      return out;
    }
    out.integer[i] = '0';
  }
  // The carry ran out of digits: 9.99 to one place becomes "10" and "0". An empty `integer` also
  // gets its 1 here, as when 0.7 is rounded to no places.
  out.integer.insert(out.integer.begin(), '1');
  return out;
}

// Under "$###,##0.00", -1234.5 is rounded to "1234" and "50", grouped to "1,234", and printed as
// "$-1,234.50", the sign after the prefix.
std::string FormatWithMask(double value, std::string_view mask) {
  value = HoldFinite(value);
  // The mask: literal text before the first digit place, the integer places, the decimal
  // places, literal text after the last place.
  const size_t first = mask.find_first_of("#0.,");
  const size_t last = mask.find_last_of("#0.,");
  if (first == std::string_view::npos) return std::string(mask);
  const std::string_view prefix = mask.substr(0, first);
  const std::string_view suffix = mask.substr(last + 1);
  const std::string_view places = mask.substr(first, last - first + 1);
  const size_t pointAt = places.find('.');
  const std::string_view integerPlaces = places.substr(0, pointAt);
  const std::string_view decimalPlaces =
      pointAt == std::string_view::npos ? std::string_view() : places.substr(pointAt + 1);
  int decimals = 0;
  int requiredDecimals = 0;
  for (char c : decimalPlaces) {
    if (c == '#' || c == '0') ++decimals;
    // A '0' also makes the places before it required: ".#0" always prints two decimals, ".0#" one
    // or two.
    if (c == '0') requiredDecimals = decimals;
  }
  int requiredIntegers = 0;
  bool seenZero = false;
  for (char c : integerPlaces) {
    if (c == '0') seenZero = true;
    // From the first '0' on, '#' counts as required too; commas do not count.
    if (seenZero && (c == '0' || c == '#')) ++requiredIntegers;
  }
  const bool group = integerPlaces.find(',') != std::string_view::npos;

  RoundedDecimal rounded = RoundDecimal(value, decimals);
  std::string& integer = rounded.integer;
  std::string& fraction = rounded.fraction;
  while (static_cast<int>(fraction.size()) > requiredDecimals && fraction.back() == '0')
    fraction.pop_back();

  // Tested on the rounded digits, so that -0.001 under "0.00" prints "0.00" without a sign.
  const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  integer.erase(0, integer.find_first_not_of('0'));
  if (static_cast<int>(integer.size()) < requiredIntegers) {
    integer.insert(0, static_cast<size_t>(requiredIntegers) - integer.size(), '0');
  }
  // With decimals in the mask the integer part may stay empty: 0.5 under "#.00" is ".50".
  if (integer.empty() && decimals == 0) integer = "0";

  std::string digits;
  if (group && integer.size() > 3) {
    // The first group takes what is left over from threes: "1234567" starts with "1", then ",234"
    // and ",567". Zeros added above are grouped as well, so 5 under "0,000" is "0,005".
    const size_t lead = integer.size() % 3 == 0 ? 3 : integer.size() % 3;
    digits = integer.substr(0, lead);
    for (size_t i = lead; i < integer.size(); i += 3) digits += "," + integer.substr(i, 3);
  } else {
    digits = integer;
  }
  if (!fraction.empty()) digits += "." + fraction;
  // Reached when optional places leave nothing to print, as for 0 under "#.##".
  if (digits.empty()) digits = "0";

  std::string out(prefix);
  if (value < 0 && !zero) out += '-';
  out += digits;
  out += suffix;
  return out;
}

}  // namespace table
