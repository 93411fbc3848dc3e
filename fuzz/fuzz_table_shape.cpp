// Any sequence of shape changes, cell edits, row orders, row filters (rows shown by a mask,
// every row shown again, the rows shown sorted, the order shown kept) and failed allocations
// keeps the table consistent and holding what a plain model of rows and columns holds, in
// display order and in storage order, with the rows shown first and the hidden rows after them
// in storage order, in both cell layouts.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/shown_rows.h"
#include "core/table_shape.h"

namespace {

using table::ShapeChange;
using table::ShapeResult;
using Kind = ShapeChange::Kind;

// Bounds on growth during a run, so that each full comparison stays cheap. The table starts with
// at most 8 rows and 5 columns, and an insert that would pass these limits is skipped before it
// reaches the table.
constexpr int32_t kMaxRows = 64;
constexpr int32_t kMaxCols = 16;

// Rows are named by ids that stand for storage slots: `stored` lists them in storage order,
// `shown` in display order (the last `hidden` of them hidden by a filter), and `cells` holds
// what each one contains.
struct Model {
  std::vector<int32_t> stored;
  std::vector<int32_t> shown;
  int32_t hidden = 0;
  std::map<int32_t, std::vector<std::string>> cells;
  std::vector<std::string> titles;  // from column 1
  int32_t nextId = 0;
  int32_t cols = 0;

  // Adds an empty row as wide as the model is now. The caller must put the returned id into both
  // `stored` and `shown`. Ids are not reused, so a deleted one left in a list makes `cells.at`
  // throw in Compare.
  int32_t NewRow() {
    cells[nextId] = std::vector<std::string>(static_cast<size_t>(cols));
    return nextId++;
  }
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Compare(const table::Table& t, const Model& m) {
  std::string why;
  Check(table::TableIsConsistent(t, &why));
  Check(t.RowCount == static_cast<int32_t>(m.shown.size()) && t.ColCount == m.cols);
  Check(t.HiddenRows == m.hidden);
  for (int32_t r = table::ShownRowCount(t) + 1; r < t.RowCount; ++r)
    Check(t.DX[static_cast<size_t>(r)] < t.DX[static_cast<size_t>(r) + 1]);
  for (int32_t c = 1; c <= t.ColCount; ++c)
    Check(t.HeaderTitles[static_cast<size_t>(c)] == m.titles[static_cast<size_t>(c - 1)]);
  for (int32_t r = 1; r <= t.RowCount; ++r) {
    const auto& storedRow = m.cells.at(m.stored[static_cast<size_t>(r - 1)]);
    const auto& shownRow = m.cells.at(m.shown[static_cast<size_t>(r - 1)]);
    for (int32_t c = 1; c <= t.ColCount; ++c) {
      Check(t.D.Cell(c, r) == storedRow[static_cast<size_t>(c - 1)]);
      Check(table::DisplayCell(t, r - 1, c - 1) == shownRow[static_cast<size_t>(c - 1)]);
    }
  }
}

// What the operation should do to the model, given that the table accepted it.
void ApplyToModel(Model& m, const ShapeChange& change) {
  const auto first = static_cast<size_t>(change.first - 1);
  const auto count = static_cast<size_t>(change.count);
  switch (change.kind) {
    case Kind::InsertRows: {
      // New rows go into storage before the row shown at the position; they are hidden when
      // that is past the row after the last shown.
      if (change.first > static_cast<int32_t>(m.shown.size()) - m.hidden + 1)
        m.hidden += change.count;
      auto at = first < m.shown.size() ? std::find(m.stored.begin(), m.stored.end(), m.shown[first])
                                       : m.stored.end();
      std::vector<int32_t> fresh;
      for (size_t i = 0; i < count; ++i) fresh.push_back(m.NewRow());
      m.stored.insert(at, fresh.begin(), fresh.end());
      m.shown.insert(m.shown.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(),
                     fresh.end());
      break;
    }
    case Kind::DeleteRows: {
      const auto shownCount = static_cast<int32_t>(m.shown.size()) - m.hidden;
      m.hidden -= std::clamp(change.first + change.count - 1 - shownCount, 0, change.count);
      if (m.hidden == static_cast<int32_t>(m.shown.size()) - change.count) m.hidden = 0;
      for (size_t i = 0; i < count; ++i) {
        const int32_t id = m.shown[first];
        m.stored.erase(std::find(m.stored.begin(), m.stored.end(), id));
        m.shown.erase(m.shown.begin() + static_cast<std::ptrdiff_t>(first));
        m.cells.erase(id);
      }
      break;
    }
    case Kind::InsertColumns:
      for (auto& [id, row] : m.cells)
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(first), count, "");
      m.titles.insert(m.titles.begin() + static_cast<std::ptrdiff_t>(first), count, "New");
      m.cols += change.count;
      break;
    case Kind::DeleteColumns:
      for (auto& [id, row] : m.cells) {
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(first),
                  row.begin() + static_cast<std::ptrdiff_t>(first + count));
      }
      m.titles.erase(m.titles.begin() + static_cast<std::ptrdiff_t>(first),
                     m.titles.begin() + static_cast<std::ptrdiff_t>(first + count));
      m.cols -= change.count;
      break;
    case Kind::MoveRow: {
      // The slots stay, their contents rotate.
      const auto to = static_cast<size_t>(change.to - 1);
      std::vector<std::vector<std::string>> contents;
      const size_t lo = std::min(first, to);
      const size_t hi = std::max(first, to);
      for (size_t i = lo; i <= hi; ++i) contents.push_back(m.cells[m.shown[i]]);
      if (to > first) {
        std::rotate(contents.begin(), contents.begin() + 1, contents.end());
      } else {
        std::rotate(contents.rbegin(), contents.rbegin() + 1, contents.rend());
      }
      for (size_t i = lo; i <= hi; ++i) m.cells[m.shown[i]] = contents[i - lo];
      break;
    }
  }
}

// Whether the table must accept the change, worked out from the counts alone.
bool Valid(const table::Table& t, const ShapeChange& c) {
  // Summed in 64 bits, since a wild `first` and `count` can overflow 32. With a limit of 5, first
  // 4 and count 2 end at 5 and fit; count 3 does not.
  const auto inside = [&c](int64_t limit) {
    return c.count >= 1 && c.first >= 1 && int64_t{c.first} + c.count - 1 <= limit;
  };
  switch (c.kind) {
    case Kind::InsertRows:
      // Position RowCount + 1 appends after the last row.
      return c.count >= 1 && c.first >= 1 && c.first <= t.RowCount + 1;
    case Kind::DeleteRows:
      // At least one row must remain, which also keeps the ranges from 1 to RowCount drawn in the
      // main loop from being empty.
      return inside(t.RowCount) && c.count < t.RowCount;
    case Kind::InsertColumns:
      return c.count >= 1 && c.first >= 1 && c.first <= t.ColCount + 1;
    case Kind::DeleteColumns:
      return inside(t.ColCount) && c.count < t.ColCount;
    case Kind::MoveRow:
      return c.first >= 1 && c.first <= t.RowCount && c.to >= 1 && c.to <= t.RowCount;
  }
  return false;
}

// The rows whose slots `shown` marks (by storage row), in storage order, then the others.
void ShowInModel(Model& m, const std::vector<uint8_t>& shown) {
  m.shown.clear();
  for (const bool wanted : {true, false}) {
    for (size_t i = 0; i < m.stored.size(); ++i)
      if ((shown[i + 1] != 0) == wanted) m.shown.push_back(m.stored[i]);
  }
}

// The row filters: a mask, every row, a sort of the rows shown, and the order shown kept.
void Filter(FuzzedDataProvider& in, table::Table& t, Model& m, int op) {
  const auto rows = static_cast<size_t>(t.RowCount);
  if (op == 8) {
    std::vector<uint8_t> shown(rows + 1);
    int32_t count = 0;
    for (size_t s = 1; s <= rows; ++s) {
      shown[s] = in.ConsumeBool() ? 1 : 0;
      count += shown[s];
    }
    Check(table::ShowOnlyRows(t, shown) == (count > 0));
    if (count == 0) return;
    ShowInModel(m, shown);
    m.hidden = t.RowCount - count;
  } else if (op == 9) {
    table::ResetRowOrder(t);
    m.shown = m.stored;
    m.hidden = 0;
  } else if (op == 10) {
    // Any order of the stored rows, or none (storage order): the rows shown take it.
    std::vector<int32_t> order;
    if (in.ConsumeBool()) {
      order.push_back(0);
      for (int32_t s = 1; s <= t.RowCount; ++s) order.push_back(s);
      for (size_t i = rows; i > 1; --i)
        std::swap(order[i], order[in.ConsumeIntegralInRange<size_t>(1, i)]);
    }
    const std::vector<uint8_t> shown = table::ShownMask(t);
    std::vector<int32_t> sorted;
    for (size_t i = 1; i <= rows; ++i) {
      const size_t s = order.empty() ? i : static_cast<size_t>(order[i]);
      if (shown[s] != 0) sorted.push_back(m.stored[s - 1]);
    }
    table::ShowInOrder(t, order);
    std::copy(sorted.begin(), sorted.end(), m.shown.begin());
  } else {
    // Sort Original Data: the rows shown stored as shown, where rows shown are stored.
    const std::vector<int32_t> order = table::StorageOrderAsShown(t);
    const std::vector<uint8_t> shown = table::ShownMask(t);
    if (!t.D.ReorderRows(order)) return;
    table::ShowInStorageOrder(t);
    // The ids are slots: their contents move.
    std::map<int32_t, std::vector<std::string>> cells;
    for (size_t s = 1; s <= rows; ++s)
      cells[m.stored[s - 1]] = m.cells.at(m.stored[static_cast<size_t>(order[s]) - 1]);
    m.cells = std::move(cells);
    ShowInModel(m, shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool shortRows = in.ConsumeBool();
  const int32_t rows = in.ConsumeIntegralInRange<int32_t>(1, 8);
  const int32_t cols = in.ConsumeIntegralInRange<int32_t>(1, 5);

  table::Table t;
  Model m;
  m.cols = cols;
  if (shortRows) {
    // Every row starts empty, holding no handles at all.
    Check(t.D.Reset(cols, 0));
    t.D.AdoptShortRows(cols, rows, table::ByteBuffer(static_cast<size_t>(rows) * sizeof(uint64_t)),
                       table::ByteBuffer(), 0);
  } else {
    Check(t.D.Reset(cols, rows));
  }
  t.RowCount = rows;
  t.ColCount = cols;
  t.HeaderTitles.assign(1, "");
  for (int32_t c = 1; c <= cols; ++c) {
    t.HeaderTitles.push_back("T" + std::to_string(c));
    m.titles.push_back(t.HeaderTitles.back());
  }
  table::ResetRowOrder(t);
  for (int32_t r = 0; r < rows; ++r) {
    m.stored.push_back(m.NewRow());
    m.shown.push_back(m.stored.back());
  }

  while (in.remaining_bytes() > 0) {
    const int op = in.ConsumeIntegralInRange(0, 11);
    if (op >= 8) {
      Filter(in, t, m, op);
    } else if (op == 6) {
      // A cell edit, through the row order like the editors'.
      if (t.ColCount == 0) continue;
      const int32_t r = in.ConsumeIntegralInRange<int32_t>(1, t.RowCount);
      const int32_t c = in.ConsumeIntegralInRange<int32_t>(1, t.ColCount);
      const std::string text = in.ConsumeRandomLengthString(8);
      if (!t.D.SetCell(c, t.DX[static_cast<size_t>(r)], text)) continue;
      m.cells[m.shown[static_cast<size_t>(r - 1)]][static_cast<size_t>(c - 1)] = text;
    } else if (op == 7) {
      // What a sort does: the rows shown permuted, storage untouched.
      const int32_t a = in.ConsumeIntegralInRange<int32_t>(1, table::ShownRowCount(t));
      const int32_t b = in.ConsumeIntegralInRange<int32_t>(1, table::ShownRowCount(t));
      std::swap(t.DX[static_cast<size_t>(a)], t.DX[static_cast<size_t>(b)]);
      std::swap(m.shown[static_cast<size_t>(a - 1)], m.shown[static_cast<size_t>(b - 1)]);
    } else {
      ShapeChange change;
      change.kind = static_cast<Kind>(op % 5);
      // Mostly sensible positions, sometimes anything, so refusals are reached too.
      const bool wild = in.ConsumeIntegralInRange(0, 15) == 0;
      const int32_t limit =
          (change.kind == Kind::InsertColumns || change.kind == Kind::DeleteColumns) ? t.ColCount
                                                                                     : t.RowCount;
      change.first =
          wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(1, limit + 1);
      change.count =
          wild ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(1, 3);
      change.to = in.ConsumeIntegralInRange<int32_t>(0, t.RowCount + 1);
      if (change.kind == Kind::MoveRow) change.count = 1;
      const bool grows = change.kind == Kind::InsertRows || change.kind == Kind::InsertColumns;
      if (grows && int64_t{limit} + std::max(change.count, 0) >
                       (change.kind == Kind::InsertRows ? kMaxRows : kMaxCols))
        continue;
      const bool failMemory = in.ConsumeIntegralInRange(0, 7) == 0;
      if (failMemory) table::ByteBuffer::FailAllocationForTesting(in.ConsumeIntegralInRange(0, 2));
      t.Dirty = 0;
      const bool valid = Valid(t, change);
      const ShapeResult result = table::ApplyShapeChange(t, change);
      table::ByteBuffer::FailAllocationForTesting(-1);
      Check(result != ShapeResult::Done || valid);
      if (result == ShapeResult::Done) {
        ApplyToModel(m, change);
        Check(t.Dirty == (change.kind == Kind::MoveRow && change.first == change.to ? 0 : 1));
      } else {
        Check(t.Dirty == 0);
        Check(valid ? result == ShapeResult::OutOfMemory && failMemory
                    : result == ShapeResult::BadRange);
      }
    }
    Compare(t, m);
  }
  return 0;
}
