#pragma once

// Replace All: every match in the table, or in its selection, replaced in one command. The new
// texts are worked out first, on every thread and without changing the table, so that ESC or
// a replacement that cannot be made leaves every cell as it was; then they are stored, each
// changed cell through the cell store and told to the table's journal. A cell whose text stays
// the same keeps its handle.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grid/rules/find_pattern.h"
#include "grid/rules/find_scan.h"

namespace table {

struct Table;

// The new texts of the cells a Replace All changes.
struct ReplacePlan {
  struct Cell {
    int32_t col;  // storage coordinates, from 1
    int32_t row;
    uint64_t offset;  // into its part's bytes
    uint64_t length;
  };
  struct Part {
    std::vector<Cell> cells;
    std::string bytes;
  };
  std::vector<Part> parts;  // one per thread
  bool stopped = false;
  bool outOfMemory = false;
  // The pattern gave up on a cell (FindPattern::GaveUp): the plan holds no cell.
  bool gaveUp = false;
  // Why the replacement could not be made (a group the pattern lacks); empty when it could.
  std::string error;

  int64_t Cells() const;
};

// Works out the new text of every cell of `scope` that matches, with `prepared` from
// CellMatcher::PreparedReplacement. Reads the table only.
ReplacePlan PlanReplaceAll(const Table& t, const FindPattern& pattern, std::string_view prepared,
                           const FindScope& scope, const ScanWatch& watch = {});

struct ReplaceApplied {
  int64_t changed = 0;
  bool outOfMemory = false;  // the cells stored before memory ran out keep their new texts
};

class ChangeNotes;

// Stores a plan that was neither stopped nor failed nor given up a slice at a time, so that the
// window can paint between slices; the journal hears of the cells once all are stored.
class ReplaceStore {
 public:
  ReplaceStore(Table& t, ReplacePlan& plan);
  ~ReplaceStore();
  ReplaceStore(const ReplaceStore&) = delete;
  ReplaceStore& operator=(const ReplaceStore&) = delete;

  // Stores up to `cells` more cells; true once all are stored or memory ran out.
  bool Store(int64_t cells);
  double Fraction() const;
  // Tells the journal of what was stored and sets Dirty when a cell changed.
  ReplaceApplied Finish();

 private:
  Table& t_;
  ReplacePlan& plan_;
  std::unique_ptr<ChangeNotes> notes_;
  int64_t total_ = 0;
  size_t part_ = 0;
  size_t next_ = 0;
  ReplaceApplied applied_;
};

// The whole plan at once.
ReplaceApplied ApplyReplacePlan(Table& t, ReplacePlan& plan);

// "1,204 cells match", "1 cell matches"; "1,204 cells changed".
std::string MatchCountText(int64_t cells);
std::string ChangedCountText(int64_t cells);

}  // namespace table
