#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_buffer.h"

namespace table {

// One cell: where its bytes live and how many there are, in 8 bytes.
//   bits 0-39   offset (into the loaded content, or into the edit arena)
//   bits 40-62  length; kLongLength means the arena holds an 8-byte length before the bytes
//   bit 63      set when the bytes are in the edit arena
// The zero handle is the empty cell.
using CellHandle = uint64_t;

struct Table;
struct ShapeChange;
enum class ShapeResult : int32_t;

// Told before a watched store's stored data changes (after, for a reorder) (the undo history
// watches the store while a command runs, core/undo_history.h), so that what was there can be kept:
// by the store for its cells and rows' records, and by the table-shape operations
// (core/table_shape.h) for their changes. Rows are storage rows.
class CellWatch {
 public:
  virtual ~CellWatch() = default;
  // Cell (col, row) is about to hold another handle than `old`. May throw std::bad_alloc (as
  // SetHandle may): the cell then keeps `old`.
  virtual void HandleChanging(int32_t col, int32_t row, CellHandle old) = 0;
  // Row `row` is about to forget its record (still in use): the span keeps where it lies.
  virtual void RecordForgetting(int32_t row) = 0;
  // Every row is about to forget its record and its origin; the watch may take `spans` (one
  // RecordSpan per row).
  virtual void RecordsForgetting(ByteBuffer& spans) = 0;
  // The rows were put in `order` (ReorderRows).
  virtual void RowsReordered(const std::vector<int32_t>& order) = 0;
  // Whether the present text of cell (col, row) may be given back to the edit arena
  // (ReplaceCell): only while nothing the watch keeps holds its handle.
  virtual bool MayGiveBack(int32_t col, int32_t row) const = 0;
  // A table-shape operation is about to make `change` (false: it may not, for want of memory to
  // keep what it changes), and has made it (`result`).
  virtual bool ShapeChanging(const Table& t, const ShapeChange& change) = 0;
  virtual void ShapeChangeMade(const Table& t, const ShapeChange& change, ShapeResult result,
                               std::string_view title) = 0;
  // About `cells` cells along `runs` rows or columns are about to change, a slice at a time (a
  // long command that knows its size): the watch may take its room for them at once. May throw
  // std::bad_alloc: the change is then refused.
  virtual void CellsExpected(const Table& t, uint64_t cells, uint64_t runs) {
    (void)t;
    (void)cells;
    (void)runs;
  }
};

// The cells of a table, `D` in the table model: handles into two byte arenas. The content
// arena is the file as read at load (unescaped in place), the edit arena takes every text
// given later and only grows. Moving, inserting and deleting cells moves handles, never
// text. Columns and rows are numbered from 1.
//
// The handles are laid out in one of two ways. Dense: rows x columns handles, the fast
// layout for ordinary tables. Short rows: for a table whose rows hold far fewer fields than
// it has columns (many titles over short lines, one wide line among narrow ones), each row
// keeps only the handles up to its last non-empty cell, in a shared pool, and a row index
// says where each row starts and how wide it is; the cells past a row's width are empty.
class CellStore {
 public:
  CellStore() = default;
  CellStore(CellStore&&) = default;
  CellStore& operator=(CellStore&&) = default;
  // Waits for the end of the holds on its handles (HoldHandles), and leaves its arenas to the
  // holds on its texts (HoldTexts).
  ~CellStore();

  static constexpr uint64_t kMaxContentOffset = (uint64_t{1} << 40) - 1;
  // The widest a short row may be, and how a row index entry packs start and width.
  static constexpr uint64_t kMaxShortRowWidth = (uint64_t{1} << 24) - 1;
  static constexpr uint64_t ShortRow(uint64_t start, uint64_t width) {
    return start | (width << kWidthShift);
  }
  // Whether the short-row layout is worth having for `denseHandles` cells of which about
  // `shortHandles` would be kept, over `rows` rows: only when it saves a lot.
  static bool ShortRowsPay(uint64_t denseHandles, uint64_t shortHandles, uint64_t rows);

  // Replaces the whole store with `cols` x `rows` empty cells in the dense layout and the
  // given content arena. Returns false (store left empty) when the handles cannot be
  // allocated.
  [[nodiscard]] bool Reset(int32_t cols, int32_t rows, ByteBuffer content = {});
  // Switches to the short-row layout with `rows` rows, keeping the arenas: `index` holds one
  // ShortRow entry per row, `pool` the handles they point into (`used` of them taken).
  void AdoptShortRows(int32_t cols, int32_t rows, ByteBuffer index, ByteBuffer pool, size_t used);

  int32_t Cols() const { return cols_; }
  int32_t Rows() const { return rows_; }
  bool HasShortRows() const { return shortRows_; }
  // Memory held by the handles, the row index and the rows' records.
  size_t HandleBytes() const { return cells_.size() + index_.size() + spans_.size(); }

  // Out of line, so that callers' loops around it stay small.
  std::string_view Cell(int32_t col, int32_t row) const;
  // Stores a copy of `text` in the edit arena. Returns false (cell left as it was) when
  // memory runs out, for the arena or for widening a short row.
  [[nodiscard]] bool SetCell(int32_t col, int32_t row, std::string_view text);
  // Stores `text` like SetCell, but when the cell's present text is the last one the edit
  // arena took, its bytes are taken back first: a cell stored again and again (every
  // keystroke of an edit) grows the arena by its own size, not by the sum of its versions.
  // The caller makes sure that nothing else holds the cell's present handle. Returns false
  // (cell and its text left as they were) when memory runs out.
  [[nodiscard]] bool ReplaceCell(int32_t col, int32_t row, std::string_view text);

  CellHandle Handle(int32_t col, int32_t row) const {
    AssertInside(col, row);
    if (shortRows_) [[unlikely]]
      return ShortRowHandle(col, row);
    return handles()[Index(col, row)];
  }
  // Every handle set forgets the row's record (RowRecord): the row no longer reads as it did.
  void SetHandle(int32_t col, int32_t row, CellHandle h) {
    AssertInside(col, row);
    Changing();
    if (watch_ != nullptr) [[unlikely]]
      TellWatch(col, row, h);
    ForgetRecord(row);
    if (!shortRows_) {
      handles()[Index(col, row)] = h;
    } else {
      SetShortRowHandle(col, row, h);
    }
  }
  // The `Cols()` handles of one row, to be written; the row's record is forgotten. A short row
  // is first widened to all columns; like AddText, a building block for loaders that throws
  // std::bad_alloc when memory runs out.
  CellHandle* RowHandles(int32_t row) { return RowHandles(row, 1, cols_); }
  // The same, for a caller that writes only columns firstCol ... lastCol (from 1) of the row:
  // the watch hears of those alone.
  CellHandle* RowHandles(int32_t row, int32_t firstCol, int32_t lastCol) {
    AssertRow(row);
    Changing();
    if (watch_ != nullptr) [[unlikely]]
      TellWatchOfRow(row, firstCol, lastCol);
    ForgetRecord(row);
    if (shortRows_) WidenRow(row, cols_);
    return handles() + (shortRows_ ? rowIndex()[row - 1] & kStartMask : Index(1, row));
  }

  // Where a row's record lies in the content arena, its line end included: for a row whose
  // cells are still exactly what those bytes read as, so that the writer can give the bytes
  // back as they were. Kept per row (8 bytes) and moved with the row; any handle set in the row
  // forgets it, and so does every change of the column count.
  //   bits 0-38   offset into the content arena (a record starts in its first 512 GB)
  //   bit 39      set once the row no longer reads as its record (forgotten)
  //   bits 40-63  length, never 0 for a record kept
  // 0 means the row has no record: it was made, changed or read from no file. A forgotten
  // record is still the row's origin (RowOrigin): the record it was read from, by which the
  // recovery journal finds the row again in a file changed since.
  using RecordSpan = uint64_t;
  static constexpr uint64_t kMaxRecordLength = (uint64_t{1} << 24) - 1;
  static constexpr uint64_t kMaxRecordOffset = (uint64_t{1} << 39) - 1;
  static constexpr RecordSpan MakeRecordSpan(uint64_t offset, uint64_t length) {
    return offset > kMaxRecordOffset || length == 0 || length > kMaxRecordLength
               ? 0
               : offset | (length << kLengthShift);
  }
  static std::string_view::size_type RecordLength(RecordSpan s) { return s >> kLengthShift; }
  static uint64_t RecordOffset(RecordSpan s) { return s & kMaxRecordOffset; }
  // `spans` holds one RecordSpan per row; taken once the loader has set every handle.
  void AdoptRecordSpans(ByteBuffer spans) {
    Changing();
    spans_ = std::move(spans);
  }
  bool HasRecordSpans() const { return spans_.size() != 0; }
  RecordSpan RowRecord(int32_t row) const {
    if (spans_.size() == 0) return 0;
    const RecordSpan s = recordSpans()[row - 1];
    return (s & kForgottenBit) != 0 ? 0 : s;
  }
  // The bytes of a row's record; empty when it has none.
  std::string_view RecordBytes(int32_t row) const { return SpanBytes(RowRecord(row)); }
  // The bytes of the record the row was read from, forgotten or not; empty for a row read from
  // no record.
  std::string_view OriginBytes(int32_t row) const {
    return spans_.size() == 0 ? std::string_view()
                              : SpanBytes(recordSpans()[row - 1] & ~kForgottenBit);
  }
  void ForgetRecord(int32_t row) {
    Changing();
    if (spans_.size() != 0 && recordSpans()[row - 1] != 0) recordSpans()[row - 1] |= kForgottenBit;
  }
  // Every row forgets its record and its origin (a conversion of every cell to another code
  // page).
  void ForgetRecords() {
    Changing();
    if (watch_ != nullptr && spans_.size() != 0) watch_->RecordsForgetting(spans_);
    spans_ = ByteBuffer();
  }
  // A row's RecordSpan as it is kept, forgotten or not (0 when the store keeps none).
  RecordSpan KeptRecord(int32_t row) const {
    return spans_.size() == 0 ? 0 : recordSpans()[row - 1];
  }
  // Gives a row back the RecordSpan it kept (KeptRecord); nothing while the store keeps none.
  void RestoreRecord(int32_t row, RecordSpan span) {
    Changing();
    if (spans_.size() != 0) recordSpans()[row - 1] = span;
  }
  // Exchanges the rows' records and origins (one RecordSpan per row, or none) with `spans`.
  void SwapRecordSpans(ByteBuffer& spans) {
    Changing();
    std::swap(spans_, spans);
  }
  // Whether a kept RecordSpan is a record still in use (not forgotten).
  static bool RecordInUse(RecordSpan s) { return s != 0 && (s & kForgottenBit) == 0; }
  static RecordSpan InUse(RecordSpan s) { return s & ~kForgottenBit; }
  static RecordSpan Forgotten(RecordSpan s) { return s == 0 ? 0 : s | kForgottenBit; }

  // Who is told before the stored data changes; none when null.
  void SetWatch(CellWatch* watch) { watch_ = watch; }
  CellWatch* Watch() const { return watch_; }

  // How many of a row's cells may be non-empty: Cols() in the dense layout, the row's width
  // in short rows (the cells past it are empty).
  int32_t RowWidth(int32_t row) const {
    AssertRow(row);
    if (!shortRows_) return cols_;
    return static_cast<int32_t>(
        std::min<uint64_t>(rowIndex()[row - 1] >> kWidthShift, static_cast<uint64_t>(cols_)));
  }

  // The byte length of a cell, without looking at its bytes (for sampling).
  uint64_t Length(int32_t col, int32_t row) const {
    const CellHandle h = Handle(col, row);
    const uint64_t length = (h >> kLengthShift) & kLongLength;
    return length == kLongLength ? Text(h).size() : length;
  }

  // The handles of storage row `row` as they are kept: Cols() of them in the dense layout, the
  // row's width in short rows (the cells after those are empty). For scans over many cells.
  std::span<const CellHandle> StoredRow(int32_t row) const {
    AssertRow(row);
    if (shortRows_) [[unlikely]] {
      const uint64_t entry = rowIndex()[row - 1];
      return {handles() + (entry & kStartMask), static_cast<size_t>(entry >> kWidthShift)};
    }
    return {handles() + Index(1, row), static_cast<size_t>(cols_)};
  }
  // Whether a handle's bytes lie in the content arena, and where: scans read them in place,
  // in file order, many cells at a time. Empty cells are in neither arena.
  static bool InContent(CellHandle h) { return h != 0 && (h & kArenaBit) == 0; }
  static uint64_t ContentOffset(CellHandle h) { return h & kOffsetMask; }
  static uint64_t ContentLength(CellHandle h) { return (h >> kLengthShift) & kLongLength; }
  const char* Content() const { return content_.data(); }

  // The text a handle stands for. Valid until the next AddText or Reset.
  std::string_view Text(CellHandle h) const { return TextIn(content_.data(), arena_.data(), h); }
  // The same, the arenas starting at `content` and `arena`.
  static std::string_view TextIn(const char* content, const char* arena, CellHandle h);

  // A hold on the texts of the store's handles as they are when it is taken, for a thread that
  // reads them while the store's own thread goes on changing the store (the recovery journal's
  // writer): while any copy of the hold lives, those texts stay where they are and as they are.
  // Growing the edit arena then copies it to new room and leaves the old room to the hold;
  // ReplaceCell gives none of those texts back; a Reset or the store's end leaves both arenas to
  // the hold (a move keeps them where they are). Only the thread that changes the store takes
  // holds; any thread may read through one and drop it (the last copy dropped frees what the
  // store left to it). A store is not assigned over while a hold on its texts lives.
  class TextHold;
  TextHold HoldTexts() const;
  // A hold on the handles, the row index and the rows' records as they are now, for another
  // thread that copies them (the recovery journal's writer takes a large block so): while one
  // lives, whatever would change them (every call that changes the store, and moving, assigning
  // or destroying it) first waits for its end. Taken on the store's thread, ended on any; a
  // pointer from RowHandles is written before one is taken.
  class HandleHold;
  HandleHold HoldHandles() const;
  // A handle for `length` bytes at `offset` of the content arena. Texts too long for a
  // short handle are copied into the edit arena.
  CellHandle ContentHandle(uint64_t offset, uint64_t length);
  // Appends `text` to the edit arena and returns its handle (0 for an empty text). A
  // building block for loaders: it throws std::bad_alloc when memory runs out, and its
  // callers catch that at their own edge (the reader does) and report a failed result.
  CellHandle AddText(std::string_view text);

  // Appends `bytes` to the edit arena as one block and returns where it starts, for a loader
  // that collects many texts and makes their handles with ArenaHandle. Throws std::bad_alloc
  // like AddText.
  uint64_t AddArenaBlock(std::string_view bytes);
  // Makes room in the edit arena for `bytes` more, so that the texts added up to them move
  // nothing: for a command that will add many and can tell about how much. Throws
  // std::bad_alloc when memory runs out.
  void ReserveArena(size_t bytes);
  // The handle of `length` bytes (1 ... kMaxArenaHandleLength) at `offset` of the edit arena.
  static constexpr uint64_t kMaxArenaHandleLength = (uint64_t{1} << 23) - 2;
  static CellHandle ArenaHandle(uint64_t offset, uint64_t length) {
    return kArenaBit | offset | (length << kLengthShift);
  }

  // Takes the handles of `other` (same shape, no arenas of its own), keeping this store's
  // arenas: for reordering rows without copying text.
  void ReplaceHandles(CellStore&& other);

  // Puts storage row order[r] at row r for r = 1 ... Rows() (order[0] is not used), moving
  // handles only. Returns false (store unchanged) when memory runs out.
  [[nodiscard]] bool ReorderRows(const std::vector<int32_t>& order);
  // ReorderRows in two halves. The rows' handles and records in `order`, made on several threads
  // without changing the store, so that it may run while others read the store; `rowsDone`
  // (when given) hears of every few thousand rows and may stop the work by returning false.
  // Nothing when memory runs out or it was stopped.
  struct RowsInOrder {
    ByteBuffer cells;  // dense layout: the handles; short rows: the row index
    ByteBuffer spans;
  };
  std::optional<RowsInOrder> RowsInOrderOf(
      const std::vector<int32_t>& order,
      const std::function<bool(int32_t rows)>& rowsDone = nullptr) const;
  // Takes the rows RowsInOrderOf(order) made from this store as it still is: swaps buffers
  // only. Returns the buffers they replace, for the caller to free where that costs the user
  // nothing.
  [[nodiscard]] RowsInOrder TakeRowsInOrder(RowsInOrder&& rows, const std::vector<int32_t>& order);

  // Changes the column count keeping every cell that stays; new cells are empty. A dense
  // store that would grow far beyond what its rows hold turns into short rows. Returns
  // false (store unchanged) when memory runs out.
  [[nodiscard]] bool ResizeColumns(int32_t cols);

  // Shape changes for the table-shape operations (core/table_shape.h). Each moves handles
  // only, at most once each, and keeps every cell that stays.
  //
  // `count` empty rows before storage row `at` (1 ... Rows() + 1). Returns false (store
  // unchanged) when memory runs out.
  [[nodiscard]] bool InsertRows(int32_t at, int32_t count);
  // Removes the storage rows in `rows` (ascending, distinct, each in 1 ... Rows()).
  void DeleteRows(const std::vector<int32_t>& rows);
  // `count` empty columns before column `at` (1 ... Cols() + 1). Returns false (store
  // unchanged) when memory runs out.
  [[nodiscard]] bool InsertColumns(int32_t at, int32_t count);
  // Removes columns at ... at + count - 1, which must exist.
  void DeleteColumns(int32_t at, int32_t count);
  // Exchanges the cells of two storage rows.
  void SwapRows(int32_t a, int32_t b);
  // Whether the layout's bookkeeping holds together: every short row lies inside the used
  // pool and is no wider than the table. When not, says why in `why` (if given).
  bool IsConsistent(std::string* why) const;

  char* ContentData() {
    Changing();
    return content_.data();
  }
  size_t ContentSize() const { return content_.size(); }
  size_t ArenaSize() const { return arena_.size(); }

 private:
  static constexpr uint64_t kOffsetMask = kMaxContentOffset;
  static constexpr int kLengthShift = 40;
  static constexpr uint64_t kLongLength = (uint64_t{1} << 23) - 1;
  static constexpr uint64_t kArenaBit = uint64_t{1} << 63;
  static constexpr uint64_t kForgottenBit = uint64_t{1} << 39;
  static constexpr int kWidthShift = 40;
  static constexpr uint64_t kStartMask = (uint64_t{1} << kWidthShift) - 1;

  // Waits, before the handles, the row index or the rows' records change, for the end of the
  // holds on them (HoldHandles). The store's thread reads the count, the holders' threads end
  // theirs with a release, so that their reads come before the change.
  void Changing() const {
    if (handleReaders_.count.load(std::memory_order_acquire) != 0) [[unlikely]]
      handleReaders_.Wait();
  }
  // A cell outside the store is a caller's fault (a row index kept across a change of the
  // table): Debug and sanitizer builds stop at it at once instead of reading past the handles.
  void AssertInside([[maybe_unused]] int32_t col, [[maybe_unused]] int32_t row) const {
    assert(col >= 1 && col <= cols_ && row >= 1 && row <= rows_);
  }
  void AssertRow([[maybe_unused]] int32_t row) const { assert(row >= 1 && row <= rows_); }
  std::string_view SpanBytes(RecordSpan s) const {
    return {content_.data() + RecordOffset(s), RecordLength(s)};
  }
  // The holds on the texts (HoldTexts) keep the arenas; the store has none left.
  void LeaveArenasToHolds();
  // Every row forgets its record and keeps its origin (a change of the column count).
  void ForgetRecordsKeepingOrigins();
  // Out of line, so that SetHandle stays small.
  void TellWatch(int32_t col, int32_t row, CellHandle h);
  void TellWatchOfRow(int32_t row, int32_t firstCol, int32_t lastCol);
  size_t Index(int32_t col, int32_t row) const {
    return static_cast<size_t>(row - 1) * static_cast<size_t>(cols_) + static_cast<size_t>(col - 1);
  }
  CellHandle* handles() { return reinterpret_cast<CellHandle*>(cells_.data()); }
  const CellHandle* handles() const { return reinterpret_cast<const CellHandle*>(cells_.data()); }
  uint64_t* rowIndex() { return reinterpret_cast<uint64_t*>(index_.data()); }
  const uint64_t* rowIndex() const { return reinterpret_cast<const uint64_t*>(index_.data()); }
  RecordSpan* recordSpans() { return reinterpret_cast<RecordSpan*>(spans_.data()); }
  const RecordSpan* recordSpans() const {
    return reinterpret_cast<const RecordSpan*>(spans_.data());
  }

  // Kept out of line so that the dense path stays small enough to inline everywhere.
  CellHandle ShortRowHandle(int32_t col, int32_t row) const;
  void SetShortRowHandle(int32_t col, int32_t row, CellHandle h);
  // Moves a short row to the end of the pool with room for at least `width` cells.
  // Throws std::bad_alloc when the pool cannot grow.
  void WidenRow(int32_t row, int32_t width);
  [[nodiscard]] bool ConvertToShortRows(int32_t cols);
  [[nodiscard]] bool InsertRowHandles(int32_t at, int32_t count);

  // How many HandleHolds live. First, so that a move waits before anything of the store moves.
  struct HandleReaders {
    mutable std::atomic<int> count{0};
    void Wait() const;
    HandleReaders() = default;
    HandleReaders(HandleReaders&& other) noexcept { other.Wait(); }
    HandleReaders& operator=(HandleReaders&& other) noexcept {
      Wait();
      other.Wait();
      return *this;
    }
  };
  HandleReaders handleReaders_;
  int32_t cols_ = 0;
  int32_t rows_ = 0;
  bool shortRows_ = false;
  ByteBuffer cells_;  // dense: rows x cols handles; short rows: the pool
  ByteBuffer index_;  // short rows: one ShortRow entry per row
  size_t poolUsed_ = 0;
  ByteBuffer spans_;  // one RecordSpan per row, or nothing when no row has a record
  ByteBuffer content_;
  std::vector<char> arena_;
  CellWatch* watch_ = nullptr;
  // What the holds (HoldTexts) keep once the store lets go of it: the edit arena they read
  // (and how much of it they read), and the content arena, which every edit arena of one
  // content shares. None while no hold lives; the store's thread alone uses these pointers.
  struct KeptContent {
    ByteBuffer bytes;
  };
  struct KeptArena {
    std::vector<char> bytes;
    size_t heldSize = 0;
    std::shared_ptr<KeptContent> content;
  };
  mutable std::weak_ptr<KeptArena> keptArena_;
  mutable std::weak_ptr<KeptContent> keptContent_;
};

class CellStore::HandleHold {
 public:
  HandleHold() = default;
  HandleHold(HandleHold&& other) noexcept : store_(std::exchange(other.store_, nullptr)) {}
  HandleHold& operator=(HandleHold&& other) noexcept {
    if (this != &other) {
      End();
      store_ = std::exchange(other.store_, nullptr);
    }
    return *this;
  }
  ~HandleHold() { End(); }
  // The store may change again; nothing more is read through the hold.
  void End();

 private:
  friend class CellStore;
  const CellStore* store_ = nullptr;
};

class CellStore::TextHold {
 public:
  TextHold() = default;
  std::string_view Text(CellHandle h) const { return TextIn(content_, arena_, h); }
  const char* Content() const { return content_; }

 private:
  friend class CellStore;
  const char* content_ = nullptr;
  const char* arena_ = nullptr;
  std::shared_ptr<const KeptArena> kept_;
};

}  // namespace table
