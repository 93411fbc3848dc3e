#include "journal_replay.h"

#include <algorithm>
#include <new>
#include <optional>

#include "code_page_conversion.h"
#include "journal_block.h"
#include "journal_encoding.h"
#include "journal_placement.h"
#include "numbers.h"
#include "record_hash.h"
#include "split.h"

namespace table {
namespace {

using namespace journal_encoding;

// Storage row i becomes what storage row order[i - 1] was; DX becomes the identity. False,
// with the table as it was, when `order` is not a permutation of its rows or memory runs out.
// What applying one record did: a record that does not fit the table changes nothing.
enum class Applied { Done, Misfit, OutOfMemory };

// DX[1 ...] as `order`, when it is a permutation of the rows.
bool ReadOrder(const Table& t, const std::vector<int32_t>& order, std::vector<int32_t>& dx) {
  if (order.size() != static_cast<size_t>(t.RowCount)) return false;
  std::vector<char> seen(order.size() + 1, 0);
  for (int32_t r : order) {
    if (r < 1 || r > t.RowCount || seen[static_cast<size_t>(r)]) return false;
    seen[static_cast<size_t>(r)] = 1;
  }
  dx.assign(1, 0);
  dx.insert(dx.end(), order.begin(), order.end());
  return true;
}

Applied ApplyRowOrder(Table& t, const std::vector<int32_t>& order) {
  try {
    std::vector<int32_t> dx;
    if (!ReadOrder(t, order, dx)) return Applied::Misfit;
    // Rows move as handles, as the sort that made the order moved them.
    if (!t.D.ReorderRows(dx)) return Applied::OutOfMemory;
  } catch (const std::bad_alloc&) {
    return Applied::OutOfMemory;
  }
  ResetRowOrder(t);
  return Applied::Done;
}

Applied ApplyDisplayOrder(Table& t, const std::vector<int32_t>& order) {
  if (order.empty()) {
    ResetRowOrder(t);
    return Applied::Done;
  }
  try {
    std::vector<int32_t> dx;
    if (!ReadOrder(t, order, dx)) return Applied::Misfit;
    t.DX = std::move(dx);
  } catch (const std::bad_alloc&) {
    return Applied::OutOfMemory;
  }
  return Applied::Done;
}

// Whether the runs name each storage row at most once, as a block of a table does: runs that
// overlapped would make one record cost the table's size once per run.
bool RunsAreDistinct(const std::vector<JournalRowRun>& runs) {
  std::vector<JournalRowRun> sorted = runs;
  std::sort(sorted.begin(), sorted.end(),
            [](const JournalRowRun& a, const JournalRowRun& b) { return a.first < b.first; });
  int64_t next = 1;
  for (const JournalRowRun& run : sorted) {
    if (run.first < 1 || run.count < 1 || run.first < next) return false;
    next = int64_t{run.first} + run.count;
    if (next - 1 > INT32_MAX) return false;
  }
  return true;
}

// Reads a run of file cells: where each cell's bytes start and end in the file as loaded.
class FileCells {
 public:
  explicit FileCells(const JournalTextRun& run) : list_(run.bytes), end(run.offset) {}
  bool Next() {
    uint64_t gap = 0, length = 0;
    if (!list_.Varint(gap) || !list_.Varint(length)) return false;
    offset = end + static_cast<uint64_t>(UnZigZag(gap));
    end = offset + length;
    return end >= offset;
  }

 private:
  Cursor list_;

 public:
  uint64_t offset = 0;
  uint64_t end;
};

// Walks a block's cells in the order its record lists them. Cells outside the table are
// passed over a run of rows or a row at a time, so that a block far larger than the table
// (a journal of a bigger file, or a hostile one) costs what the table holds, not what the
// block claims.
class BlockCursor {
 public:
  BlockCursor(const JournalRecord& record, const std::vector<JournalRowRun>& rows,
              int64_t tableRows, int64_t tableCols)
      : row(rows.empty() ? 0 : rows[0].first),
        col(record.col),
        record_(record),
        rows_(rows),
        lastCol_(int64_t{record.col} + record.cols - 1),
        tableRows_(tableRows),
        tableCols_(tableCols),
        done_(rows.empty()) {}

  // How many cells from this one on lie outside the table for certain: 0 when this one is in.
  uint64_t OutsideHere() const {
    if (done_) return UINT64_MAX;
    const uint64_t toRowEnd = static_cast<uint64_t>(lastCol_ - col + 1);
    if (!record_.byColumns) {
      // The rest of this run's rows, or the rest of this row.
      if (row > tableRows_) return static_cast<uint64_t>(RunEnd() - row) * Cols() + toRowEnd;
      if (col > tableCols_) return toRowEnd;
      return 0;
    }
    // Every cell of a column past the table's; the rest of this run of rows.
    if (col > tableCols_) return UINT64_MAX;
    if (row > tableRows_) return static_cast<uint64_t>(RunEnd() - row + 1);
    return 0;
  }

  // Passes over `n` cells, no more than OutsideHere() says.
  void Skip(uint64_t n) {
    if (done_) return;
    if (record_.byColumns) {
      if (col > tableCols_) {
        done_ = true;
        return;
      }
      row += static_cast<int64_t>(n);
      if (row > RunEnd()) NextRunOfColumn();
      return;
    }
    if (row > tableRows_) {
      const uint64_t at = static_cast<uint64_t>(row - rows_[run_].first) * Cols() +
                          static_cast<uint64_t>(col - record_.col) + n;
      if (at >= static_cast<uint64_t>(rows_[run_].count) * Cols()) {
        col = record_.col;
        NextRun();
      } else {
        row = rows_[run_].first + static_cast<int64_t>(at / Cols());
        col = record_.col + static_cast<int64_t>(at % Cols());
      }
      return;
    }
    col += static_cast<int64_t>(n);
    if (col > lastCol_) {
      col = record_.col;
      NextRow();
    }
  }

  void Next() {
    if (done_) return;
    if (record_.byColumns) {
      if (++row > RunEnd()) NextRunOfColumn();
    } else if (++col > lastCol_) {
      col = record_.col;
      NextRow();
    }
  }

  int64_t row;
  int64_t col;

 private:
  uint64_t Cols() const { return static_cast<uint64_t>(record_.cols); }
  int64_t RunEnd() const { return int64_t{rows_[run_].first} + rows_[run_].count - 1; }
  void NextRow() {
    if (++row > RunEnd()) NextRun();
  }
  void NextRun() {
    if (++run_ >= rows_.size()) {
      done_ = true;
      return;
    }
    row = rows_[run_].first;
  }
  // Column by column: the next run of rows, or the first of the next column.
  void NextRunOfColumn() {
    if (++run_ < rows_.size()) {
      row = rows_[run_].first;
      return;
    }
    run_ = 0;
    row = rows_[0].first;
    if (++col > lastCol_) done_ = true;
  }

  const JournalRecord& record_;
  const std::vector<JournalRowRun>& rows_;
  const int64_t lastCol_;
  const int64_t tableRows_;
  const int64_t tableCols_;
  size_t run_ = 0;
  bool done_;
};

// Writes a block's cells into the storage rows `rows` (the record's own, or where its rows
// are found again in a changed file). With `skipOutside` the cells outside the table are left
// out; otherwise such a block is a misfit and nothing of it is written.
Applied ApplyBlock(Table& t, const JournalRecord& record, const std::vector<JournalRowRun>& rows,
                   bool skipOutside) {
  const int64_t lastCol = int64_t{record.col} + record.cols - 1;
  if (record.col < 1 || record.cols < 1) return Applied::Misfit;
  try {
    if (!RunsAreDistinct(rows)) return Applied::Misfit;
  } catch (const std::bad_alloc&) {
    return Applied::OutOfMemory;
  }
  uint64_t cells = 0;
  bool inside = lastCol <= t.ColCount;
  for (const JournalRowRun& run : rows) {
    if (run.first < 1 || run.count < 1) return Applied::Misfit;
    if (int64_t{run.first} + run.count - 1 > t.RowCount) inside = false;
    const uint64_t more = static_cast<uint64_t>(run.count) * static_cast<uint64_t>(record.cols);
    if (more > UINT64_MAX - cells) return Applied::Misfit;
    cells += more;
  }
  uint64_t written = 0;
  for (const JournalTextRun& text : record.texts) {
    if (text.repeat > cells - written) return Applied::Misfit;
    written += text.repeat;
  }
  if (written != cells) return Applied::Misfit;
  if (!inside && !skipOutside) return Applied::Misfit;
  // File cells name bytes of the file as loaded: every one must lie inside it.
  for (const JournalTextRun& text : record.texts) {
    if (!text.fromFile) continue;
    FileCells list(text);
    for (uint64_t i = 0; i < text.repeat; ++i)
      if (!list.Next() || list.end > t.D.ContentSize()) return Applied::Misfit;
  }
  bool any = false;
  try {
    BlockCursor at(record, rows, t.RowCount, t.ColCount);
    for (const JournalTextRun& text : record.texts) {
      if (text.fromFile) {
        FileCells list(text);
        for (uint64_t i = 0; i < text.repeat; ++i) {
          list.Next();
          if (at.OutsideHere() > 0) {
            at.Skip(1);
            continue;
          }
          t.D.SetHandle(static_cast<int32_t>(at.col), static_cast<int32_t>(at.row),
                        t.D.ContentHandle(list.offset, list.end - list.offset));
          any = true;
          at.Next();
        }
        continue;
      }
      const CellHandle h = t.D.AddText(text.bytes);
      for (uint64_t left = text.repeat; left > 0;) {
        if (const uint64_t outside = at.OutsideHere(); outside > 0) {
          const uint64_t step = std::min(outside, left);
          at.Skip(step);
          left -= step;
          continue;
        }
        t.D.SetHandle(static_cast<int32_t>(at.col), static_cast<int32_t>(at.row), h);
        any = true;
        at.Next();
        --left;
      }
    }
  } catch (const std::bad_alloc&) {
    return Applied::OutOfMemory;
  }
  return any || cells == 0 ? Applied::Done : Applied::Misfit;
}

// The "SortOrder" text `sortOrder` after `change`: its columns where the change moved them
// (ColumnAfterShapeChange), a pair whose column it deleted left out, and so is one that names
// no column of the `columns` there are or whose direction is neither ascending (0) nor
// descending (1). Written as the sort writes the text (BuildSortOrderSetting).
std::string SortOrderAfter(std::string_view sortOrder, const ShapeChange* change, int32_t columns) {
  const std::vector<std::string_view> fields = SplitFields(sortOrder, '|');
  std::string moved;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    int32_t column = NumericValueInt32(fields[i]);
    const int32_t direction = NumericValueInt32(fields[i + 1]);
    if (change != nullptr) column = ColumnAfterShapeChange(*change, column);
    if (column < 1 || column > columns || (direction != 0 && direction != 1)) continue;
    if (!moved.empty()) moved += '|';
    moved += NumberToText(column) + "|" + NumberToText(direction);
  }
  return moved;
}

bool ChangesColumns(const JournalRecord& record) {
  return record.type == JournalRecordType::Shape &&
         (record.shape.kind == ShapeChange::Kind::InsertColumns ||
          record.shape.kind == ShapeChange::Kind::DeleteColumns);
}

}  // namespace

namespace {

// Nobody hears of the replay's changes while it runs: they were heard when they were made.
class ChangesSilenced {
 public:
  explicit ChangesSilenced(Table& t) : t_(t), sink_(t.Changes) { t.Changes = nullptr; }
  ~ChangesSilenced() { t_.Changes = sink_; }
  ChangesSilenced(const ChangesSilenced&) = delete;
  ChangesSilenced& operator=(const ChangesSilenced&) = delete;

 private:
  Table& t_;
  TableChangeSink* sink_;
};

ReplayOutcome ReplayRecords(Table& t, const JournalContents& journal, const ReplayOptions& options);

}  // namespace

std::optional<char> JournalDelimiter(const JournalContents& journal) {
  for (const JournalRecord& record : journal.records) {
    if (record.type == JournalRecordType::Delimiter && record.bytes.size() == 1)
      return record.bytes[0];
  }
  return std::nullopt;
}

ReplayOutcome ReplayJournal(Table& t, const JournalContents& journal,
                            const ReplayOptions& options) {
  const ChangesSilenced silenced(t);
  ReplayOutcome outcome = ReplayRecords(t, journal, options);
  // The display order only served the row changes; the rows are shown as they are stored.
  ResetRowOrder(t);
  if (outcome.sortOrder && outcome.result == ReplayResult::Done) {
    try {
      outcome.sortOrder = SortOrderAfter(*outcome.sortOrder, nullptr, t.ColCount);
    } catch (const std::bad_alloc&) {
      outcome.sortOrder.reset();
    }
  }
  return outcome;
}

namespace {

Applied ApplyRecord(Table& t, const JournalRecord& record) {
  switch (record.type) {
    case JournalRecordType::Cell:
      if (record.col < 1 || record.col > t.ColCount || record.row < 1 || record.row > t.RowCount)
        return Applied::Misfit;
      return t.D.SetCell(record.col, record.row, record.bytes) ? Applied::Done
                                                               : Applied::OutOfMemory;
    case JournalRecordType::Shape:
      switch (ApplyShapeChange(t, record.shape, record.bytes)) {
        case ShapeResult::Done:
          return Applied::Done;
        case ShapeResult::OutOfMemory:
          return Applied::OutOfMemory;
        case ShapeResult::BadRange:
          break;
      }
      return Applied::Misfit;
    case JournalRecordType::Title:
      if (record.col < 1 || record.col > t.ColCount) return Applied::Misfit;
      try {
        t.HeaderTitles[static_cast<size_t>(record.col)] = record.bytes;
      } catch (const std::bad_alloc&) {
        return Applied::OutOfMemory;
      }
      return Applied::Done;
    case JournalRecordType::RowOrder:
      return ApplyRowOrder(t, record.order);
    case JournalRecordType::ReencodedUtf8:
      return ConvertToUtf8(t) ? Applied::Done : Applied::OutOfMemory;
    case JournalRecordType::DisplayOrder:
      return ApplyDisplayOrder(t, record.order);
    case JournalRecordType::CodePage:
      // Written in another code page, every line is written anew.
      t.CodePage = static_cast<AnsiCodePage>(record.col);
      t.D.ForgetRecords();
      ForgetTitleLine(t);
      t.Dirty = 1;
      return Applied::Done;
    case JournalRecordType::Block:
      return ApplyBlock(t, record, record.rows, false);
    case JournalRecordType::SortOrder:
    case JournalRecordType::Delimiter:
      // Changes nothing of the table: how it was shown, and how it was read.
      return Applied::Done;
  }
  return Applied::Misfit;
}

// A record onto a changed file, where PlaceableRecords placed it: a cell change into the rows
// its origins are found at, the cells outside the table left out.
Applied ApplyPlaced(Table& t, const JournalRecord& record, const RecordIndex& index,
                    std::vector<JournalRowRun>& placedRows) {
  switch (record.type) {
    case JournalRecordType::Cell:
      if (record.col < 1 || record.col > t.ColCount) return Applied::Misfit;
      return t.D.SetCell(record.col, index.Find(record.origin), record.bytes)
                 ? Applied::Done
                 : Applied::OutOfMemory;
    case JournalRecordType::Block:
      try {
        if (!PlaceBlockRows(index, record, placedRows)) return Applied::Misfit;
      } catch (const std::bad_alloc&) {
        return Applied::OutOfMemory;
      }
      return ApplyBlock(t, record, placedRows, true);
    default:
      return ApplyRecord(t, record);
  }
}

ReplayOutcome ReplayRecords(Table& t, const JournalContents& journal,
                            const ReplayOptions& options) {
  ReplayOutcome outcome;
  const bool damaged =
      journal.state == JournalState::Truncated || journal.state == JournalState::Corrupt;
  if (!journal.headerValid ||
      (journal.state != JournalState::Valid && !(damaged && options.acceptRecordsBeforeDamage))) {
    outcome.result = ReplayResult::Refused;
    return outcome;
  }
  if (journal.header.codePage != t.CodePage) {
    outcome.result = ReplayResult::OtherCodePage;
    return outcome;
  }
  // A misfit stops a replay onto the file the journal was made for, since the edits after it
  // would land in the wrong places; onto a changed file it is skipped.
  auto misfit = [&]() {
    if (options.tableFileChanged) {
      ++outcome.skipped;
      return false;
    }
    outcome.result = ReplayResult::RecordMisfit;
    return true;
  };
  // Onto a changed file each change is placed by the records it was made on.
  std::optional<RecordIndex> index;
  std::vector<char> placeable;
  std::vector<JournalRowRun> placedRows;
  if (options.tableFileChanged) {
    try {
      index.emplace(t.D);
      placeable = PlaceableRecords(t.D, *index, journal.records);
    } catch (const std::bad_alloc&) {
      outcome.result = ReplayResult::OutOfMemory;
      return outcome;
    }
  }
  for (const JournalRecord& record : journal.records) {
    const size_t n = static_cast<size_t>(&record - journal.records.data());
    // How the file was read was settled before the replay (JournalDelimiter).
    if (record.type == JournalRecordType::Delimiter) continue;
    if (record.type == JournalRecordType::SortOrder) {
      // Not a change of the table: how it was shown, for the window to sort it so again.
      try {
        outcome.sortOrder = SortOrderAfter(record.bytes, nullptr, INT32_MAX);
      } catch (const std::bad_alloc&) {
        outcome.result = ReplayResult::OutOfMemory;
        return outcome;
      }
      continue;
    }
    Applied applied = Applied::Done;
    if (!index) {
      applied = ApplyRecord(t, record);
    } else if (record.type == JournalRecordType::DisplayOrder) {
      // Rows are found by their records, not by where a sort had put them.
      continue;
    } else {
      applied = placeable[n] ? ApplyPlaced(t, record, *index, placedRows) : Applied::Misfit;
    }
    switch (applied) {
      case Applied::OutOfMemory:
        outcome.result = ReplayResult::OutOfMemory;
        return outcome;
      case Applied::Misfit:
        if (misfit()) return outcome;
        continue;
      case Applied::Done:
        break;
    }
    outcome.appliedRecords.push_back(n);
    if (outcome.sortOrder && ChangesColumns(record)) {
      try {
        outcome.sortOrder = SortOrderAfter(*outcome.sortOrder, &record.shape, t.ColCount);
      } catch (const std::bad_alloc&) {
        outcome.result = ReplayResult::OutOfMemory;
        return outcome;
      }
    }
    // A display order is not a change of the table: the records after it need it.
    if (record.type == JournalRecordType::DisplayOrder) continue;
    ++outcome.applied;
    t.Dirty = 1;
  }
  return outcome;
}

}  // namespace

}  // namespace table
