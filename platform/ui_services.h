#pragma once

// The user-interface services the programs ask for, behind one interface: a Qt
// implementation for the running program and a scripted one for tests.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <optional>

class QPrinter;
class QWidget;

namespace table {

// Message box buttons and icons, with the values the programs' questions are described with.
enum MessageStyle : unsigned {
  kOk = 0x0,
  kOkCancel = 0x1,
  kYesNoCancel = 0x3,
  kYesNo = 0x4,
  kIconQuestion = 0x20,
  kIconExclamation = 0x30,
  kIconInformation = 0x40,
  kTaskModal = 0x2000,
  // The second button (No, or Cancel after OK) answers ENTER, in place of the first.
  kDefaultButton2 = 0x100,
};

// Which button closed a message box.
enum class MessageAnswer { Ok, Cancel, Yes, No };

// A message box about to be shown: what tests see of it.
struct MessageBoxRequest {
  QString text;
  QString caption;
  unsigned style = kOk;
  // Top-left corner in screen pixels, or nothing for the platform's own placement.
  std::optional<QPoint> position;
};

struct FileDialogRequest {
  QString caption;
  QString filter;       // "Data Files (csv/psv/tsv) (*.csv *.psv *.tsv)"
  QString initialFile;  // full path, may name a missing file
  QString initialFolder;
  QString defaultSuffix;  // save dialogs: added to a name typed without one
};

// What an open dialog with a choice beside the file (OpenFileDialogWithChoice) gave.
struct FileDialogAnswer {
  QString file;
  int choice = 0;  // the index of the item chosen
};

// The grid font as the settings keep it.
struct FontChoice {
  QString name;
  int pointSize = 10;
  int attributes = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
};

class UiServices {
 public:
  virtual ~UiServices() = default;

  virtual MessageAnswer ShowMessage(QWidget* owner, const MessageBoxRequest& request) = 0;
  // One line of text, or nothing when cancelled. `geometry` is where the box goes.
  virtual std::optional<QString> InputBox(QWidget* owner, const QString& caption,
                                          const QString& initial, const QRect& geometry) = 0;
  virtual std::optional<QString> OpenFileDialog(QWidget* owner,
                                                const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileDialog(QWidget* owner,
                                                const FileDialogRequest& request) = 0;
  // The open dialog with one more choice in it: a drop-down list of `choices` (the first
  // chosen at first) under `choiceLabel`, read with the file. A service that cannot show it
  // asks OpenFileDialog, and the first item is the choice.
  virtual std::optional<FileDialogAnswer> OpenFileDialogWithChoice(QWidget* owner,
                                                                   const FileDialogRequest& request,
                                                                   const QString& choiceLabel,
                                                                   const QStringList& choices) {
    (void)choiceLabel;
    (void)choices;
    std::optional<QString> file = OpenFileDialog(owner, request);
    if (!file) return std::nullopt;
    return FileDialogAnswer{*file, 0};
  }
  virtual std::optional<FontChoice> FontDialog(QWidget* owner, const FontChoice& current,
                                               const QPoint& position) = 0;
  // The chosen colour or nothing; `customColors` (0x00BBGGRR) may be changed by the user.
  virtual std::optional<QColor> ColorDialog(QWidget* owner, const QColor& current,
                                            std::array<int32_t, 16>& customColors,
                                            const QPoint& position) = 0;
  // One of `items` (the first is the default), as its index, or nothing when cancelled.
  virtual std::optional<int> ChooseItem(QWidget* owner, const QString& caption,
                                        const QString& label, const QStringList& items) = 0;
  // Lets the user choose a printer (or a PDF file) for `printer`; false when cancelled.
  virtual bool PrintDialog(QWidget* owner, QPrinter& printer) = 0;
  virtual QString ClipboardText() = 0;
  virtual void SetClipboardText(const QString& text) = 0;
  // Replaces what the clipboard holds with `text` as plain text and `html` as text/html, so
  // that a spreadsheet pastes cells.
  virtual void SetClipboardTexts(const QString& text, const QString& html) = 0;
  virtual void Beep() = 0;
  // False when nothing could open it.
  virtual bool OpenUrl(const QString& url) = 0;
  virtual std::chrono::system_clock::time_point Now() = 0;
};

// The services of a running program, on Qt's dialogs.
UiServices& QtUiServices();

// A colour setting (0x00BBGGRR) as a QColor and back.
QColor ColorFromSetting(int32_t value);
int32_t SettingFromColor(const QColor& color);

}  // namespace table
