/*
 * Keeps a table's cells as handles that pack an offset and a length and point at text in the
 * loaded content or in an arena that edits append to; handle 0 is the empty cell. The handles lie
 * in one of two layouts: dense, rows times columns, or short rows, where an index entry gives a
 * row's start and width in a shared pool and cells past that width read as empty. Row and column
 * changes move handles or index entries and leave the text in place. Wait() blocks until handle
 * holds end, while text holds inherit the blocks they read when the store gives them up.
 */
#include "cell_store.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "parallel.h"

namespace table {
namespace {

// Below this a dense layout costs too little to be worth avoiding.
constexpr uint64_t kShortRowsFromBytes = uint64_t{64} << 20;

}  // namespace

// The wait comes first because a handle hold's reader works on this store's own blocks, which go
// away with it. Text holds need no wait: they are given the bytes.
CellStore::~CellStore() {
  handleReaders_.Wait();
  LeaveArenasToHolds();
}

// Moving a vector or a ByteBuffer passes on its block without copying, so the pointers inside a
// TextHold stay good. If no hold is left, lock() gives null and the bytes stay here to be freed.
// The resets make the next HoldTexts start new keepers for whatever blocks the store has then.
void CellStore::LeaveArenasToHolds() {
  if (const std::shared_ptr<KeptArena> kept = keptArena_.lock()) kept->bytes = std::move(arena_);
  if (const std::shared_ptr<KeptContent> kept = keptContent_.lock())
    kept->bytes = std::move(content_);
  keptArena_.reset();
  keptContent_.reset();
}

// Loops because a wake-up may find other holds still open. The acquire load pairs with the release
// in HandleHold::End, so the reads made under a hold happen before whatever the waiting thread
// does next.
void CellStore::HandleReaders::Wait() const {
  for (int n = count.load(std::memory_order_acquire); n != 0;
       n = count.load(std::memory_order_acquire))
    count.wait(n, std::memory_order_acquire);
}

CellStore::HandleHold CellStore::HoldHandles() const {
  HandleHold hold;
  handleReaders_.count.fetch_add(1, std::memory_order_relaxed);
  hold.store_ = this;
  return hold;
}

// Taking store_ out with an exchange makes a second End() do nothing, so a hold is counted down
// once.
void CellStore::HandleHold::End() {
  if (store_ == nullptr) return;
  std::atomic<int>& count = std::exchange(store_, nullptr)->handleReaders_.count;
  count.fetch_sub(1, std::memory_order_release);
  count.notify_all();
}

// The dense layout must reach kShortRowsFromBytes and be more than four times the cost of short
// rows. With 80,000,000 dense handles, 8,000,000 short ones and 2,000,000 rows, 20,000,000 >
// 10,000,000, so short rows pay. Dividing the dense side avoids multiplying the other, which could
// overflow.
bool CellStore::ShortRowsPay(uint64_t denseHandles, uint64_t shortHandles, uint64_t rows) {
  // A short row costs its handles and an index entry.
  return denseHandles >= kShortRowsFromBytes / sizeof(CellHandle) &&
         denseHandles / 4 > shortHandles + rows;
}

bool CellStore::Reset(int32_t cols, int32_t rows, ByteBuffer content) {
  Changing();
  LeaveArenasToHolds();
  // The store becomes an empty 0 by 0 table before anything can fail, so a false return leaves it
  // consistent, though already owning the new content.
  cols_ = 0;
  rows_ = 0;
  shortRows_ = false;
  poolUsed_ = 0;
  arena_.clear();
  arena_.shrink_to_fit();
  cells_ = ByteBuffer();
  index_ = ByteBuffer();
  spans_ = ByteBuffer();
  content_ = std::move(content);
  const size_t count = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  if (count > SIZE_MAX / sizeof(CellHandle)) return false;
  ByteBuffer cells(count * sizeof(CellHandle));
  if (!cells.Valid()) return false;
  cells_ = std::move(cells);
  cols_ = cols;
  rows_ = rows;
  return true;
}

// Takes blocks that are already built, without checking them. The entries must obey what
// IsConsistent tests: no row wider than cols, none ending past `used`. The pool beyond `used` must
// be zero, because WidenRow hands that room out as empty cells without clearing it.
void CellStore::AdoptShortRows(int32_t cols, int32_t rows, ByteBuffer index, ByteBuffer pool,
                               size_t used) {
  Changing();
  cols_ = cols;
  rows_ = rows;
  shortRows_ = true;
  index_ = std::move(index);
  cells_ = std::move(pool);
  poolUsed_ = used;
}

std::string_view CellStore::Cell(int32_t col, int32_t row) const { return Text(Handle(col, row)); }

// Works from bare base pointers, so texts can be read through blocks the store no longer owns.
// Only arena texts have a long form: a length field equal to kLongLength means the real length
// stands in the eight bytes at the offset, with the text behind it. It is read with memcpy because
// arena offsets are not aligned.
std::string_view CellStore::TextIn(const char* content, const char* arena, CellHandle h) {
  const uint64_t offset = h & kOffsetMask;
  const uint64_t length = (h >> kLengthShift) & kLongLength;
  if ((h & kArenaBit) == 0) return {content + offset, length};
  const char* at = arena + offset;
  if (length != kLongLength) return {at, length};
  uint64_t longLength;
  std::memcpy(&longLength, at, sizeof longLength);
  return {at + sizeof longLength, longLength};
}

// Points into the content without copying when the handle's fields can express it. A text too long
// or too far in is copied to the arena, so this can throw std::bad_alloc like AddText.
CellHandle CellStore::ContentHandle(uint64_t offset, uint64_t length) {
  if (length == 0) return 0;
  if (length >= kLongLength || offset > kMaxContentOffset) {
    return AddText({content_.data() + offset, length});
  }
  return offset | (length << kLengthShift);
}

// Appends the text and returns its handle; nothing already in the arena is reused, even an equal
// text. Throws std::bad_alloc with the arena unchanged.
CellHandle CellStore::AddText(std::string_view text) {
  if (text.empty()) return 0;
  if (text.data() >= arena_.data() && text.data() < arena_.data() + arena_.size()) {
    // Growing the arena would move the bytes being copied.
    const std::string copy(text);
    return AddText(copy);
  }
  const uint64_t offset = arena_.size();
  const bool isLong = text.size() >= kLongLength;
  // Makes room for the whole entry at once, so the inserts below do not reallocate. They must not:
  // only ReserveArena knows how to leave the old block to a text hold.
  ReserveArena(text.size() + (isLong ? sizeof(uint64_t) : 0));
  if (!isLong) {
    arena_.insert(arena_.end(), text.begin(), text.end());
    return kArenaBit | offset | (uint64_t{text.size()} << kLengthShift);
  }
  // The handle's offset is that of the length prefix, not of the first text byte; TextIn skips the
  // prefix.
  const uint64_t length = text.size();
  const char* lengthBytes = reinterpret_cast<const char*>(&length);
  arena_.insert(arena_.end(), lengthBytes, lengthBytes + sizeof length);
  arena_.insert(arena_.end(), text.begin(), text.end());
  return kArenaBit | offset | (kLongLength << kLengthShift);
}

// Returns a bare offset into the arena, not a handle. `bytes` must lie outside the arena, since
// growing it moves what is there and this method makes no copy first, as AddText does.
uint64_t CellStore::AddArenaBlock(std::string_view bytes) {
  const uint64_t offset = arena_.size();
  ReserveArena(bytes.size());
  arena_.insert(arena_.end(), bytes.begin(), bytes.end());
  return offset;
}

// Ensures that `bytes` more fit without moving the arena again. The tests subtract rather than
// add, so a huge request cannot wrap round. With 90 of 100 bytes used, asking for 30 gives a
// capacity of 200 (twice the old), asking for 500 gives 590.
void CellStore::ReserveArena(size_t bytes) {
  if (bytes <= arena_.capacity() - arena_.size()) return;
  if (bytes > arena_.max_size() - arena_.size()) throw std::bad_alloc();
  if (ByteBuffer::InjectedFailureForTesting()) throw std::bad_alloc();
  // Doubling keeps the appends of many small texts at a constant cost each.
  const size_t capacity =
      std::max(arena_.size() + bytes, std::min(arena_.max_size(), 2 * arena_.capacity()));
  if (const std::shared_ptr<KeptArena> kept = keptArena_.lock()) {
    // A hold reads the texts where they are: they are copied, and the hold keeps the old room.
    std::vector<char> grown;
    // The copy is complete before arena_ is touched, so running out of memory here changes
    // nothing.
    grown.reserve(capacity);
    grown.assign(arena_.begin(), arena_.end());
    // The old block moves to the keeper with its address unchanged. The reset after it cuts the
    // link to that keeper, so later holds get one for the new block.
    kept->bytes = std::exchange(arena_, std::move(grown));
    keptArena_.reset();
    return;
  }
  arena_.reserve(capacity);
}

// Holds taken while the arena stays in one block share a keeper, and keepers of successive arenas
// share the one for the content. The store has only weak references, so the last hold to go frees
// what was kept. heldSize is the furthest arena byte a hold may read; ReplaceCell gives back
// nothing below it.
CellStore::TextHold CellStore::HoldTexts() const {
  std::shared_ptr<KeptArena> kept = keptArena_.lock();
  if (!kept) {
    std::shared_ptr<KeptContent> content = keptContent_.lock();
    if (!content) {
      content = std::make_shared<KeptContent>();
      keptContent_ = content;
    }
    kept = std::make_shared<KeptArena>();
    kept->content = std::move(content);
    keptArena_ = kept;
  }
  // Only the store's thread reads and writes it; the holds' readers never do.
  kept->heldSize = std::max(kept->heldSize, arena_.size());
  TextHold hold;
  hold.content_ = content_.data();
  hold.arena_ = arena_.data();
  hold.kept_ = std::move(kept);
  return hold;
}

bool CellStore::SetCell(int32_t col, int32_t row, std::string_view text) {
  try {
    // A text stored for nothing when the row cannot widen stays unreferenced in the arena.
    SetHandle(col, row, AddText(text));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Like SetCell, but when the old text is the last thing in the arena its bytes are reused, so
// rewriting one cell repeatedly need not grow the arena.
bool CellStore::ReplaceCell(int32_t col, int32_t row, std::string_view text) {
  const CellHandle old = Handle(col, row);
  const std::string_view oldText = Text(old);
  const std::shared_ptr<const KeptArena> kept = keptArena_.lock();
  // Reuse needs the old text to end exactly at the arena's end, the watch to agree, and no hold to
  // cover it. If a hold was taken at 100 bytes, a text starting at 120 may be overwritten, one
  // starting at 80 may not.
  if ((old & kArenaBit) == 0 || oldText.data() + oldText.size() != arena_.data() + arena_.size() ||
      (watch_ != nullptr && !watch_->MayGiveBack(col, row)) ||
      (kept && (old & kOffsetMask) < kept->heldSize)) {
    return SetCell(col, row, text);
  }
  try {
    std::string copy;
    if (text.data() >= arena_.data() && text.data() < arena_.data() + arena_.size()) {
      // The bytes to store are about to be given back.
      copy.assign(text);
      text = copy;
    }
    // Room first: once the old bytes are given back, the append must not fail.
    const size_t start = old & kOffsetMask;
    // `start` is where the whole entry begins, so for a long text the prefix is given back too.
    // With 100 bytes in use, an old text at 90 and a new one of 25 bytes, 10 are recovered and
    // room for 15 more is reserved.
    const size_t needed = text.size() + (text.size() >= kLongLength ? sizeof(uint64_t) : 0);
    if (needed > arena_.size() - start) ReserveArena(needed - (arena_.size() - start));
    arena_.resize(start);
    // The old handle was not 0, so a short row already reaches this column and need not widen,
    // which could fail.
    SetHandle(col, row, AddText(text));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Must run before the handle is stored, because it reads the old one from the table. watch_ must
// not be null. A handle that stays the same is not reported, but the row's record is reported as
// forgotten all the same.
void CellStore::TellWatch(int32_t col, int32_t row, CellHandle h) {
  if (spans_.size() != 0 && RecordInUse(recordSpans()[row - 1])) watch_->RecordForgetting(row);
  if (const CellHandle old = Handle(col, row); old != h) watch_->HandleChanging(col, row, old);
}

// Reports the row's non-empty cells in the given columns while they can still be read; watch_ must
// not be null. The range is clipped to the table: with 5 columns, 0 to 9 becomes 1 to 5.
void CellStore::TellWatchOfRow(int32_t row, int32_t firstCol, int32_t lastCol) {
  if (spans_.size() != 0 && RecordInUse(recordSpans()[row - 1])) watch_->RecordForgetting(row);
  for (int32_t col = std::max(firstCol, 1); col <= std::min(lastCol, cols_); ++col) {
    if (const CellHandle old = Handle(col, row); old != 0) watch_->HandleChanging(col, row, old);
  }
}

// An index entry holds the row's pool start in its low bits and its width above them. With start
// 100 and width 3, column 2 reads pool slot 101 and column 4 is empty.
CellHandle CellStore::ShortRowHandle(int32_t col, int32_t row) const {
  const uint64_t entry = rowIndex()[row - 1];
  return static_cast<uint64_t>(col) <= (entry >> kWidthShift)
             ? handles()[(entry & kStartMask) + (col - 1)]
             : 0;
}

void CellStore::SetShortRowHandle(int32_t col, int32_t row, CellHandle h) {
  const uint64_t entry = rowIndex()[row - 1];
  if (static_cast<uint64_t>(col) > (entry >> kWidthShift)) {
    if (h == 0) return;  // past the row's width every cell is empty already
    WidenRow(row, col);
  }
  // The entry is read again because WidenRow may have moved the row, and the pool with it.
  handles()[(rowIndex()[row - 1] & kStartMask) + (col - 1)] = h;
}

// Moves the row to the end of the used pool with more room and leaves its old slots unused.
// Everything that can throw comes before the first change to the row.
void CellStore::WidenRow(int32_t row, int32_t width) {
  const uint64_t entry = rowIndex()[row - 1];
  const uint64_t oldWidth = entry >> kWidthShift;
  if (static_cast<uint64_t>(width) <= oldWidth) return;
  // Doubling keeps a row that is filled a cell at a time from moving at every cell.
  const uint64_t newWidth =
      std::min<uint64_t>({static_cast<uint64_t>(std::max(cols_, width)),
                          std::max<uint64_t>(width, 2 * oldWidth), kMaxShortRowWidth});
  if (newWidth < static_cast<uint64_t>(width)) throw std::bad_alloc();
  const size_t needed = poolUsed_ + newWidth;
  if (needed * sizeof(CellHandle) > cells_.size()) {
    // Growing by at least a quarter spreads the cost of resizing over many widenings: with 1000
    // slots used and 1008 needed, the pool becomes 1250.
    const size_t grown = std::max(needed, poolUsed_ + poolUsed_ / 4);
    if (!cells_.Resize(grown * sizeof(CellHandle))) throw std::bad_alloc();
  }
  const uint64_t start = poolUsed_;
  // Only the old width is copied. The added slots read as empty because the pool is zero past
  // poolUsed_, which every writer of the pool has to preserve.
  std::memcpy(handles() + start, handles() + (entry & kStartMask), oldWidth * sizeof(CellHandle));
  rowIndex()[row - 1] = ShortRow(start, newWidth);
  poolUsed_ = needed;
}

// Takes the other store's handles, shape and records but not its content or arena, so those
// handles must refer to the texts of this store.
void CellStore::ReplaceHandles(CellStore&& other) {
  Changing();
  cells_ = std::move(other.cells_);
  index_ = std::move(other.index_);
  shortRows_ = other.shortRows_;
  poolUsed_ = other.poolUsed_;
  spans_ = std::move(other.spans_);
  cols_ = other.cols_;
  rows_ = other.rows_;
}

// order is 1-based like the rows: order[r] is the present row that goes to place r, and order[0]
// is not used. With {0, 3, 1, 2}, row 3 comes first. On failure the rows stay as they were.
bool CellStore::ReorderRows(const std::vector<int32_t>& order) {
  Changing();
  std::optional<RowsInOrder> rows = RowsInOrderOf(order);
  if (!rows) return false;
  (void)TakeRowsInOrder(std::move(*rows), order);
  return true;
}

// Builds a reordered copy and leaves the store alone, for TakeRowsInOrder to put in place. Returns
// nothing when memory runs out or rowsDone returns false. rowsDone is called from the parallel
// body, so it must stand calls from several threads at once.
std::optional<CellStore::RowsInOrder> CellStore::RowsInOrderOf(
    const std::vector<int32_t>& order, const std::function<bool(int32_t rows)>& rowsDone) const {
  // Dense rows move whole; short rows move their index entries, and the pool stays.
  const size_t rowBytes =
      shortRows_ ? sizeof(uint64_t) : static_cast<size_t>(cols_) * sizeof(CellHandle);
  const char* from = shortRows_ ? index_.data() : cells_.data();
  RowsInOrder rows{
      ByteBuffer(static_cast<size_t>(rows_) * rowBytes),
      ByteBuffer(spans_.size() != 0 ? static_cast<size_t>(rows_) * sizeof(RecordSpan) : 0)};
  if (!rows.cells.Valid() || !rows.spans.Valid()) return std::nullopt;
  // The new pages are touched by every thread at once, a run of rows each.
  constexpr int32_t kRun = 4096;
  std::atomic<int32_t> next{1};
  std::atomic<bool> stopped{false};
  RunParallel(ThreadsFor(static_cast<size_t>(rows_) * rowBytes, size_t{64} << 20), [&](int) {
    // Threads claim runs from the shared counter: 10,000 rows go out as 1-4096, 4097-8192 and
    // 8193-10000. Runs do not overlap, so the writes need no lock.
    for (int32_t first = next.fetch_add(kRun); first <= rows_ && !stopped;
         first = next.fetch_add(kRun)) {
      const int32_t last = std::min(rows_, first + (kRun - 1));
      for (int32_t r = first; r <= last; ++r) {
        const size_t source = static_cast<size_t>(order[static_cast<size_t>(r)] - 1);
        std::memcpy(rows.cells.data() + static_cast<size_t>(r - 1) * rowBytes,
                    from + source * rowBytes, rowBytes);
        if (rows.spans.size() != 0)
          reinterpret_cast<RecordSpan*>(rows.spans.data())[r - 1] = recordSpans()[source];
      }
      if (rowsDone && !rowsDone(last - first + 1)) stopped = true;
    }
  });
  // Some runs may not have been copied, so the partial result is dropped.
  if (stopped) return std::nullopt;
  return rows;
}

// Swaps instead of copying, and returns the rows in their former order. The layout, the shape and
// the rows must be as they were when RowsInOrderOf made the copy; a change made in between would
// be lost. The watch hears of it after the swap.
CellStore::RowsInOrder CellStore::TakeRowsInOrder(RowsInOrder&& rows,
                                                  const std::vector<int32_t>& order) {
  Changing();
  std::swap(shortRows_ ? index_ : cells_, rows.cells);
  if (spans_.size() != 0) std::swap(spans_, rows.spans);
  if (watch_ != nullptr) watch_->RowsReordered(order);
  return std::move(rows);
}

// Packs the dense rows into a pool in two passes, first measuring, then copying. Nothing is
// changed until both blocks are allocated, so false leaves the dense table intact.
bool CellStore::ConvertToShortRows(int32_t cols) {
  const int32_t keep = std::min(cols, cols_);
  // Only trailing empty cells are dropped: handles {a, 0, b, 0, 0} give width 3, with the gap
  // kept.
  const auto usedWidth = [&](int32_t r) {
    const CellHandle* row = handles() + Index(1, r);
    int32_t width = keep;
    while (width > 0 && row[width - 1] == 0) --width;
    return static_cast<size_t>(width);
  };
  size_t total = 0;
  for (int32_t r = 1; r <= rows_; ++r) total += usedWidth(r);
  ByteBuffer index(static_cast<size_t>(rows_) * sizeof(uint64_t));
  ByteBuffer pool(total * sizeof(CellHandle));
  if (!index.Valid() || !pool.Valid()) return false;
  auto* entries = reinterpret_cast<uint64_t*>(index.data());
  auto* to = reinterpret_cast<CellHandle*>(pool.data());
  size_t at = 0;
  for (int32_t r = 1; r <= rows_; ++r) {
    const size_t width = usedWidth(r);
    std::memcpy(to + at, handles() + Index(1, r), width * sizeof(CellHandle));
    entries[r - 1] = ShortRow(at, width);
    at += width;
  }
  AdoptShortRows(cols, rows_, std::move(index), std::move(pool), total);
  return true;
}

void CellStore::ForgetRecordsKeepingOrigins() {
  for (int32_t r = 1; r <= rows_ && spans_.size() != 0; ++r) ForgetRecord(r);
}

bool CellStore::ResizeColumns(int32_t cols) {
  Changing();
  if (cols == cols_) return true;
  // Every record now reads as fewer or more fields than its row has.
  ForgetRecordsKeepingOrigins();
  // Widening short rows touches no handle, since cells past a row's width are empty already.
  if (shortRows_) {
    if (cols < cols_) {
      // Cells cut off must not come back if the row is widened again.
      for (int32_t r = 1; r <= rows_; ++r) {
        uint64_t& entry = rowIndex()[r - 1];
        if ((entry >> kWidthShift) > static_cast<uint64_t>(cols))
          entry = ShortRow(entry & kStartMask, cols);
      }
    }
    cols_ = cols;
    return true;
  }
  // Widening 2,000,000 rows from 4 to 40 columns would take 80,000,000 dense handles, against at
  // most 8,000,000 short ones plus 2,000,000 index entries, so the table changes layout instead.
  const uint64_t dense = static_cast<uint64_t>(cols) * static_cast<uint64_t>(rows_);
  // Short rows can only keep what the narrower shape holds now, at most all of it.
  if (cols > cols_ &&
      ShortRowsPay(dense, static_cast<uint64_t>(cols_) * static_cast<uint64_t>(rows_), rows_)) {
    return ConvertToShortRows(cols);
  }
  if (dense > SIZE_MAX / sizeof(CellHandle)) return false;
  // The new block starts as zeros, so added columns are empty without being written.
  ByteBuffer wider(dense * sizeof(CellHandle));
  if (!wider.Valid()) return false;
  auto* to = reinterpret_cast<CellHandle*>(wider.data());
  const int32_t keep = cols < cols_ ? cols : cols_;
  for (int32_t r = 1; r <= rows_; ++r) {
    std::memcpy(to + static_cast<size_t>(r - 1) * static_cast<size_t>(cols),
                handles() + Index(1, r), static_cast<size_t>(keep) * sizeof(CellHandle));
  }
  cells_ = std::move(wider);
  cols_ = cols;
  return true;
}

// `at` runs from 1 to rows_ + 1, the last meaning an append. With 10 rows, inserting 2 at row 4
// moves rows 4-10 to 6-12. Records and handles move together or not at all.
bool CellStore::InsertRows(int32_t at, int32_t count) {
  Changing();
  if (spans_.size() != 0) {
    // The new rows have no record.
    const size_t oldSize = spans_.size();
    if (!spans_.Resize(oldSize + static_cast<size_t>(count) * sizeof(RecordSpan))) return false;
    char* from = spans_.data() + static_cast<size_t>(at - 1) * sizeof(RecordSpan);
    const size_t gap = static_cast<size_t>(count) * sizeof(RecordSpan);
    std::memmove(from + gap, from, static_cast<size_t>(rows_ - at + 1) * sizeof(RecordSpan));
    std::memset(from, 0, gap);
    // The records have moved by now, so a failure here slides them back over the gap before the
    // extra room is cut off.
    if (!InsertRowHandles(at, count)) {
      std::memmove(from, from + gap, static_cast<size_t>(rows_ - at + 1) * sizeof(RecordSpan));
      (void)spans_.Resize(oldSize);
      return false;
    }
    return true;
  }
  return InsertRowHandles(at, count);
}

bool CellStore::InsertRowHandles(int32_t at, int32_t count) {
  // A row is its handles when dense, its index entry with short rows: either way a block of
  // bytes per row that moves down by `count` rows.
  ByteBuffer& rows = shortRows_ ? index_ : cells_;
  const size_t rowBytes =
      shortRows_ ? sizeof(uint64_t) : static_cast<size_t>(cols_) * sizeof(CellHandle);
  const size_t newRows = static_cast<size_t>(rows_) + static_cast<size_t>(count);
  // rowBytes is 0 in a dense table without columns, which must not reach the division.
  if (rowBytes != 0 && newRows > SIZE_MAX / rowBytes) return false;
  if (!rows.Resize(newRows * rowBytes)) return false;
  char* from = rows.data() + static_cast<size_t>(at - 1) * rowBytes;
  const size_t gap = static_cast<size_t>(count) * rowBytes;
  if (rowBytes != 0) {
    std::memmove(from + gap, from, static_cast<size_t>(rows_ - at + 1) * rowBytes);
    // The zero handle is the empty cell and the zero index entry the empty short row.
    std::memset(from, 0, gap);
  }
  // Updated last, because the move above counts the rows from `at` down by the old number.
  rows_ = static_cast<int32_t>(newRows);
  return true;
}

// `rows` must be ascending, without duplicates and within the table: both passes below go through
// it once, from front to back.
void CellStore::DeleteRows(const std::vector<int32_t>& rows) {
  Changing();
  if (rows.empty()) return;
  if (spans_.size() != 0) {
    // The rows before the first deleted one stay where they are.
    size_t kept = static_cast<size_t>(rows.front() - 1);
    size_t next = 0;
    for (int32_t r = rows.front(); r <= rows_; ++r) {
      if (next < rows.size() && rows[next] == r) {
        ++next;
        continue;
      }
      recordSpans()[kept++] = recordSpans()[r - 1];
    }
    (void)spans_.Resize(kept * sizeof(RecordSpan));
    // With no rows left the block is dropped outright, so spans_ reads as empty even if the shrink
    // failed.
    if (kept == 0) spans_ = ByteBuffer();
  }
  ByteBuffer& block = shortRows_ ? index_ : cells_;
  const size_t rowBytes =
      shortRows_ ? sizeof(uint64_t) : static_cast<size_t>(cols_) * sizeof(CellHandle);
  // Short rows leave their handles in the pool, unused, as a widened row does.
  size_t to = static_cast<size_t>(rows.front() - 1);
  // Moves the run of kept rows behind each deleted one. Deleting {2, 5} from 6 rows sends rows 3-4
  // to places 2-3, then row 6 to place 4. Neighbouring deleted rows have an empty run between
  // them.
  for (size_t i = 0; i < rows.size(); ++i) {
    const size_t first = static_cast<size_t>(rows[i]);  // the 0-based row after the deleted one
    const size_t end =
        i + 1 < rows.size() ? static_cast<size_t>(rows[i + 1] - 1) : static_cast<size_t>(rows_);
    if (end > first && rowBytes != 0) {
      std::memmove(block.data() + to * rowBytes, block.data() + first * rowBytes,
                   (end - first) * rowBytes);
    }
    to += end - first;
  }
  rows_ -= static_cast<int32_t>(rows.size());
  // Giving memory back is a courtesy: a failed shrink keeps the larger block.
  (void)block.Resize(static_cast<size_t>(rows_) * rowBytes);
}

bool CellStore::InsertColumns(int32_t at, int32_t count) {
  Changing();
  // Added in 64 bits, so the limit test sees the true sum.
  const int64_t newCols = int64_t{cols_} + count;
  if (newCols > INT32_MAX) return false;
  ForgetRecordsKeepingOrigins();
  if (shortRows_) {
    if (static_cast<uint64_t>(newCols) > kMaxShortRowWidth) return false;
    // Only rows that reach column `at` change; they are copied once into a new pool, which
    // also drops the handles that widened and deleted rows left behind.
    size_t total = 0;
    size_t reaching = 0;
    for (int32_t r = 0; r < rows_; ++r) {
      const uint64_t width = rowIndex()[r] >> kWidthShift;
      total += width;
      // A row that ends before `at` is empty from there on, so shifting would change nothing: only
      // its place in the pool does.
      if (width >= static_cast<uint64_t>(at)) ++reaching;
    }
    if (reaching == 0) {
      cols_ = static_cast<int32_t>(newCols);
      return true;
    }
    total += reaching * static_cast<size_t>(count);
    ByteBuffer pool(total * sizeof(CellHandle));
    if (!pool.Valid()) return false;
    auto* to = reinterpret_cast<CellHandle*>(pool.data());
    size_t used = 0;
    for (int32_t r = 0; r < rows_; ++r) {
      uint64_t& entry = rowIndex()[r];
      const CellHandle* from = handles() + (entry & kStartMask);
      const uint64_t width = entry >> kWidthShift;
      // With `at` 3, count 2 and width 5, the first 2 handles are copied to the start, the other 3
      // go to offset 4, and the width becomes 7. The gap is empty because the new pool starts as
      // zeros.
      const uint64_t head = std::min<uint64_t>(width, static_cast<uint64_t>(at - 1));
      std::memcpy(to + used, from, head * sizeof(CellHandle));
      const uint64_t newWidth =
          width >= static_cast<uint64_t>(at) ? width + static_cast<uint64_t>(count) : width;
      std::memcpy(to + used + head + (newWidth - width), from + head,
                  (width - head) * sizeof(CellHandle));
      entry = ShortRow(used, newWidth);
      used += newWidth;
    }
    cells_ = std::move(pool);
    poolUsed_ = used;
    cols_ = static_cast<int32_t>(newCols);
    return true;
  }
  const size_t oldWidth = static_cast<size_t>(cols_);
  const size_t newWidth = static_cast<size_t>(newCols);
  if (rows_ != 0 && newWidth > SIZE_MAX / sizeof(CellHandle) / static_cast<size_t>(rows_))
    return false;
  if (!cells_.Resize(static_cast<size_t>(rows_) * newWidth * sizeof(CellHandle))) return false;
  // In place from the last row up: every row moves to a place at or after its own, and
  // the rows below it are already out of the way.
  const size_t head = static_cast<size_t>(at - 1);
  const size_t gap = static_cast<size_t>(count);
  for (size_t r = static_cast<size_t>(rows_); r-- > 0;) {
    CellHandle* from = handles() + r * oldWidth;
    CellHandle* to = handles() + r * newWidth;
    // The tail goes first, because the row's new head may cover it. Going from 4 to 5 columns with
    // `at` 3, the second row's tail moves from slots 6-7 to 8-9, then its head from 4-5 to 5-6;
    // the other order would overwrite slot 6. The gap is cleared last for the same reason.
    std::memmove(to + head + gap, from + head, (oldWidth - head) * sizeof(CellHandle));
    std::memmove(to, from, head * sizeof(CellHandle));
    std::memset(to + head, 0, gap * sizeof(CellHandle));
  }
  cols_ = static_cast<int32_t>(newCols);
  return true;
}

// The columns at to at + count - 1 must all exist; the dense branch subtracts on that assumption.
void CellStore::DeleteColumns(int32_t at, int32_t count) {
  Changing();
  ForgetRecordsKeepingOrigins();
  const uint64_t head = static_cast<uint64_t>(at - 1);
  const uint64_t cut = head + static_cast<uint64_t>(count);
  if (shortRows_) {
    for (int32_t r = 0; r < rows_; ++r) {
      uint64_t& entry = rowIndex()[r];
      const uint64_t width = entry >> kWidthShift;
      if (width <= head) continue;
      CellHandle* row = handles() + (entry & kStartMask);
      // Deleting columns 3-4 leaves a row of width 6 with width 4, and a row of width 3 with width
      // 2. Handles left behind the new width stay hidden, since WidenRow copies only the cells
      // inside it.
      const uint64_t tail = width > cut ? width - cut : 0;
      std::memmove(row + head, row + cut, tail * sizeof(CellHandle));
      entry = ShortRow(entry & kStartMask, head + tail);
    }
    cols_ -= count;
    return;
  }
  const size_t oldWidth = static_cast<size_t>(cols_);
  const size_t newWidth = oldWidth - static_cast<size_t>(count);
  // In place from the first row down: every row moves to a place at or before its own.
  for (size_t r = 0; r < static_cast<size_t>(rows_); ++r) {
    CellHandle* from = handles() + r * oldWidth;
    CellHandle* to = handles() + r * newWidth;
    // Here the head goes first, the reverse of InsertColumns: rows move towards the front, so the
    // new place of the tail may cover the old head.
    std::memmove(to, from, head * sizeof(CellHandle));
    std::memmove(to + head, from + cut, (oldWidth - cut) * sizeof(CellHandle));
  }
  cols_ = static_cast<int32_t>(newWidth);
  (void)cells_.Resize(static_cast<size_t>(rows_) * newWidth * sizeof(CellHandle));
}

// Short rows trade only their index entries, so the cost does not depend on their width; dense
// rows trade all their handles.
void CellStore::SwapRows(int32_t a, int32_t b) {
  Changing();
  if (spans_.size() != 0) std::swap(recordSpans()[a - 1], recordSpans()[b - 1]);
  if (shortRows_) {
    std::swap(rowIndex()[a - 1], rowIndex()[b - 1]);
    return;
  }
  std::swap_ranges(handles() + Index(1, a), handles() + Index(1, a) + cols_,
                   handles() + Index(1, b));
}

// Checks the layout only, not whether handles point at existing text. `why` may be null and is
// written only on failure. Blocks larger than needed pass, since a failed shrink leaves them so.
bool CellStore::IsConsistent(std::string* why) const {
  const auto fail = [why](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (cols_ < 0 || rows_ < 0) return fail("negative size");
  const size_t rows = static_cast<size_t>(rows_);
  if (!shortRows_) {
    if (cells_.size() < rows * static_cast<size_t>(cols_) * sizeof(CellHandle))
      return fail("too few handles");
    return true;
  }
  // Tested before the loop, which reads an entry for each row.
  if (index_.size() < rows * sizeof(uint64_t)) return fail("row index shorter than the rows");
  if (poolUsed_ * sizeof(CellHandle) > cells_.size()) return fail("pool use past the pool");
  for (size_t r = 0; r < rows; ++r) {
    const uint64_t width = rowIndex()[r] >> kWidthShift;
    const uint64_t start = rowIndex()[r] & kStartMask;
    if (width > static_cast<uint64_t>(cols_))
      return fail("short row " + std::to_string(r + 1) + " wider than the table");
    if (start + width > poolUsed_)
      return fail("short row " + std::to_string(r + 1) + " past the used pool");
  }
  return true;
}

}  // namespace table
