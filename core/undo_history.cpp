#include "undo_history.h"

#include <algorithm>
#include <new>
#include <utility>

#include "table.h"
#include "undo_actions.h"

namespace table {
namespace {

bool SameFacts(const Table& t, const TableFacts& facts) {
  return t.CodePage == facts.codePage && t.HeaderTitles == facts.titles &&
         t.TitleLineAsRead == facts.titleLine && t.TitlesAsRead == facts.titlesAsRead;
}

TableFacts FactsOf(const Table& t) {
  return {t.HeaderTitles, t.CodePage, t.TitleLineAsRead, t.TitlesAsRead};
}

size_t FactsBytes(const TableFacts& facts) {
  size_t bytes = sizeof facts + facts.titleLine.capacity();
  for (const std::string& title : facts.titles) bytes += sizeof title + title.capacity();
  for (const std::string& title : facts.titlesAsRead) bytes += sizeof title + title.capacity();
  return bytes;
}

size_t StepBytes(const UndoStep& step) {
  size_t bytes = sizeof step + step.name.capacity();
  for (const auto& action : step.actions) bytes += action->Bytes();
  if (step.facts) bytes += FactsBytes(*step.facts);
  return bytes;
}

// The step's name with the size of what it changed: "Paste (3 x 2 cells)" for a block, "Replace
// (5 cells)" for cells here and there; nothing for one cell or for rows and columns.
std::string NameWithSize(std::string_view name, const UndoStep& step) {
  std::string named(name);
  uint64_t cells = 0;
  const CellsAction* only = nullptr;
  for (const auto& action : step.actions) {
    const auto* changed = dynamic_cast<const CellsAction*>(action.get());
    if (changed == nullptr) return named;
    cells += changed->CellCount();
    only = step.actions.size() == 1 ? changed : nullptr;
  }
  if (cells <= 1) return named;
  int32_t rows = 0;
  int32_t cols = 0;
  if (only != nullptr && only->Rectangle(&rows, &cols)) {
    return named + " (" + std::to_string(rows) + " x " + std::to_string(cols) + " cells)";
  }
  return named + " (" + std::to_string(cells) + " cells)";
}

}  // namespace

UndoHistory::UndoHistory() = default;
UndoHistory::UndoHistory(UndoHistory&&) noexcept = default;
UndoHistory& UndoHistory::operator=(UndoHistory&&) noexcept = default;

UndoHistory::~UndoHistory() { StopWatching(); }

void UndoHistory::StopWatching() {
  if (watched_ != nullptr && watched_->D.Watch() == this) watched_->D.SetWatch(nullptr);
  watched_ = nullptr;
}

void UndoHistory::Clear() {
  StopWatching();
  undo_.clear();
  redo_.clear();
  open_.reset();
  pendingShape_.reset();
  factsKnown_ = false;
  openForMore_ = false;
  droppedTold_ = false;
  bytes_ = 0;
  // The table that comes is a state of its own, the saved one unless the end of the command
  // finds it changed (EndStep).
  baseId_ = nextId_++;
  savedId_ = baseId_;
}

uint64_t UndoHistory::CurrentId() const { return undo_.empty() ? baseId_ : undo_.back().id; }

size_t UndoHistory::MemoryBytes() const { return bytes_; }

bool UndoHistory::TakeDroppedNotice() { return std::exchange(droppedNotice_, false); }

size_t UndoHistory::Budget(const Table& t) const {
  if (budgetForTesting_ != 0) return budgetForTesting_;
  const size_t held = t.D.ContentSize() + t.D.ArenaSize() + t.D.HandleBytes();
  return std::max(kLeastBudget, held / 4);
}

void UndoHistory::BeginStep(Table& t, bool continues) {
  StopWatching();
  dirtyAtBegin_ = t.Dirty;
  pendingShape_.reset();
  if (!factsKnown_) {
    facts_ = FactsOf(t);
    delimiter_ = t.Delimiter;
    factsKnown_ = true;
  }
  if (continues && openForMore_ && !undo_.empty()) {
    open_ = std::move(undo_.back());
    undo_.pop_back();
    bytes_ -= open_->bytes;
  } else {
    open_.emplace();
  }
  openForMore_ = continues;
  watched_ = &t;
  t.D.SetWatch(this);
}

UndoHistory::StepEnd UndoHistory::EndStep(Table& t, std::string_view name) {
  StopWatching();
  pendingShape_.reset();
  const bool continues = std::exchange(openForMore_, false);
  StepEnd end;
  if (!open_) {
    MarkSavedState(t);
    return end;
  }
  UndoStep step = std::move(*open_);
  open_.reset();
  if (step.failed) {
    end.takenBack = true;
    UndoOutcome out;
    UndoContext context{true, out};
    try {
      for (auto action = step.actions.rbegin(); action != step.actions.rend(); ++action)
        (*action)->Undo(t, context);
      t.Dirty = dirtyAtBegin_;
    } catch (const std::bad_alloc&) {
      Clear();
    }
    end.undone = std::move(out.shapeChanges);
    return end;
  }
  if (t.Delimiter != delimiter_) {
    // Written with another delimiter, the records as read are no rows' lines any more: no
    // step gives them back (UndoContext::records), and this one keeps none.
    delimiter_ = t.Delimiter;
    for (const auto& action : step.actions) action->ForgetRecords();
    std::erase_if(step.actions, [](const auto& action) {
      return dynamic_cast<const RecordsAction*>(action.get()) != nullptr;
    });
    facts_.titleLine = t.TitleLineAsRead;
    facts_.titlesAsRead = t.TitlesAsRead;
  }
  step.delimiter = delimiter_;
  if (!step.lost && !SameFacts(t, facts_)) {
    try {
      TableFacts now = FactsOf(t);
      if (!step.facts) step.facts = std::move(facts_);
      facts_ = std::move(now);
    } catch (const std::bad_alloc&) {
      step.lost = true;
    }
  }
  if (step.lost) {
    // What the command changed cannot be given back, and no step before it meets the table
    // as it left it.
    Clear();
    droppedNotice_ = true;
    MarkSavedState(t);
    return end;
  }
  // An edit put back as it was (ESC), a paste of the texts already there: nothing to undo. The
  // cells take their own handles and rows their records back, so that a save writes the rows as
  // read.
  if (!step.facts && step.actions.size() == 1) {
    auto* cells = dynamic_cast<CellsAction*>(step.actions.front().get());
    if (cells != nullptr && cells->ChangesNoText(t)) {
      UndoOutcome out;
      UndoContext context{t.Delimiter == step.delimiter, out};
      cells->Undo(t, context);
      step.actions.clear();
    }
  }
  if (step.actions.empty() && !step.facts) {
    MarkSavedState(t);
    return end;
  }
  if (step.id == 0) {
    redo_.clear();
    step.id = nextId_++;
    std::string base(name.empty() ? "Change" : name);
    step.name = NameWithSize(base, step);
    step.baseName = std::move(base);
  } else {
    step.name = NameWithSize(step.baseName, step);
  }
  for (const auto& action : step.actions) action->Fit();
  step.bytes = StepBytes(step);
  bytes_ = 0;
  for (const UndoStep& redo : redo_) bytes_ += redo.bytes;
  for (const UndoStep& kept : undo_) bytes_ += kept.bytes;
  bytes_ += step.bytes;
  undo_.push_back(std::move(step));
  openForMore_ = continues;
  KeepWithinBudget(t);
  MarkSavedState(t);
  return end;
}

void UndoHistory::DropStep(Table& t) {
  if (open_ && open_->id != 0) {
    (void)EndStep(t, open_->baseName);
    return;
  }
  StopWatching();
  pendingShape_.reset();
  openForMore_ = false;
  open_.reset();
  MarkSavedState(t);
}

void UndoHistory::MarkSavedState(const Table& t) {
  if (t.Dirty == 0) {
    savedId_ = CurrentId();
  } else if (savedId_ == CurrentId()) {
    // Changed and no step to show for it (a restore from the journal, a change that only
    // marked the table): going back here is no return to the saved state.
    savedId_ = 0;
  }
}

void UndoHistory::KeepWithinBudget(const Table& t) {
  const size_t budget = Budget(t);
  while (bytes_ > budget && !undo_.empty()) {
    baseId_ = undo_.front().id;
    bytes_ -= undo_.front().bytes;
    undo_.pop_front();
    // Said once for the table, not at every command that lets one go.
    if (!std::exchange(droppedTold_, true)) droppedNotice_ = true;
    openForMore_ = openForMore_ && !undo_.empty();
  }
}

void UndoHistory::Lose() {
  if (!open_) return;
  open_->lost = true;
  open_->actions.clear();
  open_->actions.shrink_to_fit();
  pendingShape_.reset();
}

template <typename Record>
void UndoHistory::Recording(Record&& record) {
  if (!open_ || open_->lost) return;
  try {
    record();
  } catch (const std::bad_alloc&) {
    Lose();
  }
}

CellsAction& UndoHistory::OpenCells() {
  auto& actions = open_->actions;
  if (!actions.empty()) {
    if (auto* cells = dynamic_cast<CellsAction*>(actions.back().get())) return *cells;
  }
  actions.push_back(std::make_unique<CellsAction>());
  return static_cast<CellsAction&>(*actions.back());
}

template <typename Record>
void UndoHistory::RecordingOrRefusing(Record&& record) {
  if (!open_ || open_->lost) return;
  // Nothing may change that is not kept.
  if (open_->failed) throw std::bad_alloc();
  try {
    record();
  } catch (const std::bad_alloc&) {
    open_->failed = true;
    throw;
  }
}

void UndoHistory::ExpectCells(const Table& t, uint64_t cells, uint64_t runs) {
  if (cells == 0 || !open_ || open_->lost) return;
  // A change that alone takes more than the budget is not kept (HandleChanging): room for that
  // much at most. Without it, the cells could not be kept as they come either: the change is
  // refused.
  RecordingOrRefusing([&] { OpenCells().Reserve(cells, runs, Budget(t)); });
}

void UndoHistory::HandleChanging(int32_t col, int32_t row, CellHandle old) {
  RecordingOrRefusing([&] {
    CellsAction& cells = OpenCells();
    // A cell changed again keeps the handle it had first.
    if (cells.EndsWith(col, row)) return;
    cells.Add(col, row, old);
    // A change that alone takes more than the budget is not kept at all.
    if ((cells.CellCount() & 0xFFFF) == 0 && watched_ != nullptr &&
        cells.UsedBytes() > Budget(*watched_))
      Lose();
  });
}

void UndoHistory::RecordForgetting(int32_t row) {
  RecordingOrRefusing([&] { OpenCells().AddRecord(row); });
}

void UndoHistory::RecordsForgetting(ByteBuffer& spans) {
  Recording([&] { open_->actions.push_back(std::make_unique<RecordsAction>(std::move(spans))); });
}

void UndoHistory::RowsReordered(const std::vector<int32_t>& order) {
  Recording([&] { open_->actions.push_back(std::make_unique<RowOrderAction>(order)); });
}

bool UndoHistory::MayGiveBack(int32_t col, int32_t row) const {
  if (!open_ || open_->lost || open_->actions.empty()) return false;
  const auto* cells = dynamic_cast<const CellsAction*>(open_->actions.back().get());
  return cells != nullptr && cells->EndsWith(col, row);
}

bool UndoHistory::ShapeChanging(const Table& t, const ShapeChange& change) {
  pendingShape_.reset();
  if (!open_ || open_->lost) return true;
  if (open_->failed) return false;
  try {
    switch (change.kind) {
      case ShapeChange::Kind::InsertRows: {
        const int32_t at =
            change.first <= t.RowCount ? t.DX[static_cast<size_t>(change.first)] : t.RowCount + 1;
        pendingShape_ = std::make_unique<InsertRowsAction>(at, change.count);
        break;
      }
      case ShapeChange::Kind::DeleteRows:
        if (change.first >= 1 && change.count >= 1 &&
            int64_t{change.first} + change.count - 1 <= t.RowCount)
          pendingShape_ = std::make_unique<DeleteRowsAction>(t, change.first, change.count);
        break;
      case ShapeChange::Kind::InsertColumns:
      case ShapeChange::Kind::DeleteColumns:
        pendingShape_ = std::make_unique<ColumnsAction>(t, change);
        break;
      case ShapeChange::Kind::MoveRow: {
        if (change.first < 1 || change.first > t.RowCount || change.to < 1 ||
            change.to > t.RowCount)
          break;
        std::vector<int32_t> chain;
        const int32_t step = change.to >= change.first ? 1 : -1;
        for (int32_t r = change.first;; r += step) {
          chain.push_back(t.DX[static_cast<size_t>(r)]);
          if (r == change.to) break;
        }
        if (chain.size() > 1) pendingShape_ = std::make_unique<MoveRowAction>(std::move(chain));
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    // A change that could not be kept is not made.
    return false;
  }
  return true;
}

void UndoHistory::ShapeChangeMade(const Table&, const ShapeChange& change, ShapeResult result,
                                  std::string_view title) {
  std::unique_ptr<UndoAction> made = std::move(pendingShape_);
  if (result != ShapeResult::Done || made == nullptr) return;
  Recording([&] {
    if (change.kind == ShapeChange::Kind::InsertColumns)
      static_cast<ColumnsAction&>(*made).SetTitle(title);
    open_->actions.push_back(std::move(made));
  });
}

void UndoHistory::ApplyFacts(Table& t, UndoStep& step) {
  if (!step.facts) return;
  TableFacts& facts = *step.facts;
  const bool records = t.Delimiter == step.delimiter;
  std::swap(t.HeaderTitles, facts.titles);
  for (size_t c = 1; c < t.HeaderTitles.size(); ++c) {
    if (c >= facts.titles.size() || facts.titles[c] != t.HeaderTitles[c])
      NoteTitleChanged(t, static_cast<int32_t>(c));
  }
  if (t.CodePage != facts.codePage) {
    std::swap(t.CodePage, facts.codePage);
    NoteCodePageChanged(t);
  }
  if (records) {
    std::swap(t.TitleLineAsRead, facts.titleLine);
    std::swap(t.TitlesAsRead, facts.titlesAsRead);
  }
}

UndoOutcome UndoHistory::Apply(Table& t, bool undo) {
  StopWatching();
  // The undo command's own step, empty: undo and redo are no steps.
  open_.reset();
  pendingShape_.reset();
  openForMore_ = false;
  UndoOutcome out;
  if (undo ? undo_.empty() : redo_.empty()) return out;
  UndoStep step = undo ? std::move(undo_.back()) : std::move(redo_.back());
  if (undo) {
    undo_.pop_back();
  } else {
    redo_.pop_back();
  }
  UndoContext context{t.Delimiter == step.delimiter, out};
  try {
    // The facts are the other end's, taken as the table is before the actions, so that the
    // titles' count always matches the columns.
    std::optional<TableFacts> end;
    if (step.facts) end = FactsOf(t);
    if (undo) {
      for (auto action = step.actions.rbegin(); action != step.actions.rend(); ++action)
        (*action)->Undo(t, context);
    } else {
      for (const auto& action : step.actions) action->Redo(t, context);
    }
    if (step.facts) {
      ApplyFacts(t, step);
      step.facts->titles = std::move(end->titles);
      step.facts->codePage = end->codePage;
      if (context.records) {
        step.facts->titleLine = std::move(end->titleLine);
        step.facts->titlesAsRead = std::move(end->titlesAsRead);
      }
    }
  } catch (const std::bad_alloc&) {
    // Part of the step is undone and part is not: no step meets the table as it left it.
    Clear();
    t.Dirty = 1;
    out.result = UndoOutcome::Result::OutOfMemory;
    out.name = step.name;
    return out;
  }
  out.result = UndoOutcome::Result::Done;
  out.name = step.name;
  if (undo) {
    redo_.push_back(std::move(step));
  } else {
    undo_.push_back(std::move(step));
  }
  t.Dirty = CurrentId() == savedId_ ? 0 : 1;
  facts_ = FactsOf(t);
  delimiter_ = t.Delimiter;
  factsKnown_ = true;
  return out;
}

UndoOutcome UndoHistory::Undo(Table& t) { return Apply(t, true); }

UndoOutcome UndoHistory::Redo(Table& t) { return Apply(t, false); }

}  // namespace table
