/*
 * Presents a GridView to screen readers as a table whose children are column headers and cells.
 * The grid's interface makes a child's interface when it is first asked for, registers it with Qt
 * and keeps only its id, so that the same position gives the same object again. Made() records
 * which grids have such an interface; for other grids the Tell functions do nothing.
 * TellGridChanges and TellCurrentCellFocused post their work to the event loop, while
 * TellGridReset drops the cached children at once. InstallGridAccessibility has to register the
 * factory before Qt can make the grid's interface.
 */
#include "grid/widgets/grid_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/code_page.h"
#include "core/table.h"
#include "grid/rules/selection_cover.h"
#include "grid/widgets/grid_view.h"

namespace table {
namespace {

// How many cells a list of selected cells, rows or columns names at most: a screen reader
// reads the first ones, and a selection of every cell of a large table must not make an
// interface for each.
constexpr size_t kListed = 1000;
// How many cell interfaces are kept: past that, all but the current cell's are dropped (a
// screen reader that comes back to one gets a new one).
constexpr size_t kKeptCells = 20000;

// Qt counts in int: 100,000 rows of 30,000 columns are 3,000,000,000 cells and come out as
// INT_MAX, not as a negative number.
int ClampedInt(int64_t n) { return static_cast<int>(std::clamp<int64_t>(n, 0, INT_MAX)); }

// The QPointer turns null when the grid is destroyed, so an interface that outlives its grid
// reports itself invalid instead of reading freed memory.
const Table* TableOf(const QPointer<GridView>& grid) { return grid ? grid->BoundTable() : nullptr; }

// The viewport is a widget of its own, so the focus on either of the two counts as the grid's.
bool GridHasFocus(const GridView& grid) { return grid.hasFocus() || grid.viewport()->hasFocus(); }

// All four edges are inclusive: a block with top 2 and bottom 4 holds rows 2, 3 and 4. An empty
// list holds nothing.
bool BlocksHold(const std::vector<CellBlock>& blocks, int32_t row, int32_t col) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const CellBlock& b) {
    return b.top <= row && row <= b.bottom && b.left <= col && col <= b.right;
  });
}

// A column's title in the header.
class HeaderAccessible : public QAccessibleInterface {
 public:
  HeaderAccessible(GridView* grid, int32_t col) : grid_(grid), col_(col) {}

  bool isValid() const override {
    // Checked against the table on every call, since columns can go: the header of column 5 is
    // invalid once ColCount is 5.
    const Table* t = TableOf(grid_);
    return t != nullptr && col_ < t->ColCount;
  }
  // No QObject stands behind a header or a cell, so Qt cannot drop the interface along with one;
  // ForgetCells has to delete it by its id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    const Table* table = TableOf(grid_);
    if (t != QAccessible::Name || table == nullptr) return {};
    // Titles are stored one place further on than columns: column 0 has its title at index 1. A
    // column past the end of the titles gets an empty name.
    const size_t title = static_cast<size_t>(col_) + 1;
    if (title >= table->HeaderTitles.size()) return {};
    return QString::fromStdString(ToUtf8(table->HeaderTitles[title], table->CodePage));
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QWidget* header = grid_->HeaderWidget();
    // Only the left edge and the width of this cell are used, and any row would give the same
    // ones; the top and the height come from the header widget.
    const QRect cell = grid_->CellRect(grid_->TopRow(), col_);
    return QRect(header->mapToGlobal(QPoint(cell.x(), 0)), QSize(cell.width(), header->height()));
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid() || grid_->ColumnWidth(col_) == 0) s.invisible = true;
    return s;
  }
  int32_t Column() const { return col_; }

 private:
  QPointer<GridView> grid_;
  int32_t col_;
};

// A cell known by its display position, not by its record or its text. After a sort the same
// interface describes whatever is then shown at that place, which is why everything is looked up
// in the grid when asked.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  CellAccessible(GridView* grid, int32_t row, int32_t col) : grid_(grid), row_(row), col_(col) {}

  bool isValid() const override {
    const Table* t = TableOf(grid_);
    // The bound is the number of rows shown, so a cell can become invalid when fewer rows are
    // displayed even though the table still stores them.
    return t != nullptr && row_ < ShownRowCount(*t) && col_ < t->ColCount;
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return table(); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  // The text the cell shows, converted from the table's code page as the painting does.
  QString text(QAccessible::Text t) const override {
    if ((t != QAccessible::Name && t != QAccessible::Value) || !isValid()) return {};
    return grid_->DisplayText(row_, col_);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect cell = grid_->CellRect(row_, col_);
    return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    if (GridHasFocus(*grid_)) {
      // Comparing pointers works because focusChild goes through cellAt, which hands out the
      // registered interface for a position again instead of making a second one.
      QAccessibleInterface* current = table()->focusChild();
      s.focused = current == this;
    }
    const QRect cell = grid_->CellRect(row_, col_);
    // Cells scrolled out of view still exist for the screen reader and keep their other states;
    // they are only marked as off screen.
    if (!grid_->viewport()->rect().intersects(cell)) s.offscreen = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast is needed before the pointer becomes a void*: the cell interface is the second base
    // class, so its address differs from that of the object's first base.
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  bool isSelected() const override {
    return isValid() && BlocksHold(grid_->SelectedBlocks(), row_, col_);
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return col_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
  }

 private:
  QPointer<GridView> grid_;
  int32_t row_;
  int32_t col_;
};

class GridAccessible;

// The grids whose interface was asked for: only they have anything to tell or to drop.
std::unordered_map<const GridView*, GridAccessible*>& Made() {
  // The pointers are borrowed: Qt owns the interfaces. The constructor adds the entry and the
  // destructor removes it, so the map holds no interface that is already destroyed.
  static std::unordered_map<const GridView*, GridAccessible*> made;
  return made;
}

// The grid: its children are the column headers, then the cells row by row.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(GridView* grid)
      : QAccessibleWidget(grid, QAccessible::Table), grid_(grid) {
    Made()[grid] = this;
  }
  ~GridAccessible() override {
    Made().erase(grid_);
    // The cells and headers were registered with Qt one by one and would stay registered after the
    // grid's interface is gone.
    ForgetCells(std::nullopt);
  }

  GridView* Grid() const { return static_cast<GridView*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  int childCount() const override {
    // The product is taken in 64 bits before clamping, as rows times columns can exceed an int.
    return ClampedInt(int64_t{columnCount()} + int64_t{rowCount()} * columnCount());
  }
  QAccessibleInterface* child(int index) const override {
    const int32_t cols = columnCount();
    if (index < 0 || cols == 0) return nullptr;
    if (index < cols) return Header(index);
    // The headers take the first indexes. With 3 columns, index 7 is cell 4 in reading order,
    // which is row 1, column 1. An index past the last row is turned down by cellAt.
    const int64_t cell = int64_t{index} - cols;
    return cellAt(static_cast<int>(cell / cols), static_cast<int>(cell % cols));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    const int32_t cols = columnCount();
    // The role alone is not enough, since another widget's header has the same one; the cast and
    // the parent check make sure that it belongs to this grid.
    if (child->role() == QAccessible::ColumnHeader) {
      const auto* header = dynamic_cast<const HeaderAccessible*>(child);
      return header != nullptr && header->parent() == this ? header->Column() : -1;
    }
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (cell == nullptr || cell->table() != this) return -1;
    // The inverse of child(): with 3 columns, row 1, column 1 gives 3 + 3 + 1 = 7. A cell too far
    // down for an int index gets -1, though cellAt still reaches it.
    const int64_t index = cols + int64_t{cell->rowIndex()} * cols + cell->columnIndex();
    return index <= INT_MAX ? static_cast<int>(index) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint global(x, y);
    GridView* grid = Grid();
    // The point arrives in screen coordinates and is converted separately for each test: to the
    // grid's for the header, to the viewport's for the cells.
    if (const int col = grid->HeaderHitTest(grid->mapFromGlobal(global)); col >= 0)
      return Header(col);
    const auto [row, col] = grid->CellAt(grid->viewport()->mapFromGlobal(global));
    return row >= 0 ? cellAt(row, col) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!GridHasFocus(*Grid())) return nullptr;
    const std::optional<std::pair<int32_t, int32_t>> current = CurrentCell();
    return current ? cellAt(current->first, current->second) : nullptr;
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    // The row fills the upper 32 bits and the column the lower ones, so row 2, column 3 is
    // 0x0000000200000003 and no two cells share a key. ForgetCells builds the same key and has to
    // change with it.
    const uint64_t key =
        (uint64_t{static_cast<uint32_t>(row)} << 32) | static_cast<uint32_t>(column);
    if (const auto found = cells_.find(key); found != cells_.end()) {
      // Qt may no longer know the id; the stale entry is then removed and a new interface made
      // below.
      if (QAccessibleInterface* cell = QAccessible::accessibleInterface(found->second)) return cell;
      cells_.erase(found);
    }
    // The room is made before the new cell is added, so that the new one is not dropped too. The
    // current cell's interface survives because the focus was reported on it.
    if (cells_.size() >= kKeptCells) ForgetCells(CurrentCell());
    auto* cell = new CellAccessible(Grid(), row, column);
    // Registering hands the object to Qt; from here on it is deleted through its id, never
    // directly.
    cells_[key] = QAccessible::registerAccessibleInterface(cell);
    return cell;
  }
  // The full count, while selectedCells stops at kListed: with 5,000 cells selected this says 5000
  // and the list holds 1000.
  int selectedCellCount() const override { return ClampedInt(Cover().CellCount()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const auto& [row, col] : Cover().Cells(kListed)) cells.push_back(cellAt(row, col));
    return cells;
  }
  QString columnDescription(int column) const override {
    QAccessibleInterface* header = Header(column);
    return header != nullptr ? header->text(QAccessible::Name) : QString();
  }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override {
    return static_cast<int>(Cover().WholeColumns(rowCount()).size());
  }
  int selectedRowCount() const override { return ClampedInt(Cover().WholeRowCount(columnCount())); }
  int columnCount() const override {
    const Table* t = Grid()->BoundTable();
    return t != nullptr ? std::max(0, t->ColCount) : 0;
  }
  int rowCount() const override {
    const Table* t = Grid()->BoundTable();
    return t != nullptr ? std::max(0, ShownRowCount(*t)) : 0;
  }
  QList<int> selectedColumns() const override {
    const std::vector<int32_t> columns = Cover().WholeColumns(rowCount());
    return QList<int>(columns.begin(), columns.end());
  }
  QList<int> selectedRows() const override {
    const std::vector<int32_t> rows = Cover().WholeRows(columnCount(), kListed);
    return QList<int>(rows.begin(), rows.end());
  }
  bool isColumnSelected(int column) const override {
    const std::vector<int32_t> columns = Cover().WholeColumns(rowCount());
    return std::find(columns.begin(), columns.end(), column) != columns.end();
  }
  bool isRowSelected(int row) const override {
    // Each block is cut down to this one row, and the pieces are then judged together: blocks over
    // columns 0 to 1 and 2 to 4 select a row of five columns between them. Unlike selectedRows,
    // this also answers for rows beyond the first kListed.
    std::vector<CellBlock> inRow;
    for (const CellBlock& b : Grid()->SelectedBlocks())
      if (b.top <= row && row <= b.bottom) inRow.push_back({row, b.left, row, b.right});
    return SelectionCover(inRow).WholeRowCount(columnCount()) == 1;
  }
  // The selection is the program's, changed by its own commands.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override { Reset(); }

  // Whether a Follow was not asked for already.
  bool MarkFollowPending() { return !std::exchange(followPending_, true); }

  // What TellGridChanges tells.
  void Follow() {
    // Cleared before anything is sent, so that a change made while the events are handled posts
    // another Follow instead of being lost.
    followPending_ = false;
    const std::optional<std::pair<int32_t, int32_t>> current = CurrentCell();
    const QString text = current ? Grid()->DisplayText(current->first, current->second) : QString();
    // A move to another cell is told as focus, and only while the grid has it; new text in the
    // same cell is told as a changed name. The position is remembered even without focus, and
    // FocusCurrentCell tells it when the focus arrives.
    if (current != told_.cell) {
      told_.cell = current;
      told_.text = text;
      if (current && GridHasFocus(*Grid()))
        Send(cellAt(current->first, current->second), QAccessible::Focus);
    } else if (current && text != told_.text) {
      told_.text = text;
      Send(cellAt(current->first, current->second), QAccessible::NameChanged);
    }
    std::vector<CellBlock> blocks = Grid()->SelectedBlocks();
    // Compared with what was told last, so a redraw that leaves the selection alone stays silent.
    // The grid gets one event for the whole change, whatever its size, and the current cell its
    // own when it lies in the selection.
    if (blocks != told_.blocks) {
      told_.blocks = std::move(blocks);
      QAccessibleEvent within(this, QAccessible::SelectionWithin);
      QAccessible::updateAccessibility(&within);
      if (current && BlocksHold(told_.blocks, current->first, current->second))
        Send(cellAt(current->first, current->second), QAccessible::Selection);
    }
  }

  void FocusCurrentCell() {
    // Remembered first, so that a Follow still waiting does not announce the same cell twice.
    // Unlike Follow, this speaks even when the cell is the one told before, as when the focus
    // comes back from another window.
    told_.cell = CurrentCell();
    told_.text =
        told_.cell ? Grid()->DisplayText(told_.cell->first, told_.cell->second) : QString();
    if (told_.cell && GridHasFocus(*Grid()))
      Send(cellAt(told_.cell->first, told_.cell->second), QAccessible::Focus);
  }

  void Reset() {
    ForgetCells(std::nullopt);
    // With nothing remembered, the next Follow announces the current cell again even if its
    // position and text are the same as in the table before.
    told_ = {};
  }

 private:
  // The state last reported to the screen reader; Follow sends only what differs from it.
  struct Told {
    std::optional<std::pair<int32_t, int32_t>> cell;
    QString text;
    std::vector<CellBlock> blocks;
  };

  static void Send(QAccessibleInterface* iface, QAccessible::Event type) {
    // cellAt gives nullptr for a position outside the table, and then there is nothing to report
    // on.
    if (iface == nullptr) return;
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
  }

  // Zellom's current cell; Plankwright's current row, at its first column.
  std::optional<std::pair<int32_t, int32_t>> CurrentCell() const {
    const Table* t = Grid()->BoundTable();
    if (t == nullptr || t->CurrentRow < 0 || t->CurrentRow >= ShownRowCount(*t) || t->ColCount <= 0)
      return std::nullopt;
    const bool zellom = Grid()->GridVariant() == Variant::Zellom;
    // The column is brought into the table: with 5 columns, -1 becomes 0 and 7 becomes 4. The row
    // is not clamped; one out of range means that there is no current cell.
    return std::pair{t->CurrentRow, zellom ? std::clamp(t->CurrentCol, 0, t->ColCount - 1) : 0};
  }

  SelectionCover Cover() const { return SelectionCover(Grid()->SelectedBlocks()); }

  QAccessibleInterface* Header(int column) const {
    if (column < 0 || column >= columnCount()) return nullptr;
    if (headers_.size() <= static_cast<size_t>(column))
      headers_.resize(static_cast<size_t>(column) + 1, 0);
    // An id of 0 marks a column whose header was not made yet. The reference writes the new id
    // back into the list, so the list must not grow between here and the assignment.
    QAccessible::Id& id = headers_[static_cast<size_t>(column)];
    if (id != 0) {
      if (QAccessibleInterface* header = QAccessible::accessibleInterface(id)) return header;
    }
    auto* header = new HeaderAccessible(Grid(), column);
    id = QAccessible::registerAccessibleInterface(header);
    return header;
  }

  // Drops every cell and header interface, but the cell `keep`'s.
  void ForgetCells(std::optional<std::pair<int32_t, int32_t>> keep) const {
    std::optional<std::pair<uint64_t, QAccessible::Id>> kept;
    for (const auto& [key, id] : cells_) {
      // The kept entry is set aside with its id and put back after the clear, so its interface
      // stays the same object.
      const bool isKept = keep && key == ((uint64_t{static_cast<uint32_t>(keep->first)} << 32) |
                                          static_cast<uint32_t>(keep->second));
      if (isKept)
        kept = std::pair{key, id};
      else
        QAccessible::deleteAccessibleInterface(id);
    }
    cells_.clear();
    if (kept) cells_.insert(*kept);
    // With a cell to keep, the headers stay as well: trimming the cells needs no room from them,
    // as there is at most one per column.
    if (!keep) {
      for (QAccessible::Id id : headers_)
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
      headers_.clear();
    }
  }

  // Only the key for Made(), usable while the widget is being destroyed; everything else goes
  // through Grid().
  const GridView* grid_;
  bool followPending_ = false;
  // Mutable because Qt's query methods are const, yet the children are made and dropped inside
  // them.
  mutable std::unordered_map<uint64_t, QAccessible::Id> cells_;
  mutable std::vector<QAccessible::Id> headers_;
  Told told_;
};

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const {
  QAccessibleInterface* grid = table();
  if (grid == nullptr || !isValid()) return {};
  // The header is a child of the grid at the column's own index, since the headers come before the
  // cells.
  QAccessibleInterface* header = grid->child(col_);
  return header != nullptr ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

QAccessibleInterface* GridFactory(const QString& className, QObject* object) {
  // Qt asks the factories for each class name in turn, from the object's own class up to its
  // bases; nullptr leaves the object to the other factories.
  if (className == QLatin1String(GridView::staticMetaObject.className()) && object->isWidgetType())
    return new GridAccessible(static_cast<GridView*>(object));
  return nullptr;
}

// The grid's interface, when assistive technology asked for it: a grid nobody reads costs
// nothing.
GridAccessible* Listened(const GridView& grid) {
  const auto found = Made().find(&grid);
  return found != Made().end() ? found->second : nullptr;
}

}  // namespace

void InstallGridAccessibility() {
  // A static local is initialized once, so calling this again does not install the factory twice.
  static const bool installed = [] {
    QAccessible::installFactory(GridFactory);
    return true;
  }();
  (void)installed;
}

void TellGridChanges(GridView& grid) {
  GridAccessible* a = Listened(grid);
  // The order matters: a Follow is marked as pending only when there is an interface to run it,
  // and the timer below is posted only by the call that marked it.
  if (a == nullptr || !a->MarkFollowPending()) return;
  // Once the command or the event that redraws is over: the table is then whole, and one look
  // serves every redraw it asked for. A grid destroyed meanwhile takes the call with it.
  QTimer::singleShot(0, &grid, [&grid] {
    // Looked up again, because the interface may have gone while the call waited.
    if (GridAccessible* later = Listened(grid)) later->Follow();
  });
}

void TellCurrentCellFocused(GridView& grid) {
  // Checked here to post nothing for a grid that is not being read, and again in the timer, when
  // the interface may be gone.
  if (Listened(grid) == nullptr) return;
  // After the focus event Qt sends for the grid itself once the focus has moved, so that the
  // cell is what keeps the focus.
  QTimer::singleShot(0, &grid, [&grid] {
    if (GridAccessible* a = Listened(grid)) a->FocusCurrentCell();
  });
}

void TellGridReset(GridView& grid) {
  // Done at once, not posted, so that no interface made for the old contents is handed out in
  // between. A Follow already waiting still runs and then reports the new state.
  if (GridAccessible* a = Listened(grid)) a->Reset();
}

}  // namespace table
