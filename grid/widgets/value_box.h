#pragma once

// The Edit Record dialog's Value box. A text block is laid out whole whenever any of it shows,
// so a line of many thousand characters would hold the dialog up for seconds: such a line is
// held in blocks of kSoftLineLength characters, parted by soft breaks that are no part of the
// value. The box's value (ValueText), its copies and its drags leave them out, and a line break
// typed inside such a line is a real one.

#include <QMimeData>
#include <QString>

#include "grid/widgets/held_text_input.h"

namespace table {

class ValueBox : public HeldPlainTextEdit {
 public:
  static constexpr int kSoftLineLength = 4096;

  using HeldPlainTextEdit::HeldPlainTextEdit;

  // Shows `value`, whose line breaks are "\n".
  void SetValueText(const QString& value);
  // The value shown, with "\n" at every real line break.
  QString ValueText() const;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  // Backspace and Delete beside a soft break take the character beyond it.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The text from document position `from` to `to`, soft breaks left out.
  QString TextBetween(int from, int to) const;
};

}  // namespace table
