/*
 * Times one header click and words the status text from the sort as it stands afterwards.
 */
#include "header_click.h"

#include <chrono>

#include "core/table.h"
#include "status_line.h"

namespace table {

HeaderClickResult TimedHeaderClick(Table& t, SortState& s, int32_t column, bool shift,
                                   Variant variant, SortHeader& header) {
  const auto start = std::chrono::steady_clock::now();
  HeaderClickResult result;
  result.report = OnColumnHeaderClick(t, s, column, shift, variant, header);
  // Stopped before the status text is built, so the time covers the click alone.
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  result.status = HeaderClickStatus(SortDescription(t, s.Spec), t.RowCount, seconds.count());
  return result;
}

}  // namespace table
