#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ui_services.h"

namespace table {

// UI services for tests: every box and dialog answers from a queue and is recorded; the
// clipboard lives in memory; the clock is set by the test. An empty queue answers Cancel (or
// OK for a box with only OK) and cancels dialogs.
class ScriptedUiServices final : public UiServices {
 public:
  struct Shown {
    enum Kind { Message, Input, Open, Save, Font, Color, Print, Item } kind;
    MessageBoxRequest message;  // Message
    FileDialogRequest file;     // Open, Save
    QString caption;            // Input, Item; Print: the job's name
    QRect geometry;             // Input
    FontChoice font;            // Font: the font it started on
    QString initial = {};       // Input: the text it started with
    QStringList choices = {};   // Open: the choice offered beside the file, if any
  };

  std::deque<MessageAnswer> messageAnswers;
  std::deque<std::optional<QString>> inputAnswers;
  std::deque<std::optional<QString>> fileAnswers;  // open and save dialogs share it
  // The item chosen beside the file in an open dialog that offers one; empty: the first.
  std::deque<int> fileChoiceAnswers;
  std::deque<std::optional<FontChoice>> fontAnswers;
  std::deque<std::optional<QColor>> colorAnswers;
  std::deque<bool> printAnswers;
  // An empty queue takes the first item, the default.
  std::deque<std::optional<int>> itemAnswers;
  // The items of each ChooseItem, in order.
  std::vector<QStringList> offeredItems;
  // Where an accepted print dialog sends the job, as a PDF file; empty leaves the printer as
  // the program set it up.
  QString printFile;

  std::vector<Shown> shown;
  QString clipboard;
  QString clipboardHtml;  // the text/html form; empty when only plain text was put there
  int beeps = 0;
  std::vector<QString> openedUrls;
  // What OpenUrl answers: false stands for a desktop with nothing to open addresses with.
  bool openUrlWorks = true;
  std::chrono::system_clock::time_point now{};
  // Runs while each box or dialog is open, after it is recorded and before it answers (not
  // again for one that `whileOpen` itself opens): what the window does meanwhile, such as a
  // timer's tick.
  std::function<void()> whileOpen;

  // The messages shown so far.
  std::vector<MessageBoxRequest> Messages() const;

  MessageAnswer ShowMessage(QWidget* owner, const MessageBoxRequest& request) override;
  std::optional<QString> InputBox(QWidget* owner, const QString& caption, const QString& initial,
                                  const QRect& geometry) override;
  std::optional<QString> OpenFileDialog(QWidget* owner, const FileDialogRequest& request) override;
  std::optional<FileDialogAnswer> OpenFileDialogWithChoice(QWidget* owner,
                                                           const FileDialogRequest& request,
                                                           const QString& choiceLabel,
                                                           const QStringList& choices) override;
  std::optional<QString> SaveFileDialog(QWidget* owner, const FileDialogRequest& request) override;
  std::optional<FontChoice> FontDialog(QWidget* owner, const FontChoice& current,
                                       const QPoint& position) override;
  std::optional<QColor> ColorDialog(QWidget* owner, const QColor& current,
                                    std::array<int32_t, 16>& customColors,
                                    const QPoint& position) override;
  std::optional<int> ChooseItem(QWidget* owner, const QString& caption, const QString& label,
                                const QStringList& items) override;
  bool PrintDialog(QWidget* owner, QPrinter& printer) override;
  QString ClipboardText() override { return clipboard; }
  void SetClipboardText(const QString& text) override {
    clipboard = text;
    clipboardHtml.clear();
  }
  void SetClipboardTexts(const QString& text, const QString& html) override {
    clipboard = text;
    clipboardHtml = html;
  }
  void Beep() override { ++beeps; }
  bool OpenUrl(const QString& url) override {
    openedUrls.push_back(url);
    return openUrlWorks;
  }
  std::chrono::system_clock::time_point Now() override { return now; }

 private:
  void WhileOpen();
  bool inWhileOpen_ = false;
};

}  // namespace table
