// cell_content_bench [ROWS [COLS]]: how long the cell content commands take over the whole
// table (Ctrl+A) of ROWS x COLS cells (default 10,000,000 x 10), and how much each grows the
// edit store.
// cell_content_bench --file FILE: the number and currency formats over the whole table FILE
// holds, where most cells have texts of their own; with the recovery journal kept for FILE, how
// long the format's calls into it keep the calling (the window's) thread, how long its writer
// then takes, and the journal's size and a hash of its records (which a change of how it is made
// must leave as they are).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/journal_keeper.h"
#include "core/reader.h"
#include "core/table.h"
#include "zellom/rules/cell_content.h"

namespace {

// Fills a table with a repeating mix of texts, selects all of it and runs each content command
// once, timing it and noting how far the text arena grew. The sum and the three fills and the date
// share one table, so each step works on what the one before it left. The two number formats each
// get a newly filled table instead, because they need the mixed texts as input. Filling and
// reading the arena size stay outside the timed stretch.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every cell holds one of a hundred texts: numbers, amounts with "$" and ",", and words.
bool Fill(table::Table& t, int32_t rows, int32_t cols) {
  // Reset gives the store its size and must succeed before texts are added or row handles written;
  // a false result ends up as the out of memory message in main.
  if (!t.D.Reset(cols, rows)) return false;
  table::CellHandle texts[100];
  for (int i = 0; i < 100; ++i) {
    std::string text;
    // The kinds alternate by i % 4: i = 4 gives "4938.000000", i = 5 gives "$5,234.56", i = 6
    // gives "-6" and i = 7 gives "word 7".
    switch (i % 4) {
      case 0:
        text = std::to_string(i * 1234.5);
        break;
      case 1:
        text = "$" + std::to_string(i) + ",234.56";
        break;
      case 2:
        text = "-" + std::to_string(i);
        break;
      default:
        text = "word " + std::to_string(i);
    }
    texts[i] = t.D.AddText(text);
  }
  // Rows count from 1 but the handles within a row from 0. Cells share the hundred handles, so the
  // arena holds each text once however large the table is.
  for (int32_t r = 1; r <= rows; ++r) {
    table::CellHandle* row = t.D.RowHandles(r);
    // Adding the column shifts the pattern by one per column: row 1 starts with texts[1],
    // texts[2], and row 99 with texts[99], texts[0]. Neighbouring cells therefore differ in kind.
    for (int32_t c = 0; c < cols; ++c) row[c] = texts[(r + c) % 100];
  }
  t.RowCount = rows;
  t.ColCount = cols;
  // One more title than columns, since titles are indexed from 1 like the columns.
  t.HeaderTitles.assign(static_cast<size_t>(cols) + 1, "T");
  table::ResetRowOrder(t);
  return true;
}

// FNV-1a of the journal's records: every byte after the header, which holds times of its own.
uint64_t RecordsHash(const std::string& journalPath, const std::string& tablePath) {
  std::ifstream in(journalPath, std::ios::binary);
  in.seekg(
      static_cast<std::streamoff>(table::EncodeJournalHeader({.tablePath = tablePath}).size()));
  uint64_t hash = 14695981039346656037ull;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash ^= static_cast<uint8_t>(buffer[i]);
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

// Each format over the whole table as `path` loads, then the same with the journal kept.
int FormatFile(const char* path) {
  char folder[] = "/tmp/cell_content_bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string journals = std::string(folder) + "/";
  for (const bool journal : {false, true}) {
    for (const auto kind : {zellom::FormatKind::Number, zellom::FormatKind::Currency}) {
      table::Table t;
      t.FileName = path;
      if (const table::FileResult loaded = table::LoadFile(t); !loaded.ok) {
        std::fprintf(stderr, "cell_content_bench: %s\n", loaded.error.c_str());
        return 1;
      }
      zellom::Selection all;
      zellom::SelectAll(all, t);
      table::JournalKeeper keeper(journals);
      std::string trouble;
      keeper.SetTroubleHandler([&](const std::string& why) { trouble = why; });
      keeper.Restart(t, true);
      // The format tells the journal as the window's command does, and the time that takes on
      // this thread is measured apart.
      double told = 0;
      double keyWaited = 0;
      const size_t arena = t.D.ArenaSize();
      const auto begin = std::chrono::steady_clock::now();
      const bool ok = zellom::FormatCells(t, all, kind, {});
      const double formatted = SecondsSince(begin);
      if (journal) {
        t.Changes = &keeper;
        const auto tell = std::chrono::steady_clock::now();
        table::NoteBlockChanged(t, 0, t.RowCount - 1, 0, t.ColCount - 1);
        told = SecondsSince(tell);
        t.Changes = nullptr;
        // A keystroke at once: a change of the table waits until the journal has what it reads
        // of the block, and leaves what it writes as it is.
        const auto keystroke = std::chrono::steady_clock::now();
        if (!t.D.ReplaceCell(1, 1, "typed")) return 1;
        keyWaited = SecondsSince(keystroke);
      }
      std::printf("  %-28s %8.3f s  store +%zu bytes%s  (%d rows x %d columns)\n",
                  kind == zellom::FormatKind::Number ? "format as number" : "format as currency",
                  formatted, t.D.ArenaSize() - arena, ok ? "" : "  FAILED", t.RowCount, t.ColCount);
      if (!journal) continue;
      const auto flush = std::chrono::steady_clock::now();
      const bool kept = keeper.FlushNow();
      const double flushed = SecondsSince(flush);
      const std::string journalPath = keeper.JournalPathFor(t.FileName);
      std::ifstream file(journalPath, std::ios::binary | std::ios::ate);
      std::printf(
          "    journal: the block told %.4f s on this thread (a change at once waited %.3f s), "
          "written %.3f s after, %.1f MB%s, records hash %016llx\n",
          told, keyWaited, flushed, static_cast<double>(file.tellg()) / 1048576.0,
          kept ? "" : ("  FAILED: " + trouble).c_str(),
          static_cast<unsigned long long>(RecordsHash(journalPath, t.FileName)));
      keeper.Discard();
    }
  }
  rmdir(folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--file") return FormatFile(argv[2]);
  const int32_t rows = argc > 1 ? std::atoi(argv[1]) : 10'000'000;
  const int32_t cols = argc > 2 ? std::atoi(argv[2]) : 10;
  if (rows < 1 || cols < 1) {
    std::fprintf(stderr, "usage: cell_content_bench [ROWS >= 1 [COLS >= 1]]\n");
    return 2;
  }
  table::Table t;
  const auto start = std::chrono::steady_clock::now();
  if (!Fill(t, rows, cols)) {
    std::fprintf(stderr, "cell_content_bench: out of memory\n");
    return 1;
  }
  std::printf("%d rows x %d columns (filled in %.3f s)\n", rows, cols, SecondsSince(start));
  zellom::Selection all;
  zellom::SelectAll(all, t);

  const auto now = std::chrono::system_clock::now();
  const struct {
    const char* name;
    bool (*run)(table::Table&, const zellom::Selection&, std::chrono::system_clock::time_point);
  } steps[] = {
      {"sum",
       [](table::Table& t, const zellom::Selection& s, std::chrono::system_clock::time_point) {
         return !zellom::SumSelectedCells(t, s).empty();
       }},
      {"fill column right",
       [](table::Table& t, const zellom::Selection& s, std::chrono::system_clock::time_point) {
         return zellom::FillColumnRight(t, s);
       }},
      {"fill row down",
       [](table::Table& t, const zellom::Selection& s, std::chrono::system_clock::time_point) {
         return zellom::FillRowDown(t, s);
       }},
      {"fill corner all",
       [](table::Table& t, const zellom::Selection& s, std::chrono::system_clock::time_point) {
         return zellom::FillCornerAll(t, s);
       }},
      {"insert date",
       [](table::Table& t, const zellom::Selection& s, std::chrono::system_clock::time_point now) {
         return zellom::FormatCells(t, s, zellom::FormatKind::Date, now);
       }},
  };
  for (const auto& step : steps) {
    const size_t arena = t.D.ArenaSize();
    const auto begin = std::chrono::steady_clock::now();
    const bool ok = step.run(t, all, now);
    std::printf("  %-28s %8.3f s  store +%zu bytes%s\n", step.name, SecondsSince(begin),
                t.D.ArenaSize() - arena, ok ? "" : "  FAILED");
  }
  // The formats on the mixed texts again: the fills and the date above replaced them.
  t = table::Table();
  for (const auto kind : {zellom::FormatKind::Number, zellom::FormatKind::Currency}) {
    table::Table fresh;
    if (!Fill(fresh, rows, cols)) return 1;
    const size_t arena = fresh.D.ArenaSize();
    const auto begin = std::chrono::steady_clock::now();
    const bool ok = zellom::FormatCells(fresh, all, kind, now);
    std::printf("  %-28s %8.3f s  store +%zu bytes%s\n",
                kind == zellom::FormatKind::Number ? "format as number" : "format as currency",
                SecondsSince(begin), fresh.D.ArenaSize() - arena, ok ? "" : "  FAILED");
  }
  return 0;
}
