#pragma once

// Text boxes that refuse a character the table's code page cannot hold where it comes in
// (typed, pasted, dropped or composed), so that the box always shows what the table will
// store. The refusal is told to a callback, which beeps and says so.

#include <QPlainTextEdit>
#include <QString>
#include <QValidator>
#include <functional>

#include "core/code_page.h"

namespace table {

using CodePageSource = std::function<AnsiCodePage()>;
using CharacterRefused = std::function<void(char32_t)>;

// What a box that takes typed text checks it against: the table's code page, the callback that
// beeps and says so, and the characters that stand for line breaks, which every code page holds.
struct HeldCharacters {
  CodePageSource page;
  CharacterRefused refused;
  QString lineBreakSymbols;

  // True, after telling `refused`, when `text` holds a character the code page cannot hold.
  bool Refuses(const QString& text) const;
};

// For a line edit: a change that brings in such a character is refused whole, and the edit
// puts its text back itself. The characters of `lineBreakSymbols` stand for line breaks, which
// every code page holds.
class HeldTextValidator : public QValidator {
 public:
  HeldTextValidator(CodePageSource page, CharacterRefused refused, QObject* parent,
                    QString lineBreakSymbols = {});

  State validate(QString& input, int& position) const override;

 private:
  CodePageSource page_;
  CharacterRefused refused_;
  QString lineBreakSymbols_;
};

// A multi-line box that refuses such a character in typing, input methods, pastes and drops.
class HeldPlainTextEdit : public QPlainTextEdit {
 public:
  HeldPlainTextEdit(CodePageSource page, CharacterRefused refused, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // True, after telling the callback, when `text` holds a character the code page cannot hold.
  bool Refuses(const QString& text) const;

  CodePageSource page_;
  CharacterRefused refused_;
};

}  // namespace table
