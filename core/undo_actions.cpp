#include "undo_actions.h"

#include <algorithm>
#include <map>
#include <new>

#include "table.h"

namespace table {
namespace {

// Where each storage row is shown: entry s is the display row (from 1) of storage row s.
std::vector<int32_t> DisplayPlaces(const Table& t) {
  std::vector<int32_t> places(static_cast<size_t>(t.RowCount) + 1);
  for (int32_t i = 1; i <= t.RowCount; ++i) places[static_cast<size_t>(t.DX[i])] = i;
  return places;
}

// How many of the storage rows `rows` are shown.
int32_t CountShownOf(const Table& t, const std::vector<int32_t>& rows) {
  if (t.HiddenRows == 0) return static_cast<int32_t>(rows.size());
  const std::vector<int32_t> places = DisplayPlaces(t);
  const int32_t shown = ShownRowCount(t);
  int32_t count = 0;
  for (const int32_t row : rows) count += places[static_cast<size_t>(row)] <= shown;
  return count;
}

void Made(UndoContext& context, const ShapeChange& change, ShapeResult result) {
  if (result == ShapeResult::OutOfMemory) throw std::bad_alloc();
  if (result == ShapeResult::Done) context.out.shapeChanges.push_back(change);
}

// Deletes the storage rows `rows` (ascending) through the display order: when they are not
// shown one after another any more (a sort since), they are first gathered where the first of
// them is shown, the other rows keeping their order.
void DeleteStoredRows(Table& t, const std::vector<int32_t>& rows, UndoContext& context) {
  const std::vector<int32_t> places = DisplayPlaces(t);
  int32_t first = t.RowCount + 1;
  int32_t last = 0;
  for (const int32_t row : rows) {
    first = std::min(first, places[static_cast<size_t>(row)]);
    last = std::max(last, places[static_cast<size_t>(row)]);
  }
  const auto count = static_cast<int32_t>(rows.size());
  if (last - first + 1 != count) {
    std::vector<bool> gathered(static_cast<size_t>(t.RowCount) + 1);
    for (const int32_t row : rows) gathered[static_cast<size_t>(row)] = true;
    // Hidden rows gathered among the rows shown are shown until they are deleted, a moment
    // later; the rows they pass stay on their side of the end of the rows shown.
    const int32_t shown = ShownRowCount(t);
    int32_t hiddenGathered = 0;
    if (first <= shown) {
      for (const int32_t row : rows) hiddenGathered += places[static_cast<size_t>(row)] > shown;
    }
    std::vector<int32_t> order;
    order.reserve(t.DX.size());
    order.push_back(0);
    for (int32_t i = 1; i <= t.RowCount; ++i) {
      const int32_t s = t.DX[static_cast<size_t>(i)];
      if (i == first) {
        for (int32_t j = first; j <= last; ++j) {
          if (gathered[static_cast<size_t>(t.DX[static_cast<size_t>(j)])])
            order.push_back(t.DX[static_cast<size_t>(j)]);
        }
      }
      if (!gathered[static_cast<size_t>(s)]) order.push_back(s);
    }
    t.DX = std::move(order);
    t.HiddenRows -= hiddenGathered;
  }
  const ShapeChange change{ShapeChange::Kind::DeleteRows, first, count};
  Made(context, change, ApplyShapeChange(t, change));
}

// Inserts `count` empty rows at storage row `at`, shown where the row stored there now is
// shown (at the end for rows after the last).
void InsertStoredRows(Table& t, int32_t at, int32_t count, UndoContext& context) {
  int32_t shownAt = t.RowCount + 1;
  if (at <= t.RowCount) shownAt = DisplayPlaces(t)[static_cast<size_t>(at)];
  const ShapeChange change{ShapeChange::Kind::InsertRows, shownAt, count};
  Made(context, change, ApplyShapeChange(t, change));
}

}  // namespace

void CellsAction::Add(int32_t col, int32_t row, CellHandle old) {
  // Where the handles grow, a test may make memory run out.
  if (handles_.size() == handles_.capacity() && ByteBuffer::InjectedFailureForTesting())
    throw std::bad_alloc();
  if (!runs_.empty()) {
    Run& last = runs_.back();
    const auto [lastCol, lastRow] = Cell(last, last.count - 1);
    switch (last.along) {
      case Along::One:
        if (col == last.col && row == last.row + 1) {
          last.along = Along::Down;
        } else if (row == last.row && col == last.col + 1) {
          last.along = Along::Right;
        } else if (col == last.col) {
          rows_.push_back(last.row);
          last.row = static_cast<int32_t>(rows_.size() - 1);
          last.along = Along::Listed;
          rows_.push_back(row);
        } else {
          break;
        }
        ++last.count;
        handles_.push_back(old);
        return;
      case Along::Down:
      case Along::Right:
        if ((last.along == Along::Down && col == lastCol && row == lastRow + 1) ||
            (last.along == Along::Right && row == lastRow && col == lastCol + 1)) {
          ++last.count;
          handles_.push_back(old);
          return;
        }
        break;
      case Along::Listed:
        if (col == last.col) {
          rows_.push_back(row);
          ++last.count;
          handles_.push_back(old);
          return;
        }
        break;
    }
  }
  runs_.push_back({col, row, 1, Along::One});
  handles_.push_back(old);
}

std::pair<int32_t, int32_t> CellsAction::Cell(const Run& run, uint32_t i) const {
  const auto step = static_cast<int32_t>(i);
  switch (run.along) {
    case Along::One:
      return {run.col, run.row};
    case Along::Down:
      return {run.col, run.row + step};
    case Along::Right:
      return {run.col + step, run.row};
    case Along::Listed:
      return {run.col, rows_[static_cast<size_t>(run.row) + i]};
  }
  return {run.col, run.row};
}

bool CellsAction::EndsWith(int32_t col, int32_t row) const {
  if (runs_.empty()) return false;
  return Cell(runs_.back(), runs_.back().count - 1) == std::pair(col, row);
}

bool CellsAction::ChangesNoText(const Table& t) const {
  constexpr size_t kLooked = 16;
  if (handles_.size() > kLooked) return false;
  std::vector<std::pair<int32_t, int32_t>> cells;
  size_t handle = 0;
  for (const Run& run : runs_) {
    for (uint32_t i = 0; i < run.count; ++i) {
      const auto cell = Cell(run, i);
      if (std::find(cells.begin(), cells.end(), cell) != cells.end()) return false;
      cells.push_back(cell);
      if (t.D.Cell(cell.first, cell.second) != t.D.Text(handles_[handle++])) return false;
    }
  }
  return true;
}

bool CellsAction::Rectangle(int32_t* rows, int32_t* cols) const {
  std::map<int32_t, uint64_t> perColumn;
  for (const Run& run : runs_) {
    if (run.along == Along::Right) {
      for (uint32_t i = 0; i < run.count; ++i) ++perColumn[run.col + static_cast<int32_t>(i)];
    } else {
      perColumn[run.col] += run.count;
    }
    if (perColumn.size() > 10000) return false;
  }
  if (perColumn.empty()) return false;
  const uint64_t each = perColumn.begin()->second;
  for (const auto& [col, count] : perColumn) {
    if (count != each) return false;
  }
  *rows = static_cast<int32_t>(each);
  *cols = static_cast<int32_t>(perColumn.size());
  return true;
}

void CellsAction::Swap(Table& t, const Run& run, uint32_t i, size_t handle) {
  const auto [col, row] = Cell(run, i);
  const CellHandle now = t.D.Handle(col, row);
  t.D.SetHandle(col, row, handles_[handle]);
  handles_[handle] = now;
}

void CellsAction::AddRecord(int32_t row) {
  if (!records_.empty() && records_.back().first + records_.back().second == row) {
    ++records_.back().second;
    return;
  }
  records_.push_back({row, 1});
}

void CellsAction::MarkRecords(Table& t, bool inUse) const {
  for (const auto& [first, count] : records_) {
    for (int32_t row = first; row < first + count; ++row) {
      const uint64_t kept = t.D.KeptRecord(row);
      t.D.RestoreRecord(row, inUse ? CellStore::InUse(kept) : CellStore::Forgotten(kept));
    }
  }
}

void CellsAction::Undo(Table& t, UndoContext& context) {
  size_t handle = handles_.size();
  for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
    for (uint32_t i = run->count; i-- > 0;) Swap(t, *run, i, --handle);
  }
  if (context.records) MarkRecords(t, true);
  Note(t);
  Tell(context.out);
}

void CellsAction::Redo(Table& t, UndoContext& context) {
  size_t handle = 0;
  for (const Run& run : runs_) {
    for (uint32_t i = 0; i < run.count; ++i) Swap(t, run, i, handle++);
  }
  if (context.records) MarkRecords(t, false);
  Note(t);
  Tell(context.out);
}

void CellsAction::Tell(UndoOutcome& out) const {
  if (out.cellsUnknown) return;
  // The list is only for the selection: without memory for it, the undo still stands.
  try {
    for (const Run& run : runs_) {
      for (uint32_t i = 0; i < run.count; ++i) out.cells.push_back(Cell(run, i));
    }
  } catch (const std::bad_alloc&) {
    out.cells = {};
    out.cellsUnknown = true;
  }
}

// The journal hears of the cells as blocks: a run down a column at once, runs along rows of
// the same columns one after another together.
void CellsAction::Note(const Table& t) const {
  std::vector<int32_t> rows;
  for (size_t i = 0; i < runs_.size(); ++i) {
    const Run& run = runs_[i];
    switch (run.along) {
      case Along::Down:
        NoteStoredCellsChanged(t, run.col, run.col, BlockRows::Range(run.row, run.count));
        break;
      case Along::Listed:
        NoteStoredCellsChanged(t, run.col, run.col,
                               BlockRows(std::span<const int32_t>(rows_).subspan(
                                   static_cast<size_t>(run.row), run.count)));
        break;
      case Along::One:
      case Along::Right: {
        const int32_t lastCol = run.along == Along::One ? run.col : run.col + run.count - 1;
        rows.assign(1, run.row);
        while (i + 1 < runs_.size() && runs_[i + 1].along == run.along &&
               runs_[i + 1].col == run.col && runs_[i + 1].count == run.count) {
          rows.push_back(runs_[++i].row);
        }
        NoteStoredCellsChanged(t, run.col, lastCol, BlockRows(rows));
        break;
      }
    }
  }
}

size_t CellsAction::UsedBytes() const {
  return sizeof *this + runs_.size() * sizeof(Run) + rows_.size() * sizeof(int32_t) +
         handles_.size() * sizeof(CellHandle) +
         records_.size() * sizeof(std::pair<int32_t, int32_t>);
}

void CellsAction::Reserve(uint64_t cells, uint64_t runs, size_t bytes) {
  if (ByteBuffer::InjectedFailureForTesting()) throw std::bad_alloc();
  handles_.reserve(handles_.size() + std::min<uint64_t>(cells, bytes / sizeof(CellHandle)));
  runs_.reserve(runs_.size() + std::min<uint64_t>(runs, bytes / sizeof(Run)));
  reserved_ = true;
}

void CellsAction::Fit() {
  // Only where it pays: giving back a few bytes costs a copy of everything. Room reserved and
  // not used is given back always, since the step would count it against the budget.
  if (!reserved_ && Bytes() - UsedBytes() < (size_t{1} << 20)) return;
  reserved_ = false;
  runs_.shrink_to_fit();
  rows_.shrink_to_fit();
  handles_.shrink_to_fit();
  records_.shrink_to_fit();
}

size_t CellsAction::Bytes() const {
  return sizeof *this + runs_.capacity() * sizeof(Run) + rows_.capacity() * sizeof(int32_t) +
         handles_.capacity() * sizeof(CellHandle) +
         records_.capacity() * sizeof(std::pair<int32_t, int32_t>);
}

void InsertRowsAction::Undo(Table& t, UndoContext& context) {
  std::vector<int32_t> rows(static_cast<size_t>(count_));
  for (int32_t i = 0; i < count_; ++i) rows[static_cast<size_t>(i)] = at_ + i;
  DeleteStoredRows(t, rows, context);
}

void InsertRowsAction::Redo(Table& t, UndoContext& context) {
  InsertStoredRows(t, at_, count_, context);
}

DeleteRowsAction::DeleteRowsAction(const Table& t, int32_t first, int32_t count)
    : first_(first), cols_(t.ColCount) {
  shown_.assign(t.DX.begin() + first, t.DX.begin() + first + count);
  gone_ = shown_;
  std::sort(gone_.begin(), gone_.end());
  handles_.resize(gone_.size() * static_cast<size_t>(cols_));
  records_.resize(gone_.size());
  for (size_t i = 0; i < gone_.size(); ++i) {
    for (int32_t c = 1; c <= cols_; ++c)
      handles_[i * static_cast<size_t>(cols_) + static_cast<size_t>(c - 1)] =
          t.D.Handle(c, gone_[i]);
    records_[i] = t.D.KeptRecord(gone_[i]);
  }
}

void DeleteRowsAction::Undo(Table& t, UndoContext& context) {
  // Each run of storage rows goes back in front of the row stored after it; the runs before
  // it are back already, so the numbers are the ones the rows had.
  for (size_t i = 0; i < gone_.size();) {
    size_t end = i + 1;
    while (end < gone_.size() && gone_[end] == gone_[end - 1] + 1) ++end;
    InsertStoredRows(t, gone_[i], static_cast<int32_t>(end - i), context);
    i = end;
  }
  for (size_t i = 0; i < gone_.size(); ++i) {
    for (int32_t c = 1; c <= cols_; ++c) {
      const CellHandle h = handles_[i * static_cast<size_t>(cols_) + static_cast<size_t>(c - 1)];
      if (h != 0) t.D.SetHandle(c, gone_[i], h);
    }
    if (context.records) t.D.RestoreRecord(gone_[i], records_[i]);
  }
  NoteStoredCellsChanged(t, 1, cols_, BlockRows(gone_));
  // The rows are shown where they were, in the order they were: among the rows shown when
  // that place is among them or right after them, hidden otherwise.
  const int32_t shownBefore = ShownRowCount(t) - CountShownOf(t, gone_);
  const int32_t hiddenBefore = t.RowCount - static_cast<int32_t>(gone_.size()) - shownBefore;
  std::vector<bool> back(static_cast<size_t>(t.RowCount) + 1);
  for (const int32_t row : gone_) back[static_cast<size_t>(row)] = true;
  std::vector<int32_t> order;
  order.reserve(t.DX.size());
  order.push_back(0);
  for (size_t i = 1; i < t.DX.size(); ++i) {
    if (!back[static_cast<size_t>(t.DX[i])]) order.push_back(t.DX[i]);
  }
  const size_t at = std::min(static_cast<size_t>(first_), order.size());
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), shown_.begin(), shown_.end());
  const bool hidden = first_ > shownBefore + 1;
  // Rows that come back hidden take their places among the hidden rows, which are in storage
  // order.
  if (hidden) std::sort(order.begin() + shownBefore + 1, order.end());
  if (order != t.DX) t.DX = std::move(order);
  t.HiddenRows = hiddenBefore + (hidden ? static_cast<int32_t>(gone_.size()) : 0);
}

void DeleteRowsAction::Redo(Table& t, UndoContext& context) { DeleteStoredRows(t, gone_, context); }

size_t DeleteRowsAction::Bytes() const {
  return sizeof *this + (gone_.capacity() + shown_.capacity()) * sizeof(int32_t) +
         (handles_.capacity() + records_.capacity()) * sizeof(uint64_t);
}

void MoveRowAction::Swaps(Table& t, bool backwards) {
  const size_t n = chain_.size();
  for (size_t k = 0; k + 1 < n; ++k) {
    const size_t i = backwards ? n - 2 - k : k;
    t.D.SwapRows(chain_[i], chain_[i + 1]);
  }
  NoteStoredCellsChanged(t, 1, t.ColCount, BlockRows(chain_));
}

void MoveRowAction::Undo(Table& t, UndoContext&) { Swaps(t, true); }
void MoveRowAction::Redo(Table& t, UndoContext&) { Swaps(t, false); }

ColumnsAction::ColumnsAction(const Table& t, const ShapeChange& change) : change_(change) {
  hadRecord_.resize(static_cast<size_t>(t.RowCount) + 1);
  for (int32_t r = 1; r <= t.RowCount; ++r)
    hadRecord_[static_cast<size_t>(r)] = CellStore::RecordInUse(t.D.KeptRecord(r));
  if (change.kind != ShapeChange::Kind::DeleteColumns) return;
  const auto count = static_cast<size_t>(change.count);
  handles_.resize(static_cast<size_t>(t.RowCount) * count);
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    if (t.D.RowWidth(r) < change.first) continue;
    for (size_t c = 0; c < count; ++c)
      handles_[static_cast<size_t>(r - 1) * count + c] =
          t.D.Handle(change.first + static_cast<int32_t>(c), r);
  }
}

void ColumnsAction::RestoreRecords(Table& t, const UndoContext& context) const {
  if (!context.records) return;
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    if (hadRecord_[static_cast<size_t>(r)])
      t.D.RestoreRecord(r, CellStore::InUse(t.D.KeptRecord(r)));
  }
}

void ColumnsAction::Insert(Table& t, UndoContext& context, std::string_view title) {
  const ShapeChange change{ShapeChange::Kind::InsertColumns, change_.first, change_.count};
  Made(context, change, ApplyShapeChange(t, change, title));
}

void ColumnsAction::Delete(Table& t, UndoContext& context) {
  const ShapeChange change{ShapeChange::Kind::DeleteColumns, change_.first, change_.count};
  Made(context, change, ApplyShapeChange(t, change));
}

void ColumnsAction::Undo(Table& t, UndoContext& context) {
  if (change_.kind == ShapeChange::Kind::InsertColumns) {
    Delete(t, context);
    RestoreRecords(t, context);
    return;
  }
  // The titles come back with the step's titles.
  Insert(t, context, "");
  const auto count = static_cast<size_t>(change_.count);
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    for (size_t c = 0; c < count; ++c) {
      const CellHandle h = handles_[static_cast<size_t>(r - 1) * count + c];
      if (h != 0) t.D.SetHandle(change_.first + static_cast<int32_t>(c), r, h);
    }
  }
  RestoreRecords(t, context);
  NoteBlockChanged(t, 0, t.RowCount - 1, change_.first - 1, change_.first + change_.count - 2);
}

void ColumnsAction::Redo(Table& t, UndoContext& context) {
  if (change_.kind == ShapeChange::Kind::InsertColumns) {
    Insert(t, context, title_);
  } else {
    Delete(t, context);
  }
}

size_t ColumnsAction::Bytes() const {
  return sizeof *this + hadRecord_.capacity() / 8 + handles_.capacity() * sizeof(CellHandle) +
         title_.capacity();
}

namespace {

std::vector<int32_t> Inverse(const std::vector<int32_t>& order) {
  std::vector<int32_t> inverse(order.size());
  for (size_t r = 1; r < order.size(); ++r)
    inverse[static_cast<size_t>(order[r])] = static_cast<int32_t>(r);
  return inverse;
}

// Stores the rows in `order` and shows every row where it was shown: `places` says where the
// rows stored at s now are.
void Reorder(Table& t, const std::vector<int32_t>& order, const std::vector<int32_t>& places) {
  if (!t.D.ReorderRows(order)) throw std::bad_alloc();
  NoteRowsReordered(t, order);
  for (size_t i = 1; i < t.DX.size(); ++i) t.DX[i] = places[static_cast<size_t>(t.DX[i])];
}

}  // namespace

void RowOrderAction::Undo(Table& t, UndoContext&) {
  const std::vector<int32_t> inverse = Inverse(order_);
  // What storage row s holds goes back to row order_[s].
  Reorder(t, inverse, order_);
}

void RowOrderAction::Redo(Table& t, UndoContext&) {
  const std::vector<int32_t> inverse = Inverse(order_);
  Reorder(t, order_, inverse);
}

void RecordsAction::Swap(Table& t, const UndoContext& context) {
  if (context.records) t.D.SwapRecordSpans(spans_);
}

}  // namespace table
