// Any text has a finite numeric value, and every value has a text form and a masked form.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/decimal_comma.h"
#include "core/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = table::NumericValue(text);
  if (!std::isfinite(value)) __builtin_trap();
  (void)table::NumberToText(value);
  (void)table::FormatWithMask(value, "$###,###,##0.00");
  (void)table::FormatWithMask(value, "###.000");
  // A decimal-comma table reads the same text through its point form.
  std::string pointForm;
  const std::string_view point = table::PointForm(text, pointForm);
  if (point.size() > text.size() || !std::isfinite(table::DecimalCommaValue(text)))
    __builtin_trap();
  (void)table::WithDecimalComma(table::NumberToText(value));
  return 0;
}
