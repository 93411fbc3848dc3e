// Any settings file, however hostile (binary, broken lines, huge numbers, broken UTF-8), is
// read into settings of either program without trouble, and what is then saved reads back
// and saves again as the same file.

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/settings.h"

namespace {

// A save flushes the file to disk: in memory (/dev/shm) that costs nothing.
std::string Scratch(const char* name) {
  const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/fuzz_settings_" + std::to_string(getpid()) + "_" + name + ".ini";
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The three files go when the run ends.
struct Scratches {
  std::string hostile = Scratch("in");
  std::string first = Scratch("first");
  std::string second = Scratch("second");
  ~Scratches() {
    for (const std::string* path : {&hostile, &first, &second}) unlink(path->c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratches files;
  const std::string& hostile = files.hostile;
  const std::string& first = files.first;
  const std::string& second = files.second;
  for (const table::Variant variant : {table::Variant::Zellom, table::Variant::Plankwright}) {
    Write(hostile, data, size);
    table::ProgramSettings s = table::DefaultSettings(variant);
    (void)table::Settings(table::SettingsMode::Get, variant, hostile, s);
    unlink(first.c_str());
    unlink(second.c_str());
    if (!table::Settings(table::SettingsMode::Save, variant, first, s).ok) __builtin_trap();
    table::ProgramSettings back = table::DefaultSettings(variant);
    if (!table::Settings(table::SettingsMode::Get, variant, first, back).ok) __builtin_trap();
    if (!table::Settings(table::SettingsMode::Save, variant, second, back).ok) __builtin_trap();
    if (Read(first) != Read(second)) __builtin_trap();
  }
  return 0;
}
