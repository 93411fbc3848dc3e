// bench: how long loading and saving a file takes, and the memory it needs.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/table.h"

namespace tabletool {
namespace {

double PeakMegabytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int Bench(const Args& args) {
  if (args.size() != 1) return Usage("bench takes one FILE");
  const std::string& path = args[0];
  table::Table t;
  t.FileName = path;

  const double baseline = PeakMegabytes();
  auto start = std::chrono::steady_clock::now();
  const table::FileResult loaded = table::LoadFile(t);
  const double loadSeconds = SecondsSince(start);
  if (!loaded.ok) {
    std::fprintf(stderr, "tabletool: %s\n", loaded.error.c_str());
    return 1;
  }
  const double loadPeak = PeakMegabytes();
  const int64_t fileBytes = t.FileStamp.size;

  // Save beside the file, so the save writes to the same file system as the original.
  t.FileName = path + ".bench-" + std::to_string(getpid()) + ".tmp";
  start = std::chrono::steady_clock::now();
  const table::FileResult saved = table::SaveFile(t);
  const double saveSeconds = SecondsSince(start);
  unlink(t.FileName.c_str());
  if (!saved.ok) {
    std::fprintf(stderr, "tabletool: %s\n", saved.error.c_str());
    return 1;
  }

  const double fileMegabytes = static_cast<double>(fileBytes) / (1 << 20);
  const double cells = static_cast<double>(t.RowCount) * t.ColCount;
  const double budget = fileMegabytes + cells * 8 / (1 << 20) + 64;
  std::printf("rows %d\ncols %d\n", t.RowCount, t.ColCount);
  std::printf("load_seconds %.3f\nsave_seconds %.3f\n", loadSeconds, saveSeconds);
  std::printf("peak_mb_after_load %.1f\npeak_mb %.1f\nbaseline_mb %.1f\n", loadPeak, PeakMegabytes(), baseline);
  std::printf("memory_budget_mb %.1f\n", budget);
  return 0;
}

}  // namespace tabletool
