#include "grid/rules/command_runner.h"

#include <atomic>
#include <cassert>
#include <new>

namespace table {
namespace {

class FileCheckHold {
 public:
  FileCheckHold(CommandHost& host, bool holds) : host_(holds ? &host : nullptr) {
    if (host_ != nullptr) host_->HoldFileCheck();
  }
  ~FileCheckHold() {
    if (host_ != nullptr) host_->ReleaseFileCheck();
  }
  FileCheckHold(const FileCheckHold&) = delete;
  FileCheckHold& operator=(const FileCheckHold&) = delete;

 private:
  CommandHost* host_;
};

#ifndef NDEBUG
// Stands between the table and its journal while a command runs, to see whether the command
// told it anything. Loads tell it from their worker thread.
class ChangeWitness final : public TableChangeSink {
 public:
  explicit ChangeWitness(Table& t) : t_(t), sink_(t.Changes), wasDirty_(t.Dirty != 0) {
    t.Changes = this;
  }
  ~ChangeWitness() override {
    // A command that gave the table a sink of its own keeps it.
    if (t_.Changes == this) t_.Changes = sink_;
  }
  ChangeWitness(const ChangeWitness&) = delete;
  ChangeWitness& operator=(const ChangeWitness&) = delete;

  // A command that marked the table changed told the journal what it changed, unless it put
  // another table in place of the old one or says that it only marked it.
  void Check(const CommandResult& result) const {
    const bool markedChanged = !wasDirty_ && t_.Dirty != 0;
    assert(!markedChanged || told_ || (result.changed & (kChangedTable | kMarkedChanged)) != 0);
    (void)markedChanged;
    (void)result;
  }

  void CellChanged(const Table& t, int32_t col, int32_t storageRow) override {
    Told();
    if (sink_ != nullptr) sink_->CellChanged(t, col, storageRow);
  }
  void BlockChanged(const Table& t, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                    int32_t lastRow) override {
    Told();
    if (sink_ != nullptr) sink_->BlockChanged(t, firstCol, lastCol, firstRow, lastRow);
  }
  void BlockFilled(const Table& t, int32_t firstCol, int32_t lastCol, int32_t firstRow,
                   int32_t lastRow, std::string_view text) override {
    Told();
    if (sink_ != nullptr) sink_->BlockFilled(t, firstCol, lastCol, firstRow, lastRow, text);
  }
  void RowOrderInEffect(const Table& t) override {
    if (sink_ != nullptr) sink_->RowOrderInEffect(t);
  }
  void ShapeChanged(const ShapeChange& change, std::string_view insertedTitle) override {
    Told();
    if (sink_ != nullptr) sink_->ShapeChanged(change, insertedTitle);
  }
  void TitleChanged(const Table& t, int32_t col) override {
    Told();
    if (sink_ != nullptr) sink_->TitleChanged(t, col);
  }
  void RowsReordered(std::span<const int32_t> order) override {
    Told();
    if (sink_ != nullptr) sink_->RowsReordered(order);
  }
  void ReencodedToUtf8() override {
    Told();
    if (sink_ != nullptr) sink_->ReencodedToUtf8();
  }
  // How the rows are shown is no change of the table.
  void SortChanged(std::string_view sortOrder) override {
    if (sink_ != nullptr) sink_->SortChanged(sortOrder);
  }
  void StoredCellsChanged(const Table& t, int32_t firstCol, int32_t lastCol,
                          const BlockRows& rows) override {
    Told();
    if (sink_ != nullptr) sink_->StoredCellsChanged(t, firstCol, lastCol, rows);
  }
  void CodePageChanged(const Table& t) override {
    Told();
    if (sink_ != nullptr) sink_->CodePageChanged(t);
  }

 private:
  void Told() { told_.store(true, std::memory_order_relaxed); }

  Table& t_;
  TableChangeSink* sink_;
  bool wasDirty_;
  std::atomic<bool> told_{false};
};
#else
class ChangeWitness {
 public:
  explicit ChangeWitness(Table&) {}
  void Check(const CommandResult&) const {}
};
#endif

}  // namespace

bool CommandHost::RunLongWork(const WatchedWork& work, const char*) {
  WorkWatch watch;
  work(watch);
  return !watch.Stopped();
}

WorkRunner LongWorkRunner(CommandHost& host, const char* doing) {
  return [&host, doing](const WatchedWork& work) {
    // A long command inside another's work (none does so) runs as part of it.
    if (host.working_) return host.RunLongWork(work, doing);
    host.working_ = true;
    bool ended = false;
    try {
      ended = host.RunLongWork(work, doing);
    } catch (...) {
      host.working_ = false;
      throw;
    }
    host.working_ = false;
    if (!ended) host.waiting_.clear();
    return ended;
  };
}

namespace {

void RunNow(CommandHost& host, const CommandRun& run, const Command& command) {
  CommandResult result;
  try {
    if (run.endsEdit) host.EndRunningEdit();
    const FileCheckHold hold(host, run.holdsFileCheck);
    const ChangeWitness witness(host.CommandTable());
    UndoHistory* history = host.History();
    if (history != nullptr) history->BeginStep(host.CommandTable(), run.continuesStep);
    try {
      result = command();
    } catch (const std::bad_alloc&) {
      result = OutOfMemoryResult();
    }
    // Whatever the command changed, also part way, is one step.
    if (history != nullptr && result.stopped) {
      history->DropStep(host.CommandTable());
    } else if (history != nullptr) {
      UndoHistory::StepEnd end = history->EndStep(host.CommandTable(), run.undoName);
      if (end.takenBack) {
        // Nothing changes that could not be undone.
        std::vector<ShapeChange> shapes = std::move(result.shapeChanges);
        shapes.insert(shapes.end(), end.undone.begin(), end.undone.end());
        result = CommandResult::RefusedWith(window_texts::kUndoNotKept);
        result.shapeChanges = std::move(shapes);
        result.changed = kMarkedChanged;
      }
      if (history->TakeDroppedNotice() && !result.status)
        result.status = window_texts::kUndoStepsDropped;
    }
    witness.Check(result);
  } catch (const std::bad_alloc&) {
    result = OutOfMemoryResult();
  }
  result.refresh |= run.refresh;
  try {
    host.ApplyResult(result);
  } catch (const std::bad_alloc&) {
    // Showing the result took memory there was none of: the least that says so.
    CommandResult failed = OutOfMemoryResult();
    failed.refresh = run.refresh;
    try {
      host.ApplyResult(failed);
    } catch (const std::bad_alloc&) {
    }
  }
}

}  // namespace

void RunCommand(CommandHost& host, const CommandRun& run, const Command& command) {
  if (host.working_) {
    try {
      host.waiting_.emplace_back(run, command);
    } catch (const std::bad_alloc&) {
      // No room to keep it: refused, as a command that ran out of memory is.
      host.ApplyResult(OutOfMemoryResult());
    }
    return;
  }
  RunNow(host, run, command);
  while (!host.working_ && !host.waiting_.empty()) {
    const std::pair<CommandRun, Command> next = std::move(host.waiting_.front());
    host.waiting_.pop_front();
    RunNow(host, next.first, next.second);
  }
}

}  // namespace table
