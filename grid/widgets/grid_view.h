#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "core/settings.h"
#include "core/table_shape.h"
#include "grid/rules/selection_cover.h"
#include "grid/rules/sort.h"

namespace table {

struct Table;

// The virtual grid both programs show a table in: one row per display row, one column per
// table column, with a header of titles and sort arrows. It holds no cells: every visible cell
// is asked from the table through DX when it is painted, so a table of any length binds and
// scrolls at once. Zellom paints its selected blocks in the focus colours and frames the
// current cell; Plankwright highlights the current row.
class GridView : public QAbstractScrollArea, public SortHeader {
  Q_OBJECT

 public:
  GridView(Variant variant, QWidget* parent = nullptr);
  ~GridView() override;

  // Shows `t` (which must outlive the binding) with the given column widths.
  void BindTable(Table* t, const std::vector<int>& widths);
  // Follows a change the bound table's shape went through (core/table_shape.h) without a
  // new binding: inserted columns get `insertedWidth`, deleted columns lose their widths and
  // sort arrows, the other arrows move with their columns, the rows are counted again.
  void ApplyShapeChange(const ShapeChange& change, int insertedWidth);
  // Forgets the table: nothing is asked from it until the next binding.
  void ReleaseTable();
  Table* BoundTable() const { return table_; }
  Variant GridVariant() const { return variant_; }

  // The text a cell shows: Zellom the first line and " ..." when there are more. Only as much
  // of a cell as a column could ever show (kShownBytes) is looked at and converted, so that
  // painting a huge cell costs what painting a small one does.
  QString DisplayText(int32_t row, int32_t col) const;
  static constexpr size_t kShownBytes = 16384;
  // What a cell paints: its display text, cut with an ellipsis where the column is too narrow.
  QString PaintedText(int32_t row, int32_t col) const;

  int ColumnWidth(int col) const { return widths_.at(static_cast<size_t>(col)); }
  void SetColumnWidth(int col, int width);
  const std::vector<int>& ColumnWidths() const { return widths_; }
  void SetColumnWidths(const std::vector<int>& widths);
  // Runs the measuring half of a fit, which only reads the table, to its end: here, or on
  // another thread while the window paints. `rows` tells how long it will take.
  using FitRunner = std::function<void(const std::function<void()>& measure, int32_t rows)>;
  // Fits every column to its widest text and its title (grid/widgets/column_fit.h), measuring
  // through `run` (here when empty). Throws std::bad_alloc, widths unchanged, when memory runs out.
  void FitColumnWidths(const FitRunner& run = nullptr);
  // The header column (from 0) at a point of the grid's own coordinates, or -1.
  int HeaderHitTest(const QPoint& point) const;
  int HeaderHeight() const { return headerHeight_; }
  QWidget* HeaderWidget() const;
  int RowHeight() const { return rowHeight_; }

  void ClearHeaderSortImages() override;
  void SetHeaderSortImage(int32_t column, SortDirection direction) override;
  // The arrow a column shows, None for none.
  SortDirection HeaderSortImage(int32_t column) const;

  // Zellom's colours and the widget whose focus means "editing".
  void SetColors(const QColor& on, const QColor& off, const QColor& edit, bool useColors);
  void SetEditorWidget(QWidget* editor) { editor_ = editor; }
  // The selected cells of an area: rectangles (x = column, y = row, display coordinates from 0)
  // within the rows top ... bottom and columns left ... right. Asked once per paint.
  using SelectionProvider =
      std::function<std::vector<QRect>(int32_t top, int32_t left, int32_t bottom, int32_t right)>;
  void SetSelectionProvider(SelectionProvider provider) { selection_ = std::move(provider); }
  // The selected cells of the whole table: Zellom's blocks, Plankwright's current row.
  std::vector<CellBlock> SelectedBlocks() const;
  // Keys reach `handler` first; it returns true when it used the key.
  void SetKeyHandler(std::function<bool(QKeyEvent*)> handler) { keyHandler_ = std::move(handler); }

  // The first row shown, and scrolling so that a cell is in view.
  int32_t TopRow() const;
  int VisibleRows() const;
  void EnsureCellVisible(int32_t row, int32_t col);
  // The rectangle of a cell in viewport coordinates; right to left, column 1 is on the right.
  QRect CellRect(int32_t row, int32_t col) const;
  // The cell at a viewport point, or (-1, -1).
  std::pair<int32_t, int32_t> CellAt(const QPoint& viewportPoint) const;
  // Repaints everything (the table or the colours changed). Both redraws also tell assistive
  // technology what moved or changed (grid_accessible.h).
  void RedrawAll();
  // Repaints one display row.
  void RedrawRow(int32_t row);
  // The rows shown changed in number (a row filter): the scroll bars and assistive technology
  // follow, and everything is repainted.
  void RowsShownChanged();

 signals:
  // A left press on the header, before it resizes or sorts anything.
  void HeaderPressed();
  // A click on a header title: press and release on it without a drag. Column from 0.
  void ColumnClicked(int column, Qt::KeyboardModifiers modifiers);
  // A left press: the cell, or (-1, -1) when it hit none.
  void CellPressed(int32_t row, int32_t col, Qt::KeyboardModifiers modifiers);
  // The mouse moved over a cell with the left button held.
  void CellDragged(int32_t row, int32_t col);
  void LeftReleased();
  void CellDoubleClicked(int32_t row, int32_t col);
  // A right click: on the header with the column it hit (-1 for none), or below it. The menu key
  // and Shift+F10 ask for it at the current cell (Zellom) or row, with Ctrl on the current
  // column's title (Zellom).
  void ContextMenuRequested(const QPoint& globalPos, bool onHeader, int headerColumn);
  void FocusChanged();
  // The cells moved on screen: the grid scrolled, moved or changed its size.
  void CellsMoved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Header;

  void UpdateMetrics();
  void UpdateScrollBars();
  int ColumnLeft(int col) const;
  // Where the columns run from the right (a right-to-left layout, column 1 on the right): the
  // x on screen of a span that starts `x` from the columns' start, `span` wide in all; and the
  // columns' own x of a point on screen. Left to right, both are x.
  int MirroredX(int x, int w, int span) const;
  int LogicalX(int x, int span) const;
  QColor SelectedColor() const;
  QString ClippedText(const QString& text, int width) const;
  // The context menu the keyboard asks for, at the current cell, or at its column's title.
  void RequestContextMenuFromKeyboard(bool onHeader);

  Variant variant_;
  Table* table_ = nullptr;
  std::vector<int> widths_;
  std::map<int32_t, SortDirection> sortImages_;
  Header* header_;
  int rowHeight_ = 20;
  int headerHeight_ = 24;
  QColor onColor_{144, 238, 144};
  QColor offColor_{210, 210, 210};
  QColor editColor_{255, 255, 224};
  bool useColors_ = true;
  QWidget* editor_ = nullptr;
  SelectionProvider selection_;
  std::function<bool(QKeyEvent*)> keyHandler_;
  bool leftHeld_ = false;
};

}  // namespace table
