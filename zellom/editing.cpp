// Editing the current cell in the in-place or the fixed editor, with every keystroke written
// into the cell and mirrored into the other editor.
//
// The editors hold the cell's whole stored text, never the grid's "first line ..." form, so an
// edit changes only what the user typed and a cancel puts back exactly what was there. Line
// breaks, which a one-line editor cannot show, appear as symbols: CR LF as U+23CE, a lone LF as
// U+240A and a lone CR as U+240D. A cell that already holds one of those symbols is shown as it
// is, so that no symbol of its own is ever taken for a line break.

#include <QEvent>
#include <QSignalBlocker>

#include "commands.h"
#include "core/code_page.h"
#include "main_window.h"

namespace zellom {
namespace {

const QChar kCrLf(0x23CE);
const QChar kLf(0x240A);
const QChar kCr(0x240D);

bool HoldsSymbols(const QString& text) { return text.contains(kCrLf) || text.contains(kLf) || text.contains(kCr); }

}  // namespace

std::string MainWindow::CurrentCellText() const {
  if (table_.RowCount == 0 || table_.ColCount == 0) return {};
  return std::string(table::DisplayCell(table_, table_.CurrentRow, table_.CurrentCol));
}

void MainWindow::SetCurrentCellText(const std::string& text) {
  if (table_.RowCount == 0 || table_.ColCount == 0) return;
  table_.D.SetCell(table_.CurrentCol + 1, table_.DX[static_cast<size_t>(table_.CurrentRow) + 1], text);
}

QString MainWindow::EditorText(const std::string& cell) const {
  QString text = QString::fromStdString(table::ToUtf8(cell, table_.CodePage));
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
  return table::FromUtf8(text.toStdString(), table_.CodePage);
}

void MainWindow::RefreshEditors() {
  const std::string cell = CurrentCellText();
  editorMapsBreaks_ = !HoldsSymbols(QString::fromStdString(table::ToUtf8(cell, table_.CodePage)));
  const QString text = EditorText(cell);
  const QSignalBlocker blockInPlace(inPlaceEditor_);
  const QSignalBlocker blockFixed(fixedEditor_);
  inPlaceEditor_->setText(text);
  fixedEditor_->setText(text);
}

bool MainWindow::EditorHasFocus() const { return inPlaceEditor_->hasFocus() || fixedEditor_->hasFocus(); }

void MainWindow::ParkInPlaceEditor() { inPlaceEditor_->setGeometry(-1000, -1000, 500, 20); }

void MainWindow::BeginEdit(bool forceInPlace) {
  if (settings_.EditMode == 0 || forceInPlace) {
    grid_->EnsureCellVisible(table_.CurrentRow, table_.CurrentCol);
    const QRect cell = grid_->CellRect(table_.CurrentRow, table_.CurrentCol);
    const QPoint at = grid_->viewport()->mapTo(this, cell.topLeft());
    inPlaceEditor_->setGeometry(at.x(), at.y(), cell.width() + 4, cell.height() + 4);
    inPlaceEditor_->raise();
    inPlaceEditor_->setFocus();
    inPlaceEditor_->selectAll();
  } else if (settings_.EditMode == 1) {
    fixedEditor_->setFocus();
    fixedEditor_->selectAll();
  } else {
    // The Edit Record dialog opens here once it exists.
    return;
  }
  originalText_ = CurrentCellText();
  grid_->RedrawAll();
}

void MainWindow::HandleEnter() {
  if (EditorHasFocus()) {
    ParkInPlaceEditor();
    grid_->setFocus();
    grid_->RedrawAll();
    return;
  }
  if (!grid_->hasFocus()) return;
  if (settings_.EnterDown != 0) {
    Move(1, 0, false);
  } else {
    BeginEdit(false);
  }
}

void MainWindow::CancelEdit() {
  if (!EditorHasFocus()) return;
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
}

void MainWindow::MirrorEditorText(QLineEdit* source) {
  table_.Dirty = 1;
  if (!source->hasFocus()) return;
  QLineEdit* target = source == inPlaceEditor_ ? fixedEditor_ : inPlaceEditor_;
  {
    const QSignalBlocker block(target);
    target->setText(source->text());
  }
  SetCurrentCellText(StoredText(source->text()));
  grid_->RedrawRow(table_.CurrentRow);
}

// The fixed editor starts an edit of its own whenever it takes the focus.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fixedEditor_) {
    if (event->type() == QEvent::FocusIn) {
      fixedEditor_->setStyleSheet(QStringLiteral("QLineEdit { color: black; background: %1; }")
                                      .arg(table::ColorFromSetting(settings_.EditColor).name()));
      originalText_ = CurrentCellText();
    } else if (event->type() == QEvent::FocusOut) {
      fixedEditor_->setStyleSheet(QStringLiteral("QLineEdit { color: black; background: white; }"));
    }
  }
  if ((watched == fixedEditor_ || watched == inPlaceEditor_) &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    grid_->RedrawAll();  // the block colour follows the focus
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zellom
