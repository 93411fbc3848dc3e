// A process that edits a table with a journal kept, for a test to kill at any moment:
//   journal_child TABLE FOLDER SEED EDITS FLUSH_EVERY
// loads TABLE (or, when it is empty, makes the untitled sample of random_table_edits.h, which
// has no file), keeps its journal in FOLDER (ending in '/'), makes EDITS random edits from SEED
// (random_table_edits.h), a short pause after each, and after every FLUSH_EVERY edits writes
// the journal itself and prints "flushed N" once the first N edits are on disk. The keeper's
// own thread writes in between too.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/journal_keeper.h"
#include "core/table.h"
#include "random_table_edits.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: journal_child TABLE FOLDER SEED EDITS FLUSH_EVERY\n");
    return 2;
  }
  table::Table t;
  t.FileName = argv[1];
  table::JournalKeeper keeper(argv[2]);
  if (t.FileName.empty()) {
    table::testing::MakeUntitledSample(t);
    keeper.RestartUntitled(t);
  } else if (table::LoadFile(t).ok) {
    // As a load starts it: cells of the file are journaled by where their bytes are.
    keeper.Restart(t, true);
  } else {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  t.Changes = &keeper;
  table::testing::RandomTableEdits edits(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  const int count = std::atoi(argv[4]);
  const int flushEvery = std::atoi(argv[5]);
  for (int i = 1; i <= count; ++i) {
    if (!edits.Edit(t)) {
      std::fprintf(stderr, "edit %d failed\n", i);
      return 1;
    }
    if (i % flushEvery == 0 && keeper.FlushNow()) {
      std::printf("flushed %d\n", i);
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  if (!keeper.FlushNow()) return 1;
  std::printf("flushed %d\n", count);
  std::fflush(stdout);
  return 0;
}
