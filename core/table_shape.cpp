#include "table_shape.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace table {
namespace {

// Whether first ... first + count - 1 lies inside 1 ... limit, without overflowing.
bool RangeInside(int32_t first, int32_t count, int32_t limit) {
  // The sum needs 64 bits: first 2147483647 with count 2 ends at 2147483648, which int32_t cannot
  // hold.
  return count >= 1 && first >= 1 && int64_t{first} + count - 1 <= limit;
}

// A byte-order mark is read as the start of the first title, but it belongs to the file: when
// another title becomes the first, the mark moves to it, so the file still starts with it.
// Throws std::bad_alloc when the title cannot grow.
void MoveByteOrderMark(std::string& from, std::string& to) {
  if (!from.starts_with(kUtf8ByteOrderMark) || to.starts_with(kUtf8ByteOrderMark)) return;
  // The insert is the step that can throw, so it comes before the erase: on failure both titles
  // are unchanged and the mark is not lost.
  to.insert(0, kUtf8ByteOrderMark);
  from.erase(0, kUtf8ByteOrderMark.size());
}

}  // namespace

ShapeResult InsertRows(Table& t, int32_t displayRow, int32_t count) {
  if (count < 1 || displayRow < 1 || displayRow > t.RowCount + 1) return ShapeResult::BadRange;
  if (int64_t{t.RowCount} + count >= INT32_MAX) return ShapeResult::BadRange;
  // The row order grows first: once the handles have moved nothing may fail.
  try {
    t.DX.reserve(static_cast<size_t>(t.RowCount) + static_cast<size_t>(count) + 1);
  } catch (const std::bad_alloc&) {
    return ShapeResult::OutOfMemory;
  }
  const int32_t at =
      displayRow <= t.RowCount ? t.DX[static_cast<size_t>(displayRow)] : t.RowCount + 1;
  if (!t.D.InsertRows(at, count)) return ShapeResult::OutOfMemory;

  // One pass from the end: entries after the insert position move down by `count`, and
  // every entry naming a storage row at or after `at` is renumbered.
  const size_t oldSize = t.DX.size();
  t.DX.resize(oldSize + static_cast<size_t>(count));
  const size_t gapStart = static_cast<size_t>(displayRow);
  const size_t gap = static_cast<size_t>(count);
  for (size_t i = oldSize; i-- > gapStart;) {
    const int32_t s = t.DX[i];
    t.DX[i + gap] = s >= at ? s + count : s;
  }
  for (size_t i = 0; i < gap; ++i) t.DX[gapStart + i] = at + static_cast<int32_t>(i);
  for (size_t i = 1; i < gapStart; ++i) {
    if (t.DX[i] >= at) t.DX[i] += count;
  }
  // Rows put among the rows shown, or right after the last of them, are shown.
  if (displayRow > ShownRowCount(t) + 1) t.HiddenRows += count;
  t.RowCount += count;
  t.Dirty = 1;
  return ShapeResult::Done;
}

ShapeResult DeleteRows(Table& t, int32_t displayRow, int32_t count) {
  if (!RangeInside(displayRow, count, t.RowCount) || count >= t.RowCount)
    return ShapeResult::BadRange;
  std::vector<int32_t> gone;
  try {
    gone.assign(t.DX.begin() + displayRow, t.DX.begin() + displayRow + count);
  } catch (const std::bad_alloc&) {
    return ShapeResult::OutOfMemory;
  }
  std::sort(gone.begin(), gone.end());
  t.D.DeleteRows(gone);

  // A storage row moves up by the number of deleted rows before it. Unsorted, the deleted
  // rows are one run and that number is a comparison; otherwise a search in `gone`.
  const bool oneRun = gone.back() - gone.front() == count - 1;
  const auto renumber = [&](int32_t s) {
    if (oneRun) return s > gone.back() ? s - count : s;
    return s - static_cast<int32_t>(std::upper_bound(gone.begin(), gone.end(), s) - gone.begin());
  };
  size_t to = 1;
  for (size_t i = 1; i < t.DX.size(); ++i) {
    if (i >= static_cast<size_t>(displayRow) &&
        i < static_cast<size_t>(displayRow) + static_cast<size_t>(count))
      continue;
    t.DX[to++] = renumber(t.DX[i]);
  }
  t.DX.resize(to);
  const int32_t shown = ShownRowCount(t);
  const int32_t hiddenGone = std::clamp(displayRow + count - 1 - shown, 0, count);
  t.HiddenRows -= hiddenGone;
  t.RowCount -= count;
  // With every row shown gone, the rows left are shown: a display of no row has no cell to
  // stand on. They are the hidden ones, in storage order.
  if (t.HiddenRows == t.RowCount) t.HiddenRows = 0;
  t.Dirty = 1;
  return ShapeResult::Done;
}

ShapeResult InsertColumns(Table& t, int32_t col, int32_t count, std::string_view title) {
  if (count < 1 || col < 1 || col > t.ColCount + 1) return ShapeResult::BadRange;
  if (int64_t{t.ColCount} + count >= INT32_MAX) return ShapeResult::BadRange;
  // The titles are built in a copy, so a failure here or in D.InsertColumns leaves t.HeaderTitles
  // untouched. Moving the copy into place allocates nothing.
  std::vector<std::string> titles;
  try {
    titles.reserve(t.HeaderTitles.size() + static_cast<size_t>(count));
    titles = t.HeaderTitles;
    titles.insert(titles.begin() + col, static_cast<size_t>(count), std::string(title));
    // After two columns are inserted at 1, the old first title is at index 3 and hands its mark to
    // index 1.
    if (col == 1) MoveByteOrderMark(titles[static_cast<size_t>(count) + 1], titles[1]);
  } catch (const std::bad_alloc&) {
    return ShapeResult::OutOfMemory;
  }
  if (!t.D.InsertColumns(col, count)) return ShapeResult::OutOfMemory;
  t.HeaderTitles = std::move(titles);
  t.ColCount += count;
  t.Dirty = 1;
  return ShapeResult::Done;
}

ShapeResult DeleteColumns(Table& t, int32_t col, int32_t count) {
  if (!RangeInside(col, count, t.ColCount) || count >= t.ColCount) return ShapeResult::BadRange;
  if (col == 1) {
    try {
      // Must run before the erase drops title 1. Since count is below ColCount, index count + 1
      // exists: deleting two columns makes title 3 the first.
      MoveByteOrderMark(t.HeaderTitles[1], t.HeaderTitles[static_cast<size_t>(count) + 1]);
    } catch (const std::bad_alloc&) {
      return ShapeResult::OutOfMemory;
    }
  }
  t.D.DeleteColumns(col, count);
  t.HeaderTitles.erase(t.HeaderTitles.begin() + col, t.HeaderTitles.begin() + col + count);
  t.ColCount -= count;
  t.Dirty = 1;
  return ShapeResult::Done;
}

ShapeResult MoveRow(Table& t, int32_t from, int32_t to) {
  if (!RangeInside(from, 1, t.RowCount) || !RangeInside(to, 1, t.RowCount))
    return ShapeResult::BadRange;
  const int32_t step = to > from ? 1 : -1;
  // Exchanges neighbours one step at a time, which shifts the rows between: moving 2 to 5 swaps 2
  // with 3, 3 with 4 and 4 with 5, so the cells of 3, 4 and 5 end up at 2, 3 and 4.
  for (int32_t r = from; r != to; r += step) {
    t.D.SwapRows(t.DX[static_cast<size_t>(r)], t.DX[static_cast<size_t>(r + step)]);
  }
  if (from != to) t.Dirty = 1;
  return ShapeResult::Done;
}

namespace {

ShapeResult RunShapeChange(Table& t, const ShapeChange& change, std::string_view title) {
  switch (change.kind) {
    case ShapeChange::Kind::InsertRows:
      return InsertRows(t, change.first, change.count);
    case ShapeChange::Kind::DeleteRows:
      return DeleteRows(t, change.first, change.count);
    case ShapeChange::Kind::InsertColumns:
      return InsertColumns(t, change.first, change.count, title);
    case ShapeChange::Kind::DeleteColumns:
      return DeleteColumns(t, change.first, change.count);
    case ShapeChange::Kind::MoveRow:
      return MoveRow(t, change.first, change.to);
  }
  return ShapeResult::BadRange;
}

bool ChangesRows(const ShapeChange& change) {
  return change.kind == ShapeChange::Kind::InsertRows ||
         change.kind == ShapeChange::Kind::DeleteRows || change.kind == ShapeChange::Kind::MoveRow;
}

}  // namespace

ShapeResult ApplyShapeChange(Table& t, const ShapeChange& change, std::string_view title) {
  if (t.Changes != nullptr && ChangesRows(change)) t.Changes->RowOrderInEffect(t);
  CellWatch* watch = t.D.Watch();
  if (watch != nullptr && !watch->ShapeChanging(t, change)) return ShapeResult::OutOfMemory;
  const ShapeResult result = RunShapeChange(t, change, title);
  if (watch != nullptr) watch->ShapeChangeMade(t, change, result, title);
  if (result == ShapeResult::Done && t.Changes != nullptr) {
    t.Changes->ShapeChanged(change, change.kind == ShapeChange::Kind::InsertColumns ? title : "");
  }
  return result;
}

namespace {

// A place on the axis that `insert` and `remove` change, after `change`.
int32_t PlaceAfter(const ShapeChange& change, ShapeChange::Kind insert, ShapeChange::Kind remove,
                   int32_t place) {
  // A change on the other axis, or a MoveRow, matches neither kind and leaves the place alone.
  if ((change.kind != insert && change.kind != remove) || place < change.first) return place;
  if (change.kind == insert) return place + change.count;
  // Deleting 2 from place 3 on gives 0 for places 3 and 4, and place 5 becomes 3.
  return int64_t{place} - change.first < change.count ? 0 : place - change.count;
}

}  // namespace

int32_t ColumnAfterShapeChange(const ShapeChange& change, int32_t col) {
  return PlaceAfter(change, ShapeChange::Kind::InsertColumns, ShapeChange::Kind::DeleteColumns,
                    col);
}

int32_t RowAfterShapeChange(const ShapeChange& change, int32_t row) {
  return PlaceAfter(change, ShapeChange::Kind::InsertRows, ShapeChange::Kind::DeleteRows, row);
}

bool TableIsConsistent(const Table& t, std::string* why) {
  const auto fail = [why](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (t.RowCount < 0 || t.ColCount < 0) return fail("negative RowCount or ColCount");
  if (t.D.Rows() != t.RowCount || t.D.Cols() != t.ColCount) {
    return fail("D is " + std::to_string(t.D.Cols()) + " x " + std::to_string(t.D.Rows()) +
                ", the counts say " + std::to_string(t.ColCount) + " x " +
                std::to_string(t.RowCount));
  }
  if (!t.D.IsConsistent(why)) return false;
  if (t.DX.size() != static_cast<size_t>(t.RowCount) + 1) {
    return fail("DX has " + std::to_string(t.DX.size()) + " entries for " +
                std::to_string(t.RowCount) + " rows");
  }
  if (t.HeaderTitles.size() != static_cast<size_t>(t.ColCount) + 1) {
    return fail("HeaderTitles has " + std::to_string(t.HeaderTitles.size()) + " entries for " +
                std::to_string(t.ColCount) + " columns");
  }
  if (t.HiddenRows < 0 || (t.HiddenRows > 0 && t.HiddenRows >= t.RowCount))
    return fail("HiddenRows is " + std::to_string(t.HiddenRows) + " of " +
                std::to_string(t.RowCount) + " rows");
  std::vector<bool> seen(static_cast<size_t>(t.RowCount) + 1);
  for (size_t i = 1; i < t.DX.size(); ++i) {
    const int32_t s = t.DX[i];
    if (s < 1 || s > t.RowCount || seen[static_cast<size_t>(s)]) {
      return fail("DX[" + std::to_string(i) + "] = " + std::to_string(s) +
                  " is not part of a permutation");
    }
    seen[static_cast<size_t>(s)] = true;
  }
  if (t.Dirty != 0 && t.Dirty != 1) return fail("Dirty is " + std::to_string(t.Dirty));
  return true;
}

}  // namespace table
