/*
 * Runs two sort commands and packs their outcomes for the caller. A header click sorts first, then
 * words its status from the sort state and shown rows as the click left them; its command form
 * converts that text from the table's code page to UTF-8.
 */
#include "grid/rules/header_click.h"

#include <chrono>
#include <new>

#include "core/byte_buffer.h"
#include "core/table.h"
#include "grid/rules/status_line.h"

namespace table {

HeaderClickResult TimedHeaderClick(Table& t, SortState& s, int32_t column, bool shift,
                                   Variant variant, SortHeader& header) {
  const auto start = std::chrono::steady_clock::now();
  HeaderClickResult result;
  result.report = OnColumnHeaderClick(t, s, column, shift, variant, header);
  // Taken before the status text is built, so the seconds cover the click's sort and not the
  // wording.
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  // The status text is one more allocation, after the sort.
  if (ByteBuffer::InjectedFailureForTesting()) throw std::bad_alloc();
  result.status = HeaderClickStatus(SortDescription(t, s.Spec), ShownRowCount(t), seconds.count());
  return result;
}

CommandResult HeaderClickCommand(Table& t, SortState& s, int32_t column, bool shift,
                                 Variant variant, SortHeader& header) {
  const HeaderClickResult click = TimedHeaderClick(t, s, column, shift, variant, header);
  CommandResult result;
  result.sort = click.report;
  result.status = ToUtf8(click.status, t.CodePage);
  // Set for whatever the report says; an exception from the click leaves before this line.
  result.changed = kChangedOrder;
  return result;
}

CommandResult SortOriginalDataCommand(Table& t, SortState& s, SortHeader& header,
                                      const WorkRunner& run) {
  switch (SortOriginalData(t, s, header, run)) {
    case KeptOrder::Kept:
      break;
    case KeptOrder::Stopped: {
      CommandResult stopped;
      stopped.status = window_texts::kCommandStopped;
      return stopped;
    }
    case KeptOrder::OutOfMemory:
      return OutOfMemoryResult();
  }
  // Only a kept order gets here, and its result carries no status text.
  return {};
}

}  // namespace table
