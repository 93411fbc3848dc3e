#pragma once

// Random changes to a table made through the table's own operations and told to t.Changes as
// the commands tell them: typed cells, block writes, sorts that only change DX, row and
// column shape changes, kept row orders, titles and re-encoding. The same seed on the same
// start table gives the same changes, so that a process can make them and another one can
// make them again to see what a journal of them should restore. No test framework here: a
// helper process uses it too.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/code_page_conversion.h"
#include "core/sample_data.h"
#include "core/table.h"
#include "core/table_shape.h"

namespace table::testing {

// A sample table as a start without a file shows it, the same every time.
inline void MakeUntitledSample(Table& t) {
  (void)FillSampleData(t, {"We", "the", "People", "in", "Order", "", "form", "a \"more\""}, 1787);
}

class RandomTableEdits {
 public:
  explicit RandomTableEdits(uint32_t seed) : rng_(seed) {}

  // Makes one change to t. Returns false when an operation failed (the table is then not
  // what the edits mean).
  bool Edit(Table& t) {
    const int kind = Pick(0, 99);
    if (kind < 27) return TypeCell(t);
    if (kind < 30) {
      CopyBlock(t);
      return true;
    }
    if (kind < 40) return FillBlock(t);
    if (kind < 48) return WriteBlock(t);
    if (kind < 58) {
      Sort(t);
      return true;
    }
    if (kind < 82) return ChangeShape(t);
    if (kind < 87) return KeepRowOrder(t);
    if (kind < 95) {
      Retitle(t);
      return true;
    }
    if (kind < 97 && t.CodePage != AnsiCodePage::Utf8) return ConvertToUtf8(t);
    return TypeCell(t);
  }

 private:
  int32_t Pick(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng_);
  }

  std::string Text() {
    static const char* const kTexts[] = {"",    "a",          "word",       "\xE9t\xE9", "12.5",
                                         "x,y", "\"quoted\"", "two\nlines", "\xC3\xA9",  "last"};
    std::string text = kTexts[Pick(0, 9)];
    // Most texts are new ones, so that rows stay apart and a row changed in the wrong place
    // shows.
    if (Pick(0, 3) != 0) text += std::to_string(++made_);
    return text;
  }

  // A cell shown at a random place, or the one typed last (the next keystroke of an edit).
  bool TypeCell(Table& t) {
    if (typedCol_ < 1 || typedCol_ > t.ColCount || typedRow_ > t.RowCount || Pick(0, 2) == 0) {
      typedCol_ = Pick(1, t.ColCount);
      typedRow_ = t.DX[static_cast<size_t>(Pick(1, t.RowCount))];
      typed_ = Text();
    } else {
      typed_ += static_cast<char>('a' + Pick(0, 25));
    }
    if (!t.D.SetCell(typedCol_, typedRow_, typed_)) return false;
    t.Dirty = 1;
    NoteCellChanged(t, typedCol_, typedRow_);
    return true;
  }

  struct Block {
    int32_t fromRow, toRow, fromCol, toCol;  // 0-based display coordinates
  };
  Block RandomBlock(const Table& t) {
    Block b{};
    b.fromRow = Pick(0, t.RowCount - 1);
    b.toRow = Pick(b.fromRow, t.RowCount - 1);
    b.fromCol = Pick(0, t.ColCount - 1);
    b.toCol = Pick(b.fromCol, t.ColCount - 1);
    // Now and then every row, as a select-all does.
    if (Pick(0, 7) == 0) {
      b.fromRow = 0;
      b.toRow = t.RowCount - 1;
    }
    return b;
  }

  // One text over the whole block, every cell sharing one handle, as a fill or a delete does.
  bool FillBlock(Table& t) {
    const Block b = RandomBlock(t);
    const CellHandle h = t.D.AddText(Text());
    for (int32_t r = b.fromRow; r <= b.toRow; ++r)
      for (int32_t c = b.fromCol; c <= b.toCol; ++c)
        t.D.SetHandle(c + 1, t.DX[static_cast<size_t>(r) + 1], h);
    t.Dirty = 1;
    NoteBlockChanged(t, b.fromRow, b.toRow, b.fromCol, b.toCol);
    return true;
  }

  // A text of its own in every cell, as a paste does.
  bool WriteBlock(Table& t) {
    const Block b = RandomBlock(t);
    for (int32_t r = b.fromRow; r <= b.toRow; ++r)
      for (int32_t c = b.fromCol; c <= b.toCol; ++c)
        if (!t.D.SetCell(c + 1, t.DX[static_cast<size_t>(r) + 1], Text() + std::to_string(r)))
          return false;
    t.Dirty = 1;
    NoteBlockChanged(t, b.fromRow, b.toRow, b.fromCol, b.toCol);
    return true;
  }

  // The cells of one block given to another of its size, as an undo puts back what a block
  // held: cells of the file as loaded among them.
  void CopyBlock(Table& t) {
    const Block to = RandomBlock(t);
    const int32_t rows = to.toRow - to.fromRow + 1;
    const int32_t cols = to.toCol - to.fromCol + 1;
    const int32_t fromRow = Pick(0, t.RowCount - rows);
    const int32_t fromCol = Pick(0, t.ColCount - cols);
    std::vector<CellHandle> handles;
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c)
        handles.push_back(t.D.Handle(fromCol + c + 1, t.DX[static_cast<size_t>(fromRow + r) + 1]));
    size_t next = 0;
    for (int32_t r = to.fromRow; r <= to.toRow; ++r)
      for (int32_t c = to.fromCol; c <= to.toCol; ++c)
        t.D.SetHandle(c + 1, t.DX[static_cast<size_t>(r) + 1], handles[next++]);
    t.Dirty = 1;
    NoteBlockChanged(t, to.fromRow, to.toRow, to.fromCol, to.toCol);
  }

  // A sort shows the rows in another order and changes nothing stored.
  void Sort(Table& t) {
    if (Pick(0, 2) == 0) {
      ResetRowOrder(t);
      return;
    }
    std::shuffle(t.DX.begin() + 1, t.DX.end(), rng_);
  }

  bool ChangeShape(Table& t) {
    using Kind = ShapeChange::Kind;
    ShapeChange change;
    std::string title = "New";
    // Rows and columns grow and shrink around a small table.
    const bool manyRows = t.RowCount > 40;
    const bool manyCols = t.ColCount > 9;
    switch (Pick(0, 4)) {
      case 0:
        if (manyRows) return DeleteSomeRows(t);
        change = {Kind::InsertRows, Pick(1, t.RowCount + 1), Pick(1, 2), 1};
        break;
      case 1:
        if (t.RowCount < 3) return ChangeShape(t);
        return DeleteSomeRows(t);
      case 2:
        if (manyCols)
          change = {Kind::DeleteColumns, Pick(1, t.ColCount - 1), 1, 1};
        else
          change = {Kind::InsertColumns, Pick(1, t.ColCount + 1), Pick(1, 2), 1};
        title = Text();
        break;
      case 3:
        if (t.ColCount < 4) return ChangeShape(t);
        change = {Kind::DeleteColumns, Pick(1, t.ColCount - 1), 1, 1};
        break;
      default:
        change = {Kind::MoveRow, Pick(1, t.RowCount), 1, Pick(1, t.RowCount)};
        break;
    }
    return ApplyShapeChange(t, change, title) == ShapeResult::Done;
  }

  bool DeleteSomeRows(Table& t) {
    const int32_t first = Pick(1, t.RowCount - 1);
    const int32_t count = Pick(1, std::min(2, t.RowCount - first));
    return ApplyShapeChange(t, {ShapeChange::Kind::DeleteRows, first, count, 1}) ==
           ShapeResult::Done;
  }

  // The order shown becomes the stored order, as keeping a sort does.
  bool KeepRowOrder(Table& t) {
    if (!t.D.ReorderRows(t.DX)) return false;
    if (t.Changes != nullptr) t.Changes->RowsReordered(t.DX);
    ResetRowOrder(t);
    t.Dirty = 1;
    return true;
  }

  void Retitle(Table& t) {
    const int32_t col = Pick(1, t.ColCount);
    t.HeaderTitles[static_cast<size_t>(col)] = Text();
    t.Dirty = 1;
    NoteTitleChanged(t, col);
  }

  std::mt19937 rng_;
  int made_ = 0;
  int32_t typedCol_ = 0;
  int32_t typedRow_ = 0;
  std::string typed_;
};

}  // namespace table::testing
