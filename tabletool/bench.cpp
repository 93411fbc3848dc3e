// bench: how long loading and saving a file takes, and the memory it needs.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "commands.h"
#include "core/table.h"
#include "grid/rules/sort.h"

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

  // Typing, then sorts on one column of each kind: the generated table's word (text),
  // count (integer), amount (decimal) and date columns, where the table has them.
  start = std::chrono::steady_clock::now();
  const table::ColumnTypes types = table::ClassifyColumns(t, table::Variant::Zellom);
  std::printf("classify_seconds %.3f\n", SecondsSince(start));
  const struct {
    const char* name;
    int32_t type;
  } kinds[] = {{"text", table::TypeText},
               {"integer", table::TypeInteger},
               {"decimal", table::TypeDecimal},
               {"date", -1}};
  for (const auto& kind : kinds) {
    int32_t column = 0;
    for (int32_t c = 1; c <= t.ColCount && column == 0; ++c) {
      const int32_t type = types[static_cast<size_t>(c)].type;
      const bool isDate = table::IsDateType(type);
      if (kind.type == -1 ? isDate : type == kind.type) column = c;
    }
    // The first text column of the generated table is its id-like word column 2.
    if (kind.type == table::TypeText && t.ColCount >= 2 && types[2].type == table::TypeText)
      column = 2;
    if (column == 0) continue;
    const double before = PeakMegabytes();
    start = std::chrono::steady_clock::now();
    (void)table::SortRows(t, {{column, table::SortDirection::Ascending}}, types, false,
                          table::Variant::Zellom);
    std::printf("sort_%s_column %d\nsort_%s_seconds %.3f\nsort_%s_extra_mb %.1f\n", kind.name,
                column, kind.name, SecondsSince(start), kind.name, PeakMegabytes() - before);
  }
  table::ResetRowOrder(t);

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
  // The file, a handle a cell, the row order's 4 bytes and where the row's record lies (8) a
  // row, and a few MB.
  const double budget =
      fileMegabytes + (cells * 8 + static_cast<double>(t.RowCount) * 12) / (1 << 20) + 64;
  std::printf("rows %d\ncols %d\n", t.RowCount, t.ColCount);
  std::printf("load_seconds %.3f\nsave_seconds %.3f\n", loadSeconds, saveSeconds);
  std::printf("peak_mb_after_load %.1f\npeak_mb %.1f\nbaseline_mb %.1f\n", loadPeak,
              PeakMegabytes(), baseline);
  std::printf("memory_budget_mb %.1f\n", budget);

  // The load the windows run: the same, reporting to a watch every few MB.
  const std::string loadedName = path;
  t = table::Table();
  t.FileName = loadedName;
  table::WorkWatch watch;
  start = std::chrono::steady_clock::now();
  const table::FileResult watched = table::LoadFile(t, &watch);
  std::printf("load_watched_seconds %.3f\n", SecondsSince(start));
  if (!watched.ok) {
    std::fprintf(stderr, "tabletool: %s\n", watched.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tabletool
