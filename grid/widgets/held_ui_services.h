/*
 * Passes each UI request on to another UiServices with the same arguments and result, and puts a
 * hold on the file check around those that open a box or dialog. Each such method takes the hold
 * first and keeps it as a local, so it covers the whole time the inner call runs. Clipboard, beep,
 * address and clock calls go straight through.
 */
#pragma once

// The window's UI services: every box and dialog they show holds the window's file check
// while it is open, so that no reload comes up over it or replaces the table under it.

#include "grid/widgets/file_check.h"
#include "platform/ui_services.h"

namespace table {

class HeldUiServices final : public UiServices {
 public:
  // Both objects are borrowed by reference and must outlive this one.
  HeldUiServices(UiServices& inner, FileCheck& check) : inner_(inner), check_(check) {}

  MessageAnswer ShowMessage(QWidget* owner, const MessageBoxRequest& request) override {
    // The hold needs a name: an unnamed temporary would be destroyed at the end of this statement,
    // before the box is shown.
    const FileCheck::Hold held = check_.Held();
    // The inner call finishes before the local hold is destroyed, and the hold also ends when that
    // call leaves by an exception.
    return inner_.ShowMessage(owner, request);
  }
  std::optional<QString> InputBox(QWidget* owner, const QString& caption, const QString& initial,
                                  const QRect& geometry) override {
    const FileCheck::Hold held = check_.Held();
    return inner_.InputBox(owner, caption, initial, geometry);
  }
  std::optional<QString> OpenFileDialog(QWidget* owner, const FileDialogRequest& request) override {
    const FileCheck::Hold held = check_.Held();
    return inner_.OpenFileDialog(owner, request);
  }
  std::optional<FileDialogAnswer> OpenFileDialogWithChoice(QWidget* owner,
                                                           const FileDialogRequest& request,
                                                           const QString& choiceLabel,
                                                           const QStringList& choices) override {
    const FileCheck::Hold held = check_.Held();
    return inner_.OpenFileDialogWithChoice(owner, request, choiceLabel, choices);
  }
  std::optional<QString> SaveFileDialog(QWidget* owner, const FileDialogRequest& request) override {
    const FileCheck::Hold held = check_.Held();
    return inner_.SaveFileDialog(owner, request);
  }
  std::optional<FontChoice> FontDialog(QWidget* owner, const FontChoice& current,
                                       const QPoint& position) override {
    const FileCheck::Hold held = check_.Held();
    return inner_.FontDialog(owner, current, position);
  }
  std::optional<QColor> ColorDialog(QWidget* owner, const QColor& current,
                                    std::array<int32_t, 16>& customColors,
                                    const QPoint& position) override {
    const FileCheck::Hold held = check_.Held();
    // The custom colours go on by reference, so what the inner dialog writes there lands in the
    // caller's own array.
    return inner_.ColorDialog(owner, current, customColors, position);
  }
  std::optional<int> ChooseItem(QWidget* owner, const QString& caption, const QString& label,
                                const QStringList& items) override {
    const FileCheck::Hold held = check_.Held();
    return inner_.ChooseItem(owner, caption, label, items);
  }
  bool PrintDialog(QWidget* owner, QPrinter& printer) override {
    const FileCheck::Hold held = check_.Held();
    // The printer is the caller's own object, so settings the inner dialog makes on it are still
    // there after the return.
    return inner_.PrintDialog(owner, printer);
  }
  // No hold is taken from here on, as these calls do not ask for a box or dialog.
  QString ClipboardText() override { return inner_.ClipboardText(); }
  void SetClipboardText(const QString& text) override { inner_.SetClipboardText(text); }
  void SetClipboardTexts(const QString& text, const QString& html) override {
    inner_.SetClipboardTexts(text, html);
  }
  void Beep() override { inner_.Beep(); }
  bool OpenUrl(const QString& url) override { return inner_.OpenUrl(url); }
  std::chrono::system_clock::time_point Now() override { return inner_.Now(); }

 private:
  UiServices& inner_;
  FileCheck& check_;
};

}  // namespace table
