#pragma once

// Searches over a whole table, or its selected part, in storage order on every thread: cells
// are read as they lie in memory, neighbouring cells of the file as one run of bytes, whatever
// order the rows are shown in. A match's place in the displayed order comes from its row's
// display position, so a sorted table is searched as fast as an unsorted one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/work_watch.h"
#include "grid/rules/find.h"
#include "grid/rules/find_pattern.h"

namespace table {

struct Table;

// A block of display cells, 0-based, both ends included.
struct FindBlock {
  int32_t fromRow = 0;
  int32_t toRow = 0;
  int32_t fromCol = 0;
  int32_t toCol = 0;
};

// The cells a search looks at: every cell, or (`inSelection`) those in any of `blocks`; a cell
// in two blocks counts once.
// The rows a row filter hides are no part of it, unless `hiddenRowsToo` (the filter's own scan,
// whose blocks then number the hidden rows by their places in DX too).
struct FindScope {
  bool inSelection = false;
  std::vector<FindBlock> blocks;
  bool hiddenRowsToo = false;
};

// How the window watches a long scan: the scan stops soon after `stop` is set (ESC), and adds
// the rows it has done to `rowsDone` as it goes.
struct ScanWatch {
  const std::atomic<bool>* stop = nullptr;
  std::atomic<int64_t>* rowsDone = nullptr;
  // A long command's watch: it hears the rows done and can stop the scan too.
  WorkWatch* work = nullptr;

  bool Stopped() const {
    return (stop != nullptr && stop->load(std::memory_order_relaxed)) ||
           (work != nullptr && work->Stopped());
  }
};

// The number of cells of `scope` that match; nothing when the watch stopped it.
std::optional<int64_t> CountMatches(const Table& t, const FindPattern& pattern,
                                    const FindScope& scope, const ScanWatch& watch = {});

// The first cell of `range`, in its direction, that lies in `scope` and matches (numbered as
// FindRange numbers them); nothing when none does or the watch stopped the search.
std::optional<int64_t> FindInStorageOrder(const Table& t, const FindPattern& pattern,
                                          const FindRange& range, const FindScope& scope,
                                          const ScanWatch& watch = {});

// Calls `visit` for every matching cell of `scope`, from as many threads as ScanThreads says,
// each with its own thread number and matcher; storage coordinates from 1. Returns false when
// the watch stopped it.
using MatchVisitor = std::function<void(int thread, CellMatcher& matcher, int32_t col,
                                        int32_t storageRow, std::string_view cell)>;
bool ForEachMatch(const Table& t, const FindPattern& pattern, const FindScope& scope,
                  const ScanWatch& watch, const MatchVisitor& visit);
int ScanThreads(const Table& t);

// Whether every row is shown where it is stored (no sort, or the kept order, and no row hidden).
bool ShownInStorageOrder(const Table& t);

}  // namespace table
