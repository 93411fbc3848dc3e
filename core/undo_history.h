#pragma once

// Many levels of undo and redo for one table. A step is what one command changed of the
// table's stored data: cells, the rows' records as read, rows and columns, titles, the kept
// row order and the code page. Everything is named by where it is stored (storage row,
// column), never by where it is shown, so a sort, an unsort, a scroll or a new selection
// between a command and its undo changes nothing of what the undo puts back.
//
// Steps are recorded without the commands' help: while a step is open the history watches
// the table's cell store (CellWatch), which tells it of every handle and record before it
// changes, and the table-shape operations tell it of theirs; the titles and the code page are
// compared with the history's own copy when the step ends. A step keeps the 8-byte handles,
// not the texts: the store never overwrites the bytes of a handle the history holds (ReplaceCell
// asks first, MayGiveBack), and a load, which frees the arenas, clears the history.
//
// Steps undo and redo in order, so a step always meets the table as it left it, apart from
// the display order: a step whose rows were deleted later is undone after the delete was.
// Undo and redo change the table through the operations and Note functions every command
// uses, so the recovery journal keeps them as changes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cell_store.h"
#include "code_page.h"
#include "table_shape.h"

namespace table {

struct Table;
class UndoAction;

// What an undo or a redo did, for the window and the program's views to follow.
struct UndoOutcome {
  enum class Result { Done, NothingToDo, OutOfMemory };
  Result result = Result::NothingToDo;
  // The step's name ("Paste (3 x 2 cells)").
  std::string name;
  // The shape changes made, in order: the grid, the sort and the selection follow them.
  std::vector<ShapeChange> shapeChanges;
  // The cells the step put back or made again, in storage coordinates from 1 (col, row) as
  // they were when each was changed; the program's selection may cover them. Empty, with
  // `cellsUnknown`, when memory ran out listing them.
  std::vector<std::pair<int32_t, int32_t>> cells;
  bool cellsUnknown = false;
};

// The titles and the code page, and the title line as read, at one end of a step.
struct TableFacts {
  std::vector<std::string> titles;
  AnsiCodePage codePage = AnsiCodePage::Utf8;
  std::string titleLine;
  std::vector<std::string> titlesAsRead;
  bool operator==(const TableFacts&) const = default;
};

struct UndoStep {
  uint64_t id = 0;
  // The command's name, and with the size of what it changed (NameWithSize).
  std::string baseName;
  std::string name;
  // In the order they were made.
  std::vector<std::unique_ptr<UndoAction>> actions;
  // The facts at the other end of the step, when the step changed them.
  std::optional<TableFacts> facts;
  // The rows' records are kept for the delimiter the table had: written with another, they
  // are not the rows' lines any more (UseDelimiter), and are not given back.
  char delimiter = ',';
  // Whether it took more than the budget to keep: it cannot be undone.
  bool lost = false;
  // Whether memory ran out keeping it: from then on the command may change nothing more, and
  // what it changed is taken back at its end.
  bool failed = false;
  size_t bytes = 0;
};

class UndoHistory final : private CellWatch {
 public:
  UndoHistory();
  ~UndoHistory() override;
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;
  // Only between commands, while no store is watched (a state built and returned by a test).
  UndoHistory(UndoHistory&&) noexcept;
  UndoHistory& operator=(UndoHistory&&) noexcept;

  // The least memory all steps together may keep; more for a table that holds more than four
  // times this (a quarter of what it holds).
  static constexpr size_t kLeastBudget = size_t{64} << 20;
  // The budget is kLeastBudget or a quarter of the table's memory; tests and benchmarks may
  // set another (0: back to that rule).
  void SetBudgetForTesting(size_t bytes) { budgetForTesting_ = bytes; }

  // A command begins: changes to t's stored data are recorded until EndStep. `continues`: the
  // command goes on with the step of the command before it when nothing ran between (the
  // keystrokes of one edit).
  void BeginStep(Table& t, bool continues);
  // How a step ended.
  struct StepEnd {
    // Memory ran out keeping the command's changes: they were taken back, so that nothing
    // changed that cannot be undone. `undone` holds the shape changes that took them back.
    bool takenBack = false;
    std::vector<ShapeChange> undone;
  };
  // The open step is about to record `cells` cells changed along `runs` rows or columns (a
  // command that knows, as Cut and Delete do): room for them, as far as the budget goes, is taken
  // at once, so that the window's thread never waits while the record copies itself to grow.
  // Throws std::bad_alloc when there is no room: the change is refused, as a cell that cannot be
  // kept is.
  void ExpectCells(const Table& t, uint64_t cells, uint64_t runs);
  // The command ended: its changes are one step named `name`, when there were any. The redo
  // stack goes, and the oldest steps go while all of them take more than the budget (a step
  // bigger than the budget is not kept, and takes every step before it along). A table left
  // clean (saved, or just loaded) is the state the history counts as saved.
  StepEnd EndStep(Table& t, std::string_view name);
  // The command ended having put back all it changed (ESC stopped it part way): its step is
  // forgotten, and the steps to undo and redo stay as they were. A step that went on from the
  // one before ends as EndStep ends it.
  void DropStep(Table& t);

  // Undoes the newest step, or redoes the step undone last; marks the table changed or, when
  // it arrives back at the saved state, unchanged. NothingToDo when the stack is empty; a
  // call inside a command's step first drops that step (empty, since the command only
  // undoes). OutOfMemory: the step was applied part way and the history is cleared.
  UndoOutcome Undo(Table& t);
  UndoOutcome Redo(Table& t);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }
  // Memory held by every step.
  size_t MemoryBytes() const;
  // True once after steps were first let go to keep within the budget, and after a step too
  // big to keep took the ones before it along: the status line says so.
  bool TakeDroppedNotice();

  // Both stacks go (a load or a reload replaced the table, or its arenas are about to go).
  void Clear();

 private:
  // CellWatch
  void HandleChanging(int32_t col, int32_t row, CellHandle old) override;
  void RecordForgetting(int32_t row) override;
  void RecordsForgetting(ByteBuffer& spans) override;
  void RowsReordered(const std::vector<int32_t>& order) override;
  bool MayGiveBack(int32_t col, int32_t row) const override;
  void CellsExpected(const Table& t, uint64_t cells, uint64_t runs) override {
    ExpectCells(t, cells, runs);
  }
  bool ShapeChanging(const Table& t, const ShapeChange& change) override;
  void ShapeChangeMade(const Table& t, const ShapeChange& change, ShapeResult result,
                       std::string_view title) override;

  // The cell action the next cell change goes into.
  class CellsAction& OpenCells();
  // Runs `record` for the open step; memory that runs out loses the step.
  template <typename Record>
  void Recording(Record&& record);
  // The same for a change about to be made: when it cannot be kept, it is refused (throws).
  template <typename Record>
  void RecordingOrRefusing(Record&& record);
  void Lose();
  size_t Budget(const Table& t) const;
  void KeepWithinBudget(const Table& t);
  // The table left clean is the saved state; left changed where the saved state was, it is not.
  void MarkSavedState(const Table& t);
  uint64_t CurrentId() const;
  void ApplyFacts(Table& t, UndoStep& step);
  UndoOutcome Apply(Table& t, bool undo);
  void StopWatching();

  std::deque<UndoStep> undo_;
  std::vector<UndoStep> redo_;
  std::optional<UndoStep> open_;
  std::unique_ptr<UndoAction> pendingShape_;
  Table* watched_ = nullptr;
  // The facts as the last step left them, and the delimiter.
  TableFacts facts_;
  char delimiter_ = ',';
  bool factsKnown_ = false;
  // The newest step may take the next command's changes too (continues).
  bool openForMore_ = false;
  uint64_t nextId_ = 1;
  // The state below the oldest step, and the state the table was last saved in.
  uint64_t baseId_ = 0;
  uint64_t savedId_ = 0;
  size_t bytes_ = 0;
  size_t budgetForTesting_ = 0;
  bool droppedNotice_ = false;
  bool droppedTold_ = false;
  int32_t dirtyAtBegin_ = 0;
};

}  // namespace table
