// Any settings file, however hostile (binary, broken lines, huge numbers, broken UTF-8), is
// read into settings of either program without trouble, and what is then saved reads back
// and saves again as the same file. The file's text is read and made in memory, by the very
// functions Settings runs on either side of the file, so that a run tries thousands of inputs
// a second.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view hostile(reinterpret_cast<const char*>(data), size);
  for (const table::Variant variant : {table::Variant::Zellom, table::Variant::Plankwright}) {
    table::ProgramSettings s = table::DefaultSettings(variant);
    (void)table::GetSettingsText(variant, hostile, s);
    const std::string first = table::SavedSettingsText(variant, "", s);
    table::ProgramSettings back = table::DefaultSettings(variant);
    if (!table::GetSettingsText(variant, first, back)) __builtin_trap();
    if (table::SavedSettingsText(variant, "", back) != first) __builtin_trap();
  }
  return 0;
}
