// The grid's keyboard, mouse and context menus: the block selection gestures.

#include <QApplication>
#include <QKeyEvent>

#include "grid/widgets/menu_items.h"
#include "zellom/commands/commands.h"
#include "zellom/window/main_window.h"

namespace zellom {

// Turns the grid's signals and keys into changes of the block selection, or into commands. Mouse
// gestures arrive as signals connected here, keys through GridKey, which moves the selection,
// dispatches a command or hands the key to TypeIntoCell. They share state_.selection, which the
// grid reads back through the selection provider when it wants the selected blocks. Both editors
// and the grid must exist before this runs.
void MainWindow::ConnectGridInput() {
  grid_->SetSelectionProvider([this](int32_t top, int32_t left, int32_t bottom, int32_t right) {
    std::vector<QRect> rects;
    for (const BlockRect& b : BlocksIn(state_.selection, top, left, bottom, right)) {
      // x is the column and y the row, and a QRect made from two corners includes both: columns 2
      // to 4 give a width of 3.
      rects.emplace_back(QPoint(b.FromCol, b.FromRow), QPoint(b.ToCol, b.ToRow));
    }
    return rects;
  });
  grid_->SetKeyHandler([this](QKeyEvent* event) { return GridKey(event); });
  connect(grid_, &table::GridView::CellPressed, this,
          [this](int32_t row, int32_t col, Qt::KeyboardModifiers m) {
            CancelEdit();
            // A press with a negative row or column still ends the edit, but leaves the selection
            // alone.
            if (row >= 0 && col >= 0) {
              PressCell(state_.selection, state_.table, row, col, m & Qt::ControlModifier,
                        m & Qt::ShiftModifier);
              grid_->RedrawAll();
            }
            RefreshCellStatus();
          });
  connect(grid_, &table::GridView::CellDragged, this, [this](int32_t row, int32_t col) {
    if (DragTo(state_.selection, row, col)) grid_->RedrawAll();
    if (state_.selection.DragBlock != 0) RefreshCellStatus();
  });
  connect(grid_, &table::GridView::LeftReleased, this, [this] { Release(state_.selection); });
  connect(grid_, &table::GridView::CellDoubleClicked, this,
          [this](int32_t, int32_t) { Dispatch(kCmdBeginEdit); });
  connect(grid_, &table::GridView::ContextMenuRequested, this,
          [this](const QPoint& at, bool onHeader, int column) {
            if (onHeader) {
              // Stored before the menu opens, because the header commands read the column from the
              // selection when they run.
              state_.selection.HeaderColumn = column;
              ShowContextMenu(headerMenu_, at);
            } else {
              ShowContextMenu(cellMenu_, at);
            }
          });
  for (table::CellLineEdit* editor : {inPlaceEditor_, fixedEditor_}) {
    // The editor is captured by value, as the loop variable is gone by the time the signal comes.
    connect(editor, &table::CellLineEdit::textEdited, this,
            [this, editor] { MirrorEditorText(editor); });
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& at) {
      editor->setFocus();
      ShowContextMenu(editorMenu_, editor->mapToGlobal(at));
    });
    editor->WatchParts(this);
    GuardEditorInput(editor);
  }
  connect(grid_, &table::GridView::CellsMoved, this, [this] {
    if (inPlacePlaced_) PlaceInPlaceEditor();
  });
}

void MainWindow::ShowContextMenu(QMenu* menu, const QPoint& globalPos) {
  lastContextMenu_ = menu;
  // popup() returns at once; the choice comes later, through the callback set in
  // BuildContextMenus.
  menu->popup(globalPos);
}

void MainWindow::Move(int64_t dRow, int64_t dCol, bool shift) {
  MoveCurrentCell(state_.selection, state_.table, dRow, dCol, shift);
  if (shift) {
    // While a block is being extended, the view follows its To corner instead of the current cell.
    const BlockRect& a = state_.selection.Blocks[state_.selection.ActiveSlot()];
    grid_->EnsureCellVisible(a.ToRow, a.ToCol);
  } else {
    grid_->EnsureCellVisible(state_.table.CurrentRow, state_.table.CurrentCol);
  }
  RefreshCellStatus();
  grid_->RedrawAll();
}

// True means the key was used up here; a break passes it on to TypeIntoCell. Any key that arrives
// here first cancels a running edit.
bool MainWindow::GridKey(QKeyEvent* event) {
  CancelEdit();
  const Qt::KeyboardModifiers m = event->modifiers();
  const bool shift = m & Qt::ShiftModifier;
  const bool ctrl = m & Qt::ControlModifier;
  // A page step is one row less than the view, so 20 visible rows move by 19 and one row stays in
  // sight. The minimum of 1 keeps the step from going negative and reversing the direction.
  const int64_t page = std::max(1, grid_->VisibleRows());
  switch (event->key()) {
    case Qt::Key_A:
      if (!ctrl) break;
      SelectAll(state_.selection, state_.table);
      grid_->EnsureCellVisible(0, 0);
      RefreshCellStatus();
      grid_->RedrawAll();
      return true;
    // The clipboard takes its chords only: a plain letter is typed into the cell.
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
      if (!ctrl) break;
      Dispatch(event->key() == Qt::Key_C   ? kCmdCopy
               : event->key() == Qt::Key_X ? kCmdCut
                                           : kCmdPaste);
      return true;
    case Qt::Key_Insert:
      // A plain Insert does nothing, but still counts as used.
      if (ctrl) Dispatch(kCmdCopy);
      if (shift) Dispatch(kCmdPaste);
      return true;
    case Qt::Key_Delete:
      Dispatch(shift ? kCmdCut : kCmdDelete);
      return true;
    case Qt::Key_Tab:
      Move(0, 1, shift);
      return true;
    case Qt::Key_Up:
      Move(-1, 0, shift);
      return true;
    case Qt::Key_Down:
      Move(1, 0, shift);
      return true;
    // The arrows go the way they point: where the columns run from the right, Left goes on to
    // the next column.
    case Qt::Key_Left:
      Move(0, grid_->isRightToLeft() ? 1 : -1, shift);
      return true;
    case Qt::Key_Right:
      Move(0, grid_->isRightToLeft() ? -1 : 1, shift);
      return true;
    case Qt::Key_PageUp:
      Move(1 - page, 0, shift);
      return true;
    case Qt::Key_PageDown:
      Move(page - 1, 0, shift);
      return true;
    case Qt::Key_Home:
      Move(ctrl ? -int64_t{state_.table.CurrentRow} : 0, -int64_t{state_.table.CurrentCol}, shift);
      return true;
    case Qt::Key_End:
      // Counted in shown rows, so a filter shortens the way: from row 10 of 100 shown rows the
      // step is 100 - 10 - 1 = 89, which lands on row 99, the last one. Without Ctrl only the
      // column changes.
      Move(ctrl ? int64_t{ShownRowCount(state_.table)} - state_.table.CurrentRow - 1 : 0,
           int64_t{state_.table.ColCount} - state_.table.CurrentCol - 1, shift);
      return true;
    case Qt::Key_Space:
      // A plain space is text and goes on to TypeIntoCell.
      if (!ctrl && !shift) break;
      if (SelectWholeLines(state_.selection, state_.table, ctrl, shift)) {
        grid_->RedrawAll();
        RefreshCellStatus();
        grid_->EnsureCellVisible(state_.table.CurrentRow, state_.table.CurrentCol);
      }
      return true;
    default:
      break;
  }
  return TypeIntoCell(event);
}

// A printable character starts an edit of the current cell, as in a spreadsheet: the editor
// takes the key over its selected text, so the character replaces the cell's text and ESC
// brings the old text back.
bool MainWindow::TypeIntoCell(QKeyEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers();
  // Shift is not in this list, so capitals and shifted signs still start an edit.
  if (m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  if (text.isEmpty() || !text.front().isPrint()) return false;
  BeginEdit(state_.settings.EditMode != 1);
  table::CellLineEdit* editor = state_.settings.EditMode == 1 ? fixedEditor_ : inPlaceEditor_;
  // If the editor did not get the focus, no edit is open to take the character; it is dropped, yet
  // reported as used.
  if (!editor->hasFocus()) return true;
  // The original event was delivered to the grid, so a copy with the same text and modifiers goes
  // straight to the widget the editor currently shows.
  QKeyEvent typed(QEvent::KeyPress, event->key(), m, text, event->isAutoRepeat());
  QApplication::sendEvent(editor->Shown(), &typed);
  return true;
}

// Runs each time BindGridToTable does, refilling the existing menus. All three share one callback,
// so a menu choice takes the same path through Dispatch as a key.
void MainWindow::BuildContextMenus() {
  const auto run = [this](int command) { Dispatch(command); };
  table::RebuildMenu(cellMenu_, this, table::CommandsAt(Commands(), kInCellMenu), run);
  table::RebuildMenu(headerMenu_, this, table::CommandsAt(Commands(), kInHeaderMenu), run);
  table::RebuildMenu(editorMenu_, this, table::CommandsAt(Commands(), kInEditorMenu), run);
  lastContextMenu_ = nullptr;
}

}  // namespace zellom
