#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace table {

// The numeric value of a text, as settings, widths, sort keys, formats and sums read
// numbers: leading blanks, TABs, CRs and LFs are skipped, then the longest number at the
// start is taken (optional sign, digits with at most one point, optional exponent after
// E, e, D or d with its own optional sign). "&H"/"&h" starts a hexadecimal integer, "&B"/"&b"
// a binary one, "&O", "&o", "&Q", "&q" or a bare "&" an octal one. Whatever follows the number
// is ignored; a text that does not start with a number is 0. Values beyond the range of a
// double are held at its largest finite value.
double NumericValue(std::string_view text);

// The numeric value rounded to the nearest 32-bit integer (halves to even), held within
// the 32-bit range.
int32_t NumericValueInt32(std::string_view text);
int32_t RoundToInt32(double value);

// The number-to-text form used for numbers in the settings file, the widths text, sums and
// reports: a blank before a value >= 0, "-" before a negative one, then the value rounded to
// 15 significant digits without grouping, trailing zeros or a trailing point, and with no 0
// before the point of a magnitude below 1 (" .5"). Integer parts of more than 15 digits and
// fractions of more than 15 places use the exponent form (" 1E+16", " 1.5E-20").
std::string NumberToText(double value);

// The magnitude of `value` rounded to `decimals` places (0 ... 20), halves to the even digit,
// where a half is decided on the shortest decimal text that reads back as `value`: the one a
// cell's "2.675" was read from, not the binary 2.67499999... it is held as. `integer` holds the
// integer digits without leading zeros ("" for 0), `fraction` exactly `decimals` digits.
struct RoundedDecimal {
  std::string integer;
  std::string fraction;
};
RoundedDecimal RoundDecimal(double value, int decimals);

// `value` under a number mask such as "#,###,##0", "###,###,###", "$###,###,##0.00" or
// "###.000": '#' prints a digit only where the number has one, '0' always prints one, ','
// groups the integer digits by three, '.' is the decimal point, other characters are printed
// as they stand. The value is rounded to the mask's places with halves to the even digit (as
// RoundDecimal decides them); a
// "-" stands right before the first digit; integer digits beyond the mask's places are all
// printed. A mask without decimals always prints at least one digit.
std::string FormatWithMask(double value, std::string_view mask);

}  // namespace table
