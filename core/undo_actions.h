#pragma once

// The parts of an undo step (undo_history.h), each a change in storage coordinates that can
// be undone and redone. An action is undone on the table as the action left it and redone on
// the table as it was before it, up to the display order, which the actions keep as it is
// where they can: they find the rows they name through it, wherever the rows are shown now.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "byte_buffer.h"
#include "cell_store.h"
#include "undo_history.h"

namespace table {

struct UndoContext {
  // Whether the rows' records are given back: only to a table still written with the
  // delimiter they were read with.
  bool records = true;
  UndoOutcome& out;
};

class UndoAction {
 public:
  virtual ~UndoAction() = default;
  // Throw std::bad_alloc when the table cannot take the change back.
  virtual void Undo(Table& t, UndoContext& context) = 0;
  virtual void Redo(Table& t, UndoContext& context) = 0;
  virtual size_t Bytes() const = 0;
  // The table's delimiter changed: the records kept no longer apply.
  virtual void ForgetRecords() {}
  // The action is complete: it gives back the room it grew into and did not take.
  virtual void Fit() {}
};

// Cells that held other handles, in the order they changed, and the rows that forgot their
// records. Handles are swapped in place, so the action holds the other end's handles after
// each undo and redo. Runs of cells down a column or along a row cost their handles only.
class CellsAction final : public UndoAction {
 public:
  void Add(int32_t col, int32_t row, CellHandle old);
  // Row `row` forgot its record. A forgotten record keeps where it lies (it stays the row's
  // origin), so the row alone is kept, in runs of rows.
  void AddRecord(int32_t row);
  // Room for `cells` more cells in `runs` more runs, as far as `bytes` goes, taken at once: a
  // command that knows how many cells it changes records them without the record copying itself
  // as it grows. Fit gives back what is left over. Throws std::bad_alloc.
  void Reserve(uint64_t cells, uint64_t runs, size_t bytes);
  // Whether the last cell added is (col, row).
  bool EndsWith(int32_t col, int32_t row) const;
  size_t CellCount() const { return handles_.size(); }
  // Whether every cell holds a text equal to the one it had (a few cells at most are looked at:
  // false for more).
  bool ChangesNoText(const Table& t) const;
  // The cells per column, for the step's name: true when every column has `rows` of them.
  bool Rectangle(int32_t* rows, int32_t* cols) const;

  void Undo(Table& t, UndoContext& context) override;
  void Redo(Table& t, UndoContext& context) override;
  size_t Bytes() const override;
  // Memory of what it holds, without the room its vectors grew into.
  size_t UsedBytes() const;
  void ForgetRecords() override { records_.clear(); }
  void Fit() override;

 private:
  enum class Along : uint8_t { One, Down, Right, Listed };
  struct Run {
    int32_t col;
    int32_t row;  // Listed: where its rows start in rows_
    uint32_t count;
    Along along;
  };
  std::pair<int32_t, int32_t> Cell(const Run& run, uint32_t i) const;
  void Swap(Table& t, const Run& run, uint32_t i, size_t handle);
  // Gives the rows their records back (`inUse`) or forgets them again.
  void MarkRecords(Table& t, bool inUse) const;
  void Note(const Table& t) const;
  // Adds the cells to what the undo or redo tells of.
  void Tell(UndoOutcome& out) const;

  std::vector<Run> runs_;
  std::vector<int32_t> rows_;
  std::vector<CellHandle> handles_;
  std::vector<std::pair<int32_t, int32_t>> records_;  // runs of rows: first, count
  bool reserved_ = false;
};

// Empty rows inserted at storage rows at ... at + count - 1.
class InsertRowsAction final : public UndoAction {
 public:
  InsertRowsAction(int32_t at, int32_t count) : at_(at), count_(count) {}
  void Undo(Table& t, UndoContext& context) override;
  void Redo(Table& t, UndoContext& context) override;
  size_t Bytes() const override { return sizeof *this; }

 private:
  int32_t at_;
  int32_t count_;
};

// Rows deleted, with their cells and records: `gone` the storage rows (ascending), `shown`
// the same rows in the order they were shown from display row `first` on.
class DeleteRowsAction final : public UndoAction {
 public:
  // Throws std::bad_alloc.
  DeleteRowsAction(const Table& t, int32_t first, int32_t count);
  void Undo(Table& t, UndoContext& context) override;
  void Redo(Table& t, UndoContext& context) override;
  size_t Bytes() const override;

 private:
  int32_t first_;
  int32_t cols_;
  std::vector<int32_t> gone_;
  std::vector<int32_t> shown_;
  std::vector<CellHandle> handles_;  // cols_ per row of gone_
  std::vector<uint64_t> records_;    // one per row of gone_
};

// The cells of storage rows chain[0] ... chain[n] moved one place along the chain (MoveRow).
class MoveRowAction final : public UndoAction {
 public:
  explicit MoveRowAction(std::vector<int32_t> chain) : chain_(std::move(chain)) {}
  void Undo(Table& t, UndoContext& context) override;
  void Redo(Table& t, UndoContext& context) override;
  size_t Bytes() const override { return sizeof *this + chain_.capacity() * sizeof(int32_t); }

 private:
  void Swaps(Table& t, bool backwards);
  std::vector<int32_t> chain_;
};

// Columns inserted (`deleted` false) or deleted, with the deleted cells, and which rows still
// had their records before (a change of the column count forgets them all).
class ColumnsAction final : public UndoAction {
 public:
  // Throws std::bad_alloc.
  ColumnsAction(const Table& t, const ShapeChange& change);
  void SetTitle(std::string_view title) { title_.assign(title); }
  void Undo(Table& t, UndoContext& context) override;
  void Redo(Table& t, UndoContext& context) override;
  size_t Bytes() const override;

 private:
  void Insert(Table& t, UndoContext& context, std::string_view title);
  void Delete(Table& t, UndoContext& context);
  void RestoreRecords(Table& t, const UndoContext& context) const;

  ShapeChange change_;
  std::string title_;
  std::vector<bool> hadRecord_;
  std::vector<CellHandle> handles_;  // deleted: change_.count per storage row
};

// The rows were stored in another order: storage row r took what row order[r] held.
class RowOrderAction final : public UndoAction {
 public:
  explicit RowOrderAction(std::vector<int32_t> order) : order_(std::move(order)) {}
  void Undo(Table& t, UndoContext& context) override;
  void Redo(Table& t, UndoContext& context) override;
  size_t Bytes() const override { return sizeof *this + order_.capacity() * sizeof(int32_t); }

 private:
  std::vector<int32_t> order_;
};

// Every row forgot its record and origin (the conversion to UTF-8): they are kept here.
class RecordsAction final : public UndoAction {
 public:
  explicit RecordsAction(ByteBuffer spans) : spans_(std::move(spans)) {}
  void Undo(Table& t, UndoContext& context) override { Swap(t, context); }
  void Redo(Table& t, UndoContext& context) override { Swap(t, context); }
  size_t Bytes() const override { return sizeof *this + spans_.size(); }
  void ForgetRecords() override { spans_ = ByteBuffer(); }

 private:
  void Swap(Table& t, const UndoContext& context);
  ByteBuffer spans_;
};

}  // namespace table
