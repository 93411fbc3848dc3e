/*
 * Paints a bound table's cells below a row of titles and turns mouse and focus events into
 * signals; receivers move the current cell and the selection. The table is only pointed to, and
 * its texts, current row and selection are read again at each paint. Titles, cells, hit tests and
 * the scroll range walk the same widths_, so a change of widths must be followed by
 * UpdateScrollBars and RedrawAll. Positions are reckoned from the columns' start and mirrored last
 * for right-to-left layouts. Columns count from 0, except in sort images and HeaderTitles, which
 * count from 1.
 */
#include "grid/widgets/grid_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <exception>

#include "core/code_page.h"
#include "core/table.h"
#include "grid/rules/column_shape.h"
#include "grid/widgets/column_fit.h"
#include "grid/widgets/grid_accessible.h"
#include "grid/widgets/grid_colors.h"

namespace table {
namespace {

// The start of a cell's `text` that runs past the view's right edge from `left`, when the whole
// would be far longer: a cell in a column fitted to a long text is elided and drawn whole at
// every paint otherwise. Each character is at least about half a pixel wide, so the part kept
// covers what shows; the whole text is kept where a right-to-left character could reorder it.
QString ReachingPastView(const QString& text, int left, int viewRight) {
  // Two characters for each pixel left, plus a reserve: from x 100 to a right edge at 900 that is
  // 2 * 800 + 64 = 1664 characters.
  const qsizetype kept = 2 * static_cast<qsizetype>(std::max(0, viewRight - left)) + 64;
  if (text.size() <= kept) return text;
  qsizetype end = kept;
  // A cut between the halves of a surrogate pair would leave a lone high surrogate, so the whole
  // pair is dropped.
  if (text[end].isLowSurrogate()) --end;
  for (qsizetype i = 0; i < end; ++i) {
    switch (text[i].direction()) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
      case QChar::DirFSI:
        return text;
      default:
        break;
    }
  }
  return text.left(end);
}

}  // namespace

// The row of titles above the cells, scrolled sideways with them.
class GridView::Header : public QWidget {
 public:
  explicit Header(GridView* grid)
      : QWidget(grid),
        grid_(grid),
        up_(QStringLiteral(":/icons/xup.svg")),
        down_(QStringLiteral(":/icons/xdown.svg")) {
    // Without tracking, moves with no button held would not arrive and the cursor could not change
    // over a border.
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const Table* t = grid_->table_;
    if (t == nullptr) return;
    const int scroll = grid_->horizontalScrollBar()->value();
    const bool mirrored = grid_->isRightToLeft();
    // Same walk as the cells' paint, so titles stay above their columns: scrolled by 50, widths
    // 100 and 80 start at -50 and 50.
    int x = -scroll;
    for (int c = 0; c < static_cast<int>(grid_->widths_.size()) && x < width(); ++c) {
      const int w = grid_->widths_[static_cast<size_t>(c)];
      if (x + w > 0 && w > 0) {
        const QRect cell(grid_->MirroredX(x, w, width()), 0, w, height());
        p.setPen(palette().mid().color());
        // The line after each title: on its left where the titles run from the right.
        if (mirrored) {
          p.drawLine(cell.topLeft(), cell.bottomLeft());
        } else {
          p.drawLine(cell.topRight(), cell.bottomRight());
        }
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        // Entry 0 of HeaderTitles is not a column's title; a column beyond the entries gets an
        // empty one.
        const size_t title = static_cast<size_t>(c) + 1;
        const QString text =
            title < t->HeaderTitles.size()
                ? QString::fromStdString(ToUtf8(t->HeaderTitles[title], t->CodePage))
                : QString();
        const SortDirection image = grid_->HeaderSortImage(c + 1);
        QRect textRect = cell.adjusted(4, 0, -4, 0);
        p.setPen(palette().buttonText().color());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        if (image == SortDirection::Ascending || image == SortDirection::Descending) {
          // The arrow stands after the title: right of it, or left where titles run from the
          // right.
          const int textWidth = fontMetrics().horizontalAdvance(text);
          // The limit keeps the arrow inside a narrow column, over the title's end. In a cell from
          // 0 to 99, a 40 pixel title puts it at 4 + 40 + 4 = 48, a 90 pixel one at 81 instead of
          // 98.
          const int arrowX = mirrored
                                 ? std::max(textRect.right() - textWidth - 4 - 16, cell.left() + 2)
                                 : std::min(textRect.left() + textWidth + 4, cell.right() - 18);
          const QRect arrow(arrowX, (height() - 16) / 2, 16, 16);
          (image == SortDirection::Ascending ? up_ : down_).paint(&p, arrow);
        }
      }
      x += w;
    }
  }

  // A press on a border between two titles drags the width of the column left of it; a
  // press and release on one title without a drag in between is a click.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    // Sent before the border and the column are looked up, so these see any change of widths or
    // scrolling the receiver makes.
    emit grid_->HeaderPressed();
    const QPoint at = event->position().toPoint();
    resizing_ = BorderAt(at.x());
    pressX_ = at.x();
    dragged_ = false;
    if (resizing_ >= 0) {
      // The drag is measured from the width at the press, so rounding or stopping at 0 on the way
      // does not add up.
      startWidth_ = grid_->ColumnWidth(resizing_);
      pressed_ = -1;
    } else {
      pressed_ = grid_->HeaderHitTest(mapTo(grid_, at));
      // The click reports the keys held at the press, even if they are let go before the release.
      pressModifiers_ = event->modifiers();
    }
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const int x = event->position().toPoint().x();
    if (!(event->buttons() & Qt::LeftButton)) {
      setCursor(BorderAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
      return;
    }
    if (resizing_ >= 0) {
      // A column grows towards its end: to the left where the columns run from the right.
      const int grown = grid_->isRightToLeft() ? pressX_ - x : x - pressX_;
      // Pressed at 200 on a width of 100, the mouse at 230 gives 130 and at 50 gives 0, which
      // hides the column.
      grid_->SetColumnWidth(resizing_, std::max(0, startWidth_ + grown));
    } else if (std::abs(x - pressX_) >= QApplication::startDragDistance()) {
      // Stays set until the next press: coming back to the title after a drag does not make it a
      // click again.
      dragged_ = true;
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const int column = grid_->HeaderHitTest(mapTo(grid_, event->position().toPoint()));
    const bool click = resizing_ < 0 && !dragged_ && pressed_ >= 0 && column == pressed_;
    // The press is forgotten before the signal goes out, so a receiver that runs its own event
    // loop finds no drag pending here.
    resizing_ = -1;
    pressed_ = -1;
    if (click) emit grid_->ColumnClicked(column, pressModifiers_);
  }

  void leaveEvent(QEvent*) override { unsetCursor(); }

  void contextMenuEvent(QContextMenuEvent* event) override {
    emit grid_->ContextMenuRequested(event->globalPos(), true,
                                     grid_->HeaderHitTest(mapTo(grid_, event->pos())));
  }

 private:
  // The column whose right edge lies within a few pixels of header x, or -1. Of columns
  // sharing one edge (hidden ones), the last, so that a hidden column can be dragged open.
  int BorderAt(int x) const {
    constexpr int kGrip = 4;
    // Edges are counted from where the columns start.
    if (grid_->isRightToLeft()) x = width() - x;
    // Widths 100, 0 and 80 have edges at 100, 100 and 180: x 102 matches columns 0 and 1, and the
    // later match, the hidden column 1, stays.
    int found = -1;
    int right = -grid_->horizontalScrollBar()->value();
    for (int c = 0; c < static_cast<int>(grid_->widths_.size()) && right <= x + kGrip; ++c) {
      right += grid_->widths_[static_cast<size_t>(c)];
      if (std::abs(x - right) <= kGrip) found = c;
    }
    return found;
  }

  GridView* grid_;
  QIcon up_;
  QIcon down_;
  // The column whose border is being dragged, or -1; while it is set, a release is no click.
  int resizing_ = -1;
  int startWidth_ = 0;
  int pressX_ = 0;
  // The column whose title took the press, or -1 after a press on a border or beyond the titles.
  int pressed_ = -1;
  bool dragged_ = false;
  Qt::KeyboardModifiers pressModifiers_;
};

// The titles are a child of the grid, not of the viewport, so they can stand in the margin above
// it, and Qt deletes them with the grid. They must exist before UpdateMetrics, which measures
// their font.
GridView::GridView(Variant variant, QWidget* parent)
    : QAbstractScrollArea(parent), variant_(variant), header_(new Header(this)) {
  // A click takes the focus only after the press has been handled, so that an edit open in
  // another widget is still open when the press cancels it.
  setFocusPolicy(Qt::TabFocus);
  // paintEvent fills the whole viewport itself, so a background filled by Qt first would be
  // wasted.
  viewport()->setAutoFillBackground(false);
  setFrameShape(QFrame::StyledPanel);
  // Sets rowHeight_, by which VisibleRows and CellAt divide.
  UpdateMetrics();
  InstallGridAccessibility();
}

// The cells made for assistive technology are dropped while the grid is still there.
GridView::~GridView() { TellGridReset(*this); }

// The grid does not own `t` and reads it until ReleaseTable or the next BindTable, so it must live
// that long. Null leaves an empty grid without columns.
void GridView::BindTable(Table* t, const std::vector<int>& widths) {
  table_ = t;
  widths_ = widths;
  // One width for each column: with 5 columns and 3 widths the last two get the default, and
  // widths beyond ColCount are cut off.
  widths_.resize(t != nullptr ? static_cast<size_t>(t->ColCount) : 0, kDefaultColumnWidth);
  sortImages_.clear();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateScrollBars();
  TellGridReset(*this);
  RedrawAll();
}

// Call this after the table itself has changed, since the scroll range is taken from its new row
// count.
void GridView::ApplyShapeChange(const ShapeChange& change, int insertedWidth) {
  AdjustColumnWidths(widths_, change, insertedWidth);
  // Built as a new map, because a moved column's number may be the key of one not moved yet. A
  // column that maps to 0 loses its image.
  std::map<int32_t, SortDirection> images;
  for (const auto& [column, direction] : sortImages_) {
    if (const int32_t moved = ColumnAfterShapeChange(change, column); moved != 0)
      images[moved] = direction;
  }
  sortImages_ = std::move(images);
  UpdateScrollBars();
  TellGridReset(*this);
  RedrawAll();
}

// The widths and sort images stay: only the number of rows, and which table row stands where, may
// differ.
void GridView::RowsShownChanged() {
  UpdateScrollBars();
  TellGridReset(*this);
  RedrawAll();
}

// To be called before the table goes away. Painting, hit tests and cell texts stop at the null
// pointer; the widths stay until the next BindTable.
void GridView::ReleaseTable() {
  table_ = nullptr;
  UpdateScrollBars();
  TellGridReset(*this);
  RedrawAll();
}

// Gives an empty text for a cell outside the table, and also for a row r when DX has fewer than r
// + 2 entries, so callers need no check of their own.
QString GridView::DisplayText(int32_t row, int32_t col) const {
  if (table_ == nullptr || row < 0 || row >= ShownRowCount(*table_) || col < 0 ||
      col >= table_->ColCount || static_cast<size_t>(row) + 1 >= table_->DX.size()) {
    return {};
  }
  std::string_view text = DisplayCell(*table_, row, col);
  if (text.size() > kShownBytes) {
    // Bounds the cost of converting a huge cell. If a three-byte character starts at the last kept
    // byte, `end` steps back once to that first byte and the character is left out whole.
    size_t end = kShownBytes;
    // Never inside a UTF-8 sequence: its first bytes alone would show as a wrong character.
    if (table_->CodePage == AnsiCodePage::Utf8)
      while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
  }
  if (variant_ == Variant::Zellom) {
    // Zellom shows the first line only: "a", CR, LF, "b" becomes "a ...". The search runs on the
    // shortened text, so a line feed past kShownBytes leaves no mark.
    const size_t lf = text.find('\n');
    if (lf != std::string_view::npos) {
      std::string_view first = text.substr(0, lf);
      if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
      return QString::fromStdString(ToUtf8(first, table_->CodePage)) + QStringLiteral(" ...");
    }
  }
  return QString::fromStdString(ToUtf8(text, table_->CodePage));
}

QString GridView::ClippedText(const QString& text, int width) const {
  return fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, width));
}

QString GridView::PaintedText(int32_t row, int32_t col) const {
  // The 7 is the sum of the text margins in paintEvent, 4 and 3; they have to change together for
  // this to match what is painted.
  return ClippedText(DisplayText(row, col), CellRect(row, col).width() - 7);
}

void GridView::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= static_cast<int>(widths_.size())) return;
  widths_[static_cast<size_t>(col)] = std::max(0, width);
  UpdateScrollBars();
  RedrawAll();
}

void GridView::SetColumnWidths(const std::vector<int>& widths) {
  // Missing widths leave their columns as they are, and surplus ones are ignored.
  for (size_t c = 0; c < widths_.size() && c < widths.size(); ++c)
    widths_[c] = std::max(0, widths[c]);
  UpdateScrollBars();
  RedrawAll();
}

void GridView::FitColumnWidths(const FitRunner& run) {
  if (table_ == nullptr) return;
  // Taken before the measuring, so that `measure` reads no widget and `run` may call it on another
  // thread.
  const Table* bound = table_;
  const QFont cellFont = font();
  const QFont titleFont = header_->font();
  std::vector<int> fitted;
  std::exception_ptr failed;
  // What the measuring throws comes back to this thread.
  const auto measure = [&] {
    try {
      fitted = table::FitColumnWidths(*bound, cellFont, titleFont);
    } catch (...) {
      failed = std::current_exception();
    }
  };
  if (run) {
    // `measure` writes to locals of this method, so `run` must not return before it has finished.
    run(measure, bound->RowCount);
  } else {
    measure();
  }
  if (failed) std::rethrow_exception(failed);
  // Events handled while `run` waited may have bound another table or released this one; the
  // widths would then fit the wrong columns.
  if (table_ != bound) return;
  widths_ = std::move(fitted);
  UpdateScrollBars();
  RedrawAll();
}

// The distance from the first column's start, neither scrolled nor mirrored. A `col` past the end
// gives the width of all columns together.
int GridView::ColumnLeft(int col) const {
  int x = 0;
  for (int c = 0; c < col && c < static_cast<int>(widths_.size()); ++c)
    x += widths_[static_cast<size_t>(c)];
  return x;
}

QWidget* GridView::HeaderWidget() const { return header_; }

// Takes a point in the grid's coordinates, so the titles map their own points first. Gives -1
// outside them or beyond the last column.
int GridView::HeaderHitTest(const QPoint& point) const {
  const QRect headerRect = header_->geometry();
  if (!headerRect.contains(point)) return -1;
  const int at = LogicalX(point.x() - headerRect.left(), headerRect.width());
  int x = -horizontalScrollBar()->value();
  for (int c = 0; c < static_cast<int>(widths_.size()); ++c) {
    const int w = widths_[static_cast<size_t>(c)];
    // The end is exclusive, so a hidden column is never hit: with widths 100, 0 and 80, position
    // 100 belongs to column 2.
    if (at >= x && at < x + w) return c;
    x += w;
  }
  return -1;
}

void GridView::ClearHeaderSortImages() {
  sortImages_.clear();
  header_->update();
}

void GridView::SetHeaderSortImage(int32_t column, SortDirection direction) {
  sortImages_[column] = direction;
  header_->update();
}

SortDirection GridView::HeaderSortImage(int32_t column) const {
  const auto found = sortImages_.find(column);
  return found == sortImages_.end() ? SortDirection::None : found->second;
}

void GridView::SetColors(const QColor& on, const QColor& off, const QColor& edit, bool useColors) {
  onColor_ = on;
  offColor_ = off;
  editColor_ = edit;
  useColors_ = useColors;
  RedrawAll();
}

// The vertical scroll bar counts rows, the horizontal one pixels.
int32_t GridView::TopRow() const { return verticalScrollBar()->value(); }

// Rows that fit whole: 105 pixels at 20 each give 5. At least 1, so that a very low view still has
// a page to scroll by.
int GridView::VisibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

// In viewport coordinates, and possibly outside the view. A column that does not exist gets width
// 0.
QRect GridView::CellRect(int32_t row, int32_t col) const {
  const int x = ColumnLeft(col) - horizontalScrollBar()->value();
  const int y = (row - TopRow()) * rowHeight_;
  const int w =
      col >= 0 && col < static_cast<int>(widths_.size()) ? widths_[static_cast<size_t>(col)] : 0;
  return QRect(MirroredX(x, w, viewport()->width()), y, w, rowHeight_);
}

// Mirrors a span: in 500 pixels, a column at 20 of width 100 goes to 500 - 20 - 100 = 380.
int GridView::MirroredX(int x, int w, int span) const { return isRightToLeft() ? span - x - w : x; }

// Mirrors a single pixel, hence the 1: in 500 pixels, pixel 499 is position 0.
int GridView::LogicalX(int x, int span) const { return isRightToLeft() ? span - 1 - x : x; }

std::pair<int32_t, int32_t> GridView::CellAt(const QPoint& point) const {
  // A negative y has to be refused here: division rounds towards zero, so -5 / 20 would name the
  // top row.
  if (table_ == nullptr || point.y() < 0) return {-1, -1};
  const int64_t row = TopRow() + point.y() / rowHeight_;
  if (row >= ShownRowCount(*table_)) return {-1, -1};
  const int at = LogicalX(point.x(), viewport()->width());
  int x = -horizontalScrollBar()->value();
  for (int c = 0; c < static_cast<int>(widths_.size()); ++c) {
    const int w = widths_[static_cast<size_t>(c)];
    if (at >= x && at < x + w) return {static_cast<int32_t>(row), c};
    x += w;
  }
  return {-1, -1};
}

// Scrolls no further than needed. With 10 rows in view from row 0, row 12 makes row 12 - 10 + 1 =
// 3 the top one, and row 12 the last.
void GridView::EnsureCellVisible(int32_t row, int32_t col) {
  const int rows = VisibleRows();
  if (row < TopRow()) {
    verticalScrollBar()->setValue(row);
  } else if (row >= TopRow() + rows) {
    verticalScrollBar()->setValue(row - rows + 1);
  }
  const int left = ColumnLeft(col);
  const int w =
      col >= 0 && col < static_cast<int>(widths_.size()) ? widths_[static_cast<size_t>(col)] : 0;
  QScrollBar* h = horizontalScrollBar();
  // A column wider than the view shows its left edge, where its text starts.
  if (left < h->value() || w > viewport()->width()) {
    h->setValue(left);
  } else if (left + w > h->value() + viewport()->width()) {
    h->setValue(left + w - viewport()->width());
  }
}

void GridView::RedrawRow(int32_t row) {
  viewport()->update(QRect(0, (row - TopRow()) * rowHeight_, viewport()->width(), rowHeight_));
  TellGridChanges(*this);
}

void GridView::RedrawAll() {
  viewport()->update();
  header_->update();
  TellGridChanges(*this);
}

// For assistive technology and the like: blocks with inclusive ends over the whole table, not just
// the view. Outside Zellom the current row counts as one block across all columns.
std::vector<CellBlock> GridView::SelectedBlocks() const {
  std::vector<CellBlock> blocks;
  if (table_ == nullptr || ShownRowCount(*table_) <= 0 || table_->ColCount <= 0) return blocks;
  if (variant_ != Variant::Zellom) {
    if (table_->CurrentRow >= 0 && table_->CurrentRow < ShownRowCount(*table_))
      blocks.push_back({table_->CurrentRow, 0, table_->CurrentRow, table_->ColCount - 1});
    return blocks;
  }
  if (!selection_) return blocks;
  // In these rectangles y is the row and x the column.
  for (const QRect& r : selection_(0, 0, ShownRowCount(*table_) - 1, table_->ColCount - 1))
    blocks.push_back({r.top(), r.left(), r.bottom(), r.right()});
  return blocks;
}

// Depends on where the focus is, which is why both focus events repaint the grid.
QColor GridView::SelectedColor() const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == this || focus == viewport()) return onColor_;
  if (editor_ != nullptr && editor_->hasFocus()) return editColor_;
  return offColor_;
}

void GridView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const bool zellom = variant_ == Variant::Zellom;
  const GridColors colors = GridColorsOf(palette(), !zellom);
  p.fillRect(viewport()->rect(), colors.base);
  if (table_ == nullptr) return;
  const Table& t = *table_;
  const int32_t top = TopRow();
  // Reaches one row past the whole ones, for the row cut off at the bottom. In an empty table
  // `last` is -1 and no row is painted.
  const int32_t last =
      std::min<int64_t>(ShownRowCount(t) - 1, static_cast<int64_t>(top) + VisibleRows());
  const int scroll = horizontalScrollBar()->value();
  const QColor selected = SelectedColor();
  const QColor selectedText = ReadableTextOn(selected, colors.text);
  // The selected cells of the visible area, from one question for the area: a difference
  // grid over it, so painting costs the visible cells plus the blocks that reach them.
  const int32_t firstCol =
      std::max(0, CellAt(QPoint(MirroredX(0, 1, viewport()->width()), 0)).second);
  const int32_t lastCol = static_cast<int32_t>(widths_.size()) - 1;
  const int32_t rows = last - top + 1;
  const int32_t cols = std::max(0, lastCol - firstCol + 1);
  std::vector<int32_t> mask;
  const auto at = [&](int32_t r, int32_t c) -> int32_t& {
    return mask[static_cast<size_t>(r) * static_cast<size_t>(cols + 1) + static_cast<size_t>(c)];
  };
  if (zellom && useColors_ && selection_ && rows > 0 && cols > 0) {
    // One row and one column more than the area, to take the closing marks of blocks that reach
    // its last row or column.
    mask.assign(static_cast<size_t>(rows + 1) * static_cast<size_t>(cols + 1), 0);
    // The blocks must lie within the area asked for, as their corners index the mask directly.
    for (const QRect& b : selection_(top, firstCol, last, lastCol)) {
      const int32_t r0 = b.top() - top, r1 = b.bottom() - top + 1;
      const int32_t c0 = b.left() - firstCol, c1 = b.right() - firstCol + 1;
      // A block on rows 1 to 2 of column 1 marks +1 at (1,1), -1 at (1,2), -1 at (3,1) and +1 at
      // (3,2); summed up, just its two cells hold 1.
      ++at(r0, c0);
      --at(r0, c1);
      --at(r1, c0);
      ++at(r1, c1);
    }
    // Sums in place, row by row, so the neighbours above and to the left are already final. Their
    // common part was added twice and is taken off once. Overlapping blocks give more than 1.
    for (int32_t r = 0; r <= rows; ++r) {
      for (int32_t c = 0; c <= cols; ++c) {
        if (r > 0) at(r, c) += at(r - 1, c);
        if (c > 0) at(r, c) += at(r, c - 1);
        if (r > 0 && c > 0) at(r, c) -= at(r - 1, c - 1);
      }
    }
  }
  const auto isSelected = [&](int32_t r, int32_t c) {
    return !mask.empty() && c >= firstCol && at(r - top, c - firstCol) > 0;
  };
  for (int32_t r = top; r <= last; ++r) {
    int x = -scroll;
    const int y = (r - top) * rowHeight_;
    const bool currentRow = r == t.CurrentRow;
    // Starts at column 0, not firstCol, because x has to add up the widths scrolled out of view.
    for (int32_t c = 0; c < static_cast<int32_t>(widths_.size()) && x < viewport()->width(); ++c) {
      const int w = widths_[static_cast<size_t>(c)];
      if (x + w > 0 && w > 0) {
        const QRect cell(MirroredX(x, w, viewport()->width()), y, w, rowHeight_);
        const QColor* text = &colors.text;
        // With block colours on, Zellom marks its current row by the frame alone; otherwise the
        // whole row is filled.
        if (zellom && useColors_) {
          if (isSelected(r, c)) {
            p.fillRect(cell, selected);
            text = &selectedText;
          }
        } else if (currentRow) {
          p.fillRect(cell, colors.currentRow);
          text = &colors.currentRowText;
        }
        // Drawn after the fill, on the cell's own last pixels, so the lines also show across
        // selected cells.
        p.setPen(colors.lines);
        if (isRightToLeft()) {
          p.drawLine(cell.topLeft(), cell.bottomLeft());
        } else {
          p.drawLine(cell.topRight(), cell.bottomRight());
        }
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.setPen(*text);
        const QRect textRect =
            isRightToLeft() ? cell.adjusted(3, 0, -4, 0) : cell.adjusted(4, 0, -3, 0);
        QString shown = DisplayText(r, c);
        // Shortened before ClippedText, which would otherwise measure the whole text.
        if (!isRightToLeft()) shown = ReachingPastView(shown, textRect.left(), viewport()->width());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   ClippedText(shown, textRect.width()));
      }
      x += w;
    }
  }
  // The row is checked first because isSelected may be asked only about rows from `top` to `last`.
  if (zellom && t.CurrentRow >= top && t.CurrentRow <= last) {
    // The frame reads on the current cell's own background, as its text does.
    p.setPen(useColors_ && isSelected(t.CurrentRow, t.CurrentCol) ? selectedText : colors.text);
    // One pixel less each way, since drawRect puts its right and bottom lines just outside the
    // rectangle.
    p.drawRect(CellRect(t.CurrentRow, t.CurrentCol).adjusted(0, 0, -1, -1));
  }
}

void GridView::UpdateMetrics() {
  rowHeight_ = fontMetrics().height() + 4;
  // Room for the 16 pixel sort arrow even with a small font: font heights of 17 give rows of 21
  // and titles of 25.
  headerHeight_ = std::max(header_->fontMetrics().height(), 16) + 8;
  // The margin changes the viewport's size, which UpdateScrollBars reads next.
  setViewportMargins(0, headerHeight_, 0, 0);
  UpdateScrollBars();
}

void GridView::UpdateScrollBars() {
  const int32_t rows = table_ != nullptr ? ShownRowCount(*table_) : 0;
  const int visible = VisibleRows();
  // With 100 rows and 20 in view the last top row is 80. A value beyond the new range is pulled
  // back by the scroll bar, which scrolls the view.
  verticalScrollBar()->setRange(0, std::max(0, rows - visible));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  int total = 0;
  for (int w : widths_) total += w;
  horizontalScrollBar()->setRange(0, std::max(0, total - viewport()->width()));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
  horizontalScrollBar()->setSingleStep(20);
  const QRect vp = viewport()->geometry();
  // Same left edge and width as the viewport, so titles and cells mirror over the same span.
  header_->setGeometry(vp.left(), vp.top() - headerHeight_, vp.width(), headerHeight_);
}

void GridView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  // Sent last, so that a receiver asking for CellRect gets the new positions.
  emit CellsMoved();
}

void GridView::moveEvent(QMoveEvent* event) {
  QAbstractScrollArea::moveEvent(event);
  emit CellsMoved();
}

void GridView::scrollContentsBy(int, int) {
  // Nothing is shifted, all is painted anew, as the titles must follow a sideways scroll too.
  RedrawAll();
  emit CellsMoved();
}

// Mouse events of the viewport arrive here in viewport coordinates.
void GridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  leftHeld_ = true;
  const auto [row, col] = CellAt(event->position().toPoint());
  // Also sent for a press beside the cells, then with -1 for both row and column.
  emit CellPressed(row, col, event->modifiers());
  setFocus(Qt::MouseFocusReason);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  // After a double click leftHeld_ is still false from the first release, so moving on with the
  // button down is no drag.
  if (!leftHeld_ || !(event->buttons() & Qt::LeftButton)) return;
  const auto [row, col] = CellAt(event->position().toPoint());
  if (row >= 0) emit CellDragged(row, col);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  leftHeld_ = false;
  emit LeftReleased();
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const auto [row, col] = CellAt(event->position().toPoint());
  if (row >= 0) emit CellDoubleClicked(row, col);
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard) {
    RequestContextMenuFromKeyboard(false);
    return;
  }
  emit ContextMenuRequested(event->globalPos(), false, -1);
}

void GridView::RequestContextMenuFromKeyboard(bool onHeader) {
  if (table_ == nullptr) return;
  const bool zellom = variant_ == Variant::Zellom;
  const int32_t row = table_->CurrentRow >= 0 ? table_->CurrentRow : TopRow();
  const int32_t col = zellom ? table_->CurrentCol : 0;
  // Scrolled into view first, so that the menu's point, worked out below, lies in the visible
  // part.
  if (row < ShownRowCount(*table_)) EnsureCellVisible(row, col);
  if (onHeader && zellom) {
    // Only the x of this rectangle is used, so any row would do.
    const QRect title = CellRect(0, col);
    const int x = isRightToLeft() ? title.right() - 4 : title.left() + 4;
    emit ContextMenuRequested(header_->mapToGlobal(QPoint(x, headerHeight_ - 1)), true, col);
    return;
  }
  // Inside the cell, at its foot: the menu opens below the cell, and a program that takes the
  // row under the menu's point takes this one.
  const QRect cell = CellRect(row, col);
  const int x = isRightToLeft() ? cell.right() - 4 : cell.left() + 4;
  emit ContextMenuRequested(viewport()->mapToGlobal(QPoint(x, cell.bottom())), false, -1);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
  // Taken before keyHandler_, so the handler never sees the menu keys. With Ctrl the menu of the
  // column's title is asked for.
  if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && (m & Qt::ShiftModifier))) {
    RequestContextMenuFromKeyboard(m & Qt::ControlModifier);
    return;
  }
  if (keyHandler_ && keyHandler_(event)) return;
  QAbstractScrollArea::keyPressEvent(event);
}

void GridView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The focus is told before RedrawAll reports the other changes.
  TellCurrentCellFocused(*this);
  RedrawAll();
  emit FocusChanged();
}

void GridView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  RedrawAll();
  emit FocusChanged();
}

void GridView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) RedrawAll();
  if (event->type() == QEvent::FontChange) {
    // The titles need the new font before UpdateMetrics measures it.
    header_->setFont(font());
    UpdateMetrics();
    RedrawAll();
  }
}

}  // namespace table
