// Any settings file reads and writes back without trouble.

#include <cstdint>
#include <string_view>

#include "core/ini_file.h"

// Loads arbitrary bytes as settings, stores them again as a value, and traps unless Left, set with
// a leading space, reads back as 200 from the written text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  table::IniFile ini(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ini.Get("All", "Left");
  ini.Set("All", "Left", " 200", false);
  ini.Set("All", "FindThis", std::string_view(reinterpret_cast<const char*>(data), size));
  const table::IniFile back(ini.Text());
  if (back.Get("All", "Left") != "200") __builtin_trap();
  return 0;
}
