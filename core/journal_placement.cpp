/*
 * Sorts out which journal records can go onto a table whose file has changed. A RecordIndex maps
 * the hash of each loaded record to its row, and Placeable judges every journal record alone
 * against that index and the loaded bytes. PlaceableRecords then takes back some of those
 * verdicts, because an undo and the change it undid must stand or fall together. The replay calls
 * PlaceBlockRows again with the same index while it writes, so the index must be built before the
 * first change: it knows the records only as they were loaded.
 */
#include "journal_placement.h"

#include <algorithm>
#include <string_view>

#include "journal_encoding.h"
#include "record_hash.h"

namespace table {
namespace {

using namespace journal_encoding;

bool NamesRowsByPlace(const JournalRecord& record) {
  if (record.type == JournalRecordType::RowOrder) return true;
  if (record.type != JournalRecordType::Shape) return false;
  return record.shape.kind != ShapeChange::Kind::InsertColumns &&
         record.shape.kind != ShapeChange::Kind::DeleteColumns;
}

// A block that puts back bytes of the loaded file is taken for an undo; PlaceableRecords treats
// its slices as one.
bool RestoresFileCells(const JournalRecord& record) {
  if (record.type != JournalRecordType::Block) return false;
  return std::any_of(record.texts.begin(), record.texts.end(),
                     [](const JournalTextRun& text) { return text.fromFile; });
}

bool IsCellChange(const JournalRecord& record) {
  return record.type == JournalRecordType::Cell || record.type == JournalRecordType::Block;
}

// The storage rows a cell change names, in the journal's own numbering: sorted runs that do
// not touch, however the record lists them.
std::vector<JournalRowRun> RowsNamed(const JournalRecord& record) {
  std::vector<JournalRowRun> runs;
  if (record.type == JournalRecordType::Cell) {
    runs.push_back({record.row, 1});
    return runs;
  }
  for (const JournalRowRun& run : record.rows)
    if (run.count > 0) runs.push_back(run);
  // Sorting first lets one pass merge runs that touch or overlap: {5,2}, {1,3}, {4,1} become
  // {1,6}. Overlap's binary search relies on this form.
  std::sort(runs.begin(), runs.end(),
            [](const JournalRowRun& x, const JournalRowRun& y) { return x.first < y.first; });
  std::vector<JournalRowRun> merged;
  for (const JournalRowRun& run : runs) {
    // Ends are summed in 64 bits, since first + count can pass INT32_MAX.
    const int64_t end = int64_t{run.first} + run.count;
    if (!merged.empty() && int64_t{merged.back().first} + merged.back().count >= run.first) {
      const int64_t mergedEnd =
          std::max<int64_t>(int64_t{merged.back().first} + merged.back().count, end);
      merged.back().count =
          static_cast<int32_t>(std::min<int64_t>(mergedEnd - merged.back().first, INT32_MAX));
    } else {
      merged.push_back(run);
    }
  }
  return merged;
}

int64_t LastCol(const JournalRecord& record) {
  return record.type == JournalRecordType::Cell ? record.col
                                                : int64_t{record.col} + record.cols - 1;
}

// Whether two cell changes share a cell; `aRows` are a's RowsNamed.
bool Overlap(const JournalRecord& a, const std::vector<JournalRowRun>& aRows,
             const JournalRecord& b) {
  if (LastCol(a) < b.col || LastCol(b) < a.col) return false;
  for (const JournalRowRun& run : RowsNamed(b)) {
    // The last run of a's that starts at or before this one's end.
    const int64_t end = int64_t{run.first} + run.count - 1;
    // The runs are sorted and apart, so only this one can reach b's run. With a's runs {1,3} and
    // {10,2} and b's {5,4}, which ends at 8, the search steps back to {1,3}; that ends at 3,
    // before 5, so nothing is shared.
    auto at = std::upper_bound(aRows.begin(), aRows.end(), end,
                               [](int64_t row, const JournalRowRun& x) { return row < x.first; });
    if (at == aRows.begin()) continue;
    --at;
    if (int64_t{at->first} + at->count - 1 >= run.first) return true;
  }
  return false;
}

bool Placeable(const CellStore& cells, const RecordIndex& index, const JournalRecord& record) {
  if (NamesRowsByPlace(record)) return false;
  if (record.type == JournalRecordType::Cell) return index.Find(record.origin) != 0;
  // Titles, column changes and the like name no rows, so nothing here can rule them out.
  if (record.type != JournalRecordType::Block) return true;
  std::vector<JournalRowRun> rows;
  return PlaceBlockRows(index, record, rows) && FileCellsStillThere(cells, record);
}

}  // namespace

RecordIndex::RecordIndex(const CellStore& cells) {
  rows_.reserve(static_cast<size_t>(cells.Rows()));
  for (int32_t r = 1; r <= cells.Rows(); ++r)
    if (const std::string_view record = cells.RecordBytes(r); !record.empty())
      rows_.emplace_back(RecordHash(record), r);
  // Ordered by hash, then row: records alike become neighbours, and Find can search by halves.
  // Setting their rows to 0 keeps this order, as all pairs of one hash get the same 0.
  std::sort(rows_.begin(), rows_.end());
  // Records alike: none of them is the one a change was made on for certain.
  for (size_t i = 1; i < rows_.size(); ++i)
    if (rows_[i].first == rows_[i - 1].first) rows_[i].second = rows_[i - 1].second = 0;
}

int32_t RecordIndex::Find(uint64_t origin) const {
  if (origin == 0) return 0;
  // INT32_MIN sorts before any row, so the search lands on the first pair with this hash.
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), std::make_pair(origin, INT32_MIN));
  return at != rows_.end() && at->first == origin ? at->second : 0;
}

bool PlaceBlockRows(const RecordIndex& index, const JournalRecord& block,
                    std::vector<JournalRowRun>& rows) {
  rows.clear();
  size_t listed = 0;
  for (const JournalRowRun& run : block.rows) listed += static_cast<size_t>(std::max(run.count, 0));
  // There must be exactly one origin for each listed row, or origins and rows could not be paired.
  if (listed == 0 || block.origins.size() != listed) return false;
  for (const uint64_t origin : block.origins) {
    const int32_t row = index.Find(origin);
    if (row == 0) return false;
    // Only a row that directly follows the last one extends its run: rows 7, 8, 3 give {7,2},
    // {3,1}. The runs stay unsorted because the block's texts are dealt out in this order.
    if (!rows.empty() && rows.back().first + rows.back().count == row) {
      ++rows.back().count;
    } else {
      rows.push_back({row, 1});
    }
  }
  return true;
}

bool FileCellsStillThere(const CellStore& cells, const JournalRecord& block) {
  for (const JournalTextRun& text : block.texts) {
    if (!text.fromFile) continue;
    if (text.hash == 0) return false;
    uint64_t hash = kRecordHashSeed;
    std::string_view list(text.bytes);
    uint64_t end = text.offset;
    for (uint64_t i = 0; i < text.repeat; ++i) {
      uint64_t gap = 0, length = 0;
      // The list was checked when it was read: two varints a cell.
      for (uint64_t* v : {&gap, &length}) {
        *v = 0;
        // Seven bits a byte, lowest first, until a byte without the high bit: AC 02 reads as 44 +
        // 256 = 300.
        for (int shift = 0; !list.empty() && shift < 64; shift += 7) {
          const auto b = static_cast<uint8_t>(list.front());
          list.remove_prefix(1);
          *v |= static_cast<uint64_t>(b & 0x7F) << shift;
          if ((b & 0x80) == 0) break;
        }
      }
      // The gap is signed and counts from the end of the cell before, so a cell may lie further
      // back in the file. A sum below zero wraps to a huge offset, which the next check turns
      // down.
      const uint64_t offset = end + static_cast<uint64_t>(UnZigZag(gap));
      if (offset > cells.ContentSize() || length > cells.ContentSize() - offset) return false;
      // Each cell's hash seeds the next, so one value covers the whole run in order.
      hash = RecordHash({cells.Content() + offset, static_cast<size_t>(length)}, hash);
      end = offset + length;
    }
    if (hash != text.hash) return false;
  }
  return true;
}

std::vector<char> PlaceableRecords(const CellStore& cells, const RecordIndex& index,
                                   const std::vector<JournalRecord>& records) {
  std::vector<char> placed(records.size(), 0);
  for (size_t i = 0; i < records.size(); ++i) placed[i] = Placeable(cells, index, records[i]);
  // The slices of a block, first ... last: the records up to one that is not continued.
  for (size_t first = 0; first < records.size();) {
    size_t last = first;
    while (last + 1 < records.size() && records[last].type == JournalRecordType::Block &&
           records[last].continued)
      ++last;
    bool undo = false, whole = true;
    for (size_t k = first; k <= last; ++k) {
      undo = undo || RestoresFileCells(records[k]);
      whole = whole && placed[k];
    }
    // Half an undo would leave a mix of old and new cells, so one slice that cannot be placed
    // drops them all.
    if (undo && !whole) {
      for (size_t k = first; k <= last; ++k) placed[k] = 0;
      // The change before, made over some of the same cells, is what the undo put back.
      size_t before = first;
      // Orders change no cells and move no storage rows, so they are passed over, and the rows on
      // both sides can be compared by number.
      while (before > 0 && (records[before - 1].type == JournalRecordType::DisplayOrder ||
                            records[before - 1].type == JournalRecordType::SortOrder))
        --before;
      if (before > 0 && IsCellChange(records[before - 1])) {
        size_t from = before - 1;
        // Back to the first slice, so that the earlier change is also dropped whole.
        while (from > 0 && records[from - 1].type == JournalRecordType::Block &&
               records[from - 1].continued)
          --from;
        bool overlaps = false;
        for (size_t k = first; k <= last && !overlaps; ++k) {
          const std::vector<JournalRowRun> rows = RowsNamed(records[k]);
          for (size_t j = from; j < before && !overlaps; ++j)
            overlaps = Overlap(records[k], rows, records[j]);
        }
        // Were the earlier change kept without its undo, the restore would bring back an edit the
        // user had already undone. Without a shared cell it is not what was undone, and its
        // verdict stands.
        if (overlaps)
          for (size_t j = from; j < before; ++j) placed[j] = 0;
      }
    }
    first = last + 1;
  }
  return placed;
}

}  // namespace table
