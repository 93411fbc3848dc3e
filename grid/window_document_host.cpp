/*
 * Puts the document code's questions, file dialogs, errors and title before the user, turning
 * UTF-8 std::string into QString on the way in. Answers go back as plain values: a SaveAnswer, a
 * bool or an optional. Nothing is stored here, so acting on an answer is left to the caller.
 */
#include "window_document_host.h"

#include "dialog_helpers.h"

namespace table {

SaveAnswer WindowDocumentHost::AskSaveChanges(const std::string& text, const std::string& caption) {
  switch (CenteredMessageBox(ui_, &window_, QString::fromStdString(text),
                             kYesNoCancel | kIconQuestion | kTaskModal,
                             QString::fromStdString(caption))) {
    case MessageAnswer::Yes:
      return SaveAnswer::Yes;
    case MessageAnswer::No:
      return SaveAnswer::No;
    // Cancel and whatever else is neither Yes nor No end here, so a box ended some other way is
    // not taken as a No to saving.
    default:
      return SaveAnswer::Cancel;
  }
}

bool WindowDocumentHost::AskReload(const std::string& text, const std::string& caption) {
  const MessageBoxRequest box{QString::fromStdString(text), QString::fromStdString(caption),
                              kYesNo | kIconExclamation | kTaskModal, std::nullopt};
  return ui_.ShowMessage(nullptr, box) == MessageAnswer::Yes;
}

std::optional<std::string> WindowDocumentHost::ChooseFile(const FileChoice& choice) {
  FileDialogRequest request;
  request.caption = QString::fromStdString(choice.caption);
  request.filter = QString::fromStdString(choice.filter);
  request.initialFile = QString::fromStdString(choice.initialFile);
  request.initialFolder = QString::fromStdString(choice.initialFolder);
  request.defaultSuffix = QString::fromStdString(choice.defaultSuffix);
  const std::optional<QString> chosen = choice.kind == FileChoice::Kind::Save
                                            ? ui_.SaveFileDialog(&window_, request)
                                            : ui_.OpenFileDialog(&window_, request);
  // A dialog left without a choice gives nullopt, not an empty name.
  if (!chosen) return std::nullopt;
  return chosen->toStdString();
}

void WindowDocumentHost::ShowError(const std::string& text, const std::string& caption) {
  ui_.ShowMessage(&window_, {QString::fromStdString(text), QString::fromStdString(caption),
                             kOk | kIconExclamation, std::nullopt});
}

void WindowDocumentHost::SetTitle(const std::string& title) {
  window_.setWindowTitle(QString::fromStdString(title));
}

std::optional<AnsiCodePage> WindowDocumentHost::ChooseSaveCodePage(AnsiCodePage own) {
  // The qualifier picks the free function: unqualified, the name would find this one-argument
  // member and the call would not compile.
  return table::ChooseSaveCodePage(ui_, &window_, own);
}

}  // namespace table
