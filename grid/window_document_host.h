#pragma once

// The part of a document host (core/document.h) that is the same in every program's window:
// its questions, file dialogs, error boxes and title, through the UI services. A program's
// host adds the file watch and what its views do when the table is replaced.

#include <QWidget>

#include "core/document.h"
#include "platform/ui_services.h"

namespace table {

class WindowDocumentHost : public DocumentHost {
 public:
  WindowDocumentHost(UiServices& ui, QWidget& window) : ui_(ui), window_(window) {}

  // The centred box of the save question.
  SaveAnswer AskSaveChanges(const std::string& text, const std::string& caption) override;
  // A plain box owned by no window, not the centred one of the save question.
  bool AskReload(const std::string& text, const std::string& caption) override;
  std::optional<std::string> ChooseFile(const FileChoice& choice) override;
  void ShowError(const std::string& text, const std::string& caption) override;
  void SetTitle(const std::string& title) override;
  // Save As offers a table that is not UTF-8 the choice of writing UTF-8.
  std::optional<AnsiCodePage> ChooseSaveCodePage(AnsiCodePage own) override;

 protected:
  UiServices& ui_;
  QWidget& window_;
};

}  // namespace table
