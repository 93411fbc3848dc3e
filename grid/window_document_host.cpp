#include "window_document_host.h"

#include <QProgressBar>
#include <memory>

#include "dialog_helpers.h"
#include "sliced_work.h"
#include "window_texts.h"

namespace table {

SaveAnswer WindowDocumentHost::AskSaveChanges(const std::string& text, const std::string& caption) {
  switch (CenteredMessageBox(ui_, &window_, QString::fromStdString(text),
                             kYesNoCancel | kIconQuestion | kTaskModal,
                             QString::fromStdString(caption))) {
    case MessageAnswer::Yes:
      return SaveAnswer::Yes;
    case MessageAnswer::No:
      return SaveAnswer::No;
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

LoadResult WindowDocumentHost::RunLoad(const std::function<LoadResult(WorkWatch&)>& load) {
  WorkWatch watch;
  LoadResult result;
  std::unique_ptr<QProgressBar> bar;
  const auto show = [&](int percent) {
    if (percent < 0) {
      bar.reset();
      return;
    }
    if (!bar) {
      QWidget* place = ProgressPlace();
      QWidget* parent =
          place != nullptr && place->parentWidget() != nullptr ? place->parentWidget() : &window_;
      bar = std::make_unique<QProgressBar>(parent);
      bar->setObjectName(kProgressBarName);
      bar->setRange(0, 100);
      bar->setFormat(QString::fromUtf8(window_texts::kLoadingFormat));
      bar->setTextVisible(true);
      const int height = window_.fontMetrics().height() + 6;
      bar->setGeometry(place != nullptr && place->parentWidget() != nullptr
                           ? place->geometry()
                           : QRect(0, window_.height() - height, window_.width(), height));
      bar->show();
      bar->raise();
    }
    bar->setValue(percent);
  };
  RunInBackground([&] { result = load(watch); }, [&] { watch.Stop(); },
                  [&] { return watch.Fraction(); }, show);
  return result;
}

}  // namespace table
