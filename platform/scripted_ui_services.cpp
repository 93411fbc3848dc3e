/*
 * Answers dialogs without opening them: each one appends a Shown record, runs the whileOpen hook
 * and then takes its answer from the front of a queue. That order lets the hook look at the record
 * of the box that is open and still queue the answer it will get. Answers are matched to calls
 * only by their order within a queue.
 */
#include "scripted_ui_services.h"

#include <QPrinter>

// GCC 12 reports a copied std::optional<QString> as maybe uninitialised here, wrongly.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace table {
namespace {

// A queued nullopt counts as an answer: it is removed and returned in place of the fallback.
template <typename T>
T Next(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = queue.front();
  queue.pop_front();
  return value;
}

}  // namespace

// The flag stops a box opened by the hook from running the hook again. That inner box is still
// recorded, and it takes its answer before the outer one does.
void ScriptedUiServices::WhileOpen() {
  if (!whileOpen || inWhileOpen_) return;
  inWhileOpen_ = true;
  whileOpen();
  inWhileOpen_ = false;
}

std::vector<MessageBoxRequest> ScriptedUiServices::Messages() const {
  std::vector<MessageBoxRequest> out;
  for (const Shown& s : shown) {
    if (s.kind == Shown::Message) out.push_back(s.message);
  }
  return out;
}

MessageAnswer ScriptedUiServices::ShowMessage(QWidget*, const MessageBoxRequest& request) {
  shown.push_back({Shown::Message, request, {}, {}, {}, {}});
  WhileOpen();
  // The mask drops the icon and default button bits, so an OK box with an icon still falls back to
  // Ok.
  return Next(messageAnswers,
              (request.style & 0xF) == kOk ? MessageAnswer::Ok : MessageAnswer::Cancel);
}

std::optional<QString> ScriptedUiServices::InputBox(QWidget*, const QString& caption,
                                                    const QString& initial, const QRect& geometry) {
  shown.push_back({Shown::Input, {}, {}, caption, geometry, {}, initial});
  WhileOpen();
  return Next(inputAnswers, std::optional<QString>());
}

std::optional<QString> ScriptedUiServices::OpenFileDialog(QWidget*,
                                                          const FileDialogRequest& request) {
  shown.push_back({Shown::Open, {}, request, {}, {}, {}});
  WhileOpen();
  return Next(fileAnswers, std::optional<QString>());
}

std::optional<FileDialogAnswer> ScriptedUiServices::OpenFileDialogWithChoice(
    QWidget*, const FileDialogRequest& request, const QString&, const QStringList& choices) {
  shown.push_back({Shown::Open, {}, request, {}, {}, {}, {}, choices});
  WhileOpen();
  // Both queues advance before the cancel check, so a cancelled dialog also uses up a choice: with
  // choices 1 and 2 and a first file of nullopt, the second dialog gets 2.
  const std::optional<QString> file = Next(fileAnswers, std::optional<QString>());
  const int choice = Next(fileChoiceAnswers, 0);
  if (!file) return std::nullopt;
  return FileDialogAnswer{*file, choice};
}

std::optional<QString> ScriptedUiServices::SaveFileDialog(QWidget*,
                                                          const FileDialogRequest& request) {
  shown.push_back({Shown::Save, {}, request, {}, {}, {}});
  WhileOpen();
  return Next(fileAnswers, std::optional<QString>());
}

std::optional<FontChoice> ScriptedUiServices::FontDialog(QWidget*, const FontChoice& current,
                                                         const QPoint&) {
  shown.push_back({Shown::Font, {}, {}, {}, {}, current});
  WhileOpen();
  return Next(fontAnswers, std::optional<FontChoice>());
}

std::optional<QColor> ScriptedUiServices::ColorDialog(QWidget*, const QColor&,
                                                      std::array<int32_t, 16>&, const QPoint&) {
  shown.push_back({Shown::Color, {}, {}, {}, {}, {}});
  WhileOpen();
  return Next(colorAnswers, std::optional<QColor>());
}

std::optional<int> ScriptedUiServices::ChooseItem(QWidget*, const QString& caption, const QString&,
                                                  const QStringList& items) {
  shown.push_back({Shown::Item, {}, {}, caption, {}, {}});
  WhileOpen();
  offeredItems.push_back(items);
  return Next(itemAnswers, std::optional<int>(0));
}

bool ScriptedUiServices::PrintDialog(QWidget*, QPrinter& printer) {
  shown.push_back({Shown::Print, {}, {}, printer.docName(), {}, {}});
  WhileOpen();
  const bool accepted = Next(printAnswers, false);
  // A refused dialog leaves the printer untouched, even with printFile set.
  if (accepted && !printFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printFile);
  }
  return accepted;
}

}  // namespace table
