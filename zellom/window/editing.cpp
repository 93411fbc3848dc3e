// Editing the current cell in the in-place or the fixed editor, with every keystroke written
// into the cell and mirrored into the other editor.
//
// The editors hold the cell's whole stored text, never the grid's "first line ..." form, so an
// edit changes only what the user typed and a cancel puts back exactly what was there. Line
// breaks, which a one-line editor cannot show, appear as symbols: CR LF as U+23CE, a lone LF as
// U+240A and a lone CR as U+240D. A cell that already holds one of those symbols is shown as it
// is, so that no symbol of its own is ever taken for a line break.

#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <functional>

#include "core/code_page.h"
#include "grid/rules/held_characters.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/held_text_input.h"
#include "grid/widgets/text_box_actions.h"
#include "grid/widgets/window_commands.h"
#include "zellom/commands/commands.h"
#include "zellom/window/main_window.h"

namespace zellom {
namespace {

const QChar kCrLf(0x23CE);
const QChar kLf(0x240A);
const QChar kCr(0x240D);

// The undo step of an edit, every keystroke of it and ESC putting it back.
constexpr const char* kTypingName = "Typing";

bool HoldsSymbols(const QString& text) {
  return text.contains(kCrLf) || text.contains(kLf) || text.contains(kCr);
}

}  // namespace

void MainWindow::GuardEditorInput(table::CellLineEdit* editor) {
  // A code page other than UTF-8 never shows the break symbols as themselves: here they are
  // line breaks.
  editor->SetHeldCharacters({.page = [this] { return state_.table.CodePage; },
                             .refused = [this](char32_t c) { RefuseCharacter(c); },
                             .lineBreakSymbols = QString(kCrLf) + kLf + kCr});
}

// The editors outlive the window's own part of the object by a little: their validators must not
// ask it for the code page while they are taken down.
MainWindow::~MainWindow() {
  for (table::CellLineEdit* editor : {fixedEditor_, inPlaceEditor_}) editor->SetHeldCharacters({});
  // The journal lets go of the table while the table is still there.
  document_.reset();
}

void MainWindow::RefuseCharacter(char32_t c) {
  ui_.Beep();
  statusParts_[2]->setText(
      QString::fromStdString(table::CharacterNotHeldText(c, state_.table.CodePage)));
}

std::string MainWindow::CurrentCellText() const {
  if (ShownRowCount(state_.table) == 0 || state_.table.ColCount == 0) return {};
  return std::string(
      table::DisplayCell(state_.table, state_.table.CurrentRow, state_.table.CurrentCol));
}

bool MainWindow::SetCurrentCellText(const std::string& text) {
  if (ShownRowCount(state_.table) == 0 || state_.table.ColCount == 0) return false;
  const int32_t col = state_.table.CurrentCol + 1;
  const int32_t row = state_.table.DX[static_cast<size_t>(state_.table.CurrentRow) + 1];
  // Each keystroke stores the whole text again. The version the last keystroke stored is held
  // by nothing else, so its bytes are reused and the store grows with the text only.
  const bool stored = liveHandle_ != 0 && state_.table.D.Handle(col, row) == liveHandle_
                          ? state_.table.D.ReplaceCell(col, row, text)
                          : state_.table.D.SetCell(col, row, text);
  liveHandle_ = state_.table.D.Handle(col, row);
  if (!stored) {
    RefuseStoring();
    return false;
  }
  table::NoteCellChanged(state_.table, col, row);
  return true;
}

// The cell keeps the text it had; the editors go back to it so that they, the cell and the grid
// agree.
void MainWindow::RefuseStoring() {
  ui_.Beep();
  statusParts_[2]->setText(QString::fromUtf8(table::window_texts::kCellTextNotStored));
  RefreshEditors();
}

QString MainWindow::EditorText(const std::string& cell) const {
  QString text = QString::fromStdString(table::ToUtf8(cell, state_.table.CodePage));
  if (HoldsSymbols(text)) return text;
  text.replace(QStringLiteral("\r\n"), QString(kCrLf));
  text.replace(QChar('\n'), kLf);
  text.replace(QChar('\r'), kCr);
  return text;
}

std::string MainWindow::StoredText(const QString& editorText) const {
  QString text = editorText;
  if (editorMapsBreaks_) {
    text.replace(kCrLf, QStringLiteral("\r\n"));
    text.replace(kLf, QChar('\n'));
    text.replace(kCr, QChar('\r'));
  }
  return table::FromUtf8(text.toStdString(), state_.table.CodePage);
}

void MainWindow::RefreshEditors() {
  const std::string cell = CurrentCellText();
  editorMapsBreaks_ =
      !HoldsSymbols(QString::fromStdString(table::ToUtf8(cell, state_.table.CodePage)));
  const QString text = EditorText(cell);
  const QSignalBlocker blockInPlace(inPlaceEditor_);
  const QSignalBlocker blockFixed(fixedEditor_);
  inPlaceEditor_->setText(text);
  fixedEditor_->setText(text);
}

// The step every command and every change of the table ends with. Whatever moved the current
// cell or changed its text (a sort, an unsort, a load), the editors show the current cell
// afterwards. When they already do, an edit in progress keeps its cursor and selection.
void MainWindow::SyncEditorsWithCell() {
  const QString text = EditorText(CurrentCellText());
  if (fixedEditor_->text() == text && inPlaceEditor_->text() == text) return;
  RefreshEditors();
}

bool MainWindow::EditorHasFocus() const {
  return inPlaceEditor_->hasFocus() || fixedEditor_->hasFocus();
}

// An edit runs while an editor is the window's focus widget, also while another window (the
// find dialog) is the active one: the editor takes the keys again once the window is back.
bool MainWindow::EditRunning() const {
  const QWidget* focus = focusWidget();
  return inPlaceEditor_->Owns(focus) || fixedEditor_->Owns(focus);
}

// Keeps what was typed: the cell under the editor may move or go, and a later keystroke or
// ESC must not write into whatever cell is current then.
void MainWindow::EndRunningEdit() {
  if (!EditRunning()) return;
  ParkInPlaceEditor();
  grid_->setFocus();
  grid_->RedrawAll();
}

void MainWindow::ParkInPlaceEditor() {
  inPlacePlaced_ = false;
  inPlaceEditor_->setGeometry(-1000, -1000, 500, 20);
}

// Over its cell, overlapping it by 4 pixels to the right and below; while the grid has
// scrolled the cell out of view the editor waits out of sight, still holding the edit.
void MainWindow::PlaceInPlaceEditor() {
  const QRect cell = grid_->CellRect(inPlaceRow_, inPlaceCol_);
  if (!cell.intersects(grid_->viewport()->rect())) {
    inPlaceEditor_->move(-1000, -1000);
    return;
  }
  const QPoint at = grid_->viewport()->mapTo(this, cell.topLeft());
  inPlaceEditor_->setGeometry(at.x(), at.y(), cell.width() + 4, cell.height() + 4);
}

CommandResult MainWindow::BeginEdit(bool forceInPlace) {
  if (state_.settings.EditMode == 0 || forceInPlace) {
    grid_->EnsureCellVisible(state_.table.CurrentRow, state_.table.CurrentCol);
    inPlaceRow_ = state_.table.CurrentRow;
    inPlaceCol_ = state_.table.CurrentCol;
    inPlacePlaced_ = true;
    PlaceInPlaceEditor();
    inPlaceEditor_->raise();
    inPlaceEditor_->setFocus();
    inPlaceEditor_->selectAll();
  } else if (state_.settings.EditMode == 1) {
    fixedEditor_->setFocus();
    fixedEditor_->selectAll();
  } else {
    return OpenEditRecordDialog();
  }
  originalText_ = CurrentCellText();
  grid_->RedrawAll();
  return {};
}

// The grid and the editors then show what the dialog saved.
CommandResult MainWindow::OpenEditRecordDialog() {
  bool opened = false;
  CommandResult result = EditRecordOnGrid(&opened);
  if (opened) RefreshEditors();
  return result;
}

CommandResult MainWindow::HandleEnter() {
  if (EditorHasFocus()) {
    ParkInPlaceEditor();
    grid_->setFocus();
    grid_->RedrawAll();
    return {};
  }
  if (!grid_->hasFocus()) return {};
  if (state_.settings.EnterDown != 0) {
    Move(1, 0, false);
    return {};
  }
  return BeginEdit(false);
}

void MainWindow::CancelEdit() {
  if (!EditorHasFocus()) return;
  // Putting the original text back changes the table like a keystroke does: a command too.
  Runner().Run({.endsEdit = false, .undoName = kTypingName, .continuesStep = true}, [this] {
    ParkInPlaceEditor();
    {
      const QSignalBlocker blockInPlace(inPlaceEditor_);
      const QSignalBlocker blockFixed(fixedEditor_);
      const QString text = EditorText(originalText_);
      inPlaceEditor_->setText(text);
      fixedEditor_->setText(text);
    }
    SetCurrentCellText(originalText_);
    grid_->setFocus();
    grid_->RedrawAll();
    return CommandResult();
  });
}

// Each keystroke is a command of its own: it commits the editor's text into the cell.
void MainWindow::MirrorEditorText(table::CellLineEdit* source) {
  if (!source->hasFocus()) return;
  Runner().Run({.endsEdit = false,
                .refresh = kEditorsShowTheCell,
                .undoName = kTypingName,
                .continuesStep = true},
               [this, source] {
                 table::CellLineEdit* target =
                     source == inPlaceEditor_ ? fixedEditor_ : inPlaceEditor_;
                 {
                   const QSignalBlocker block(target);
                   target->setText(source->text());
                 }
                 if (SetCurrentCellText(StoredText(source->text()))) state_.table.Dirty = 1;
                 grid_->RedrawRow(state_.table.CurrentRow);
                 return CommandResult();
               });
}

// The fixed editor starts an edit of its own whenever it takes the focus.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((fixedEditor_->Owns(watched) || inPlaceEditor_->Owns(watched)) &&
      event->type() == QEvent::ShortcutOverride) {
    // The window's accelerators reach their commands from the editors too: a line edit would
    // otherwise claim some of them (Ctrl+Z as its own undo).
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QShortcut* shortcut : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
      if (shortcut->key() == pressed) {
        event->ignore();
        return true;
      }
    }
  }
  if ((fixedEditor_->Owns(watched) || inPlaceEditor_->Owns(watched)) &&
      (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
       event->type() == QEvent::Drop) &&
      TakeFileDrag(static_cast<QDropEvent*>(event))) {
    // A file dropped on an editor opens like one dropped on the window; text drops stay the
    // editor's own.
    return true;
  }
  if (fixedEditor_->Owns(watched)) {
    if (event->type() == QEvent::FocusIn) {
      PaintFixedEditor(true);
      originalText_ = CurrentCellText();
    } else if (event->type() == QEvent::FocusOut) {
      PaintFixedEditor(false);
    }
  }
  if ((fixedEditor_->Owns(watched) || inPlaceEditor_->Owns(watched)) &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    grid_->RedrawAll();  // the block colour follows the focus
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zellom
