#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "button_size.h"
#include "ui_services.h"

namespace table {
namespace {

// The second hex digit of the style picks the icon; ShowMessage reads the lowest digit for the
// buttons, so the two parts combine with |.
QMessageBox::Icon IconOf(unsigned style) {
  switch (style & 0xF0) {
    case kIconQuestion:
      return QMessageBox::Question;
    case kIconExclamation:
      return QMessageBox::Warning;
    case kIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The dialog lists a family's styles by their own names ("Book", "Oblique") and, when none is
// named as the font asks, shows the first one, which may be italic; OK would then keep a style the
// user never chose. So the font is opened on the style of its family that has its weight and slant,
// upright and of normal width first.
QFont FontWithMatchingStyle(QFont font) {
  const QString family =
      QFontDatabase::hasFamily(font.family()) ? font.family() : QFontInfo(font).family();
  QString best;
  std::tuple<int, bool, qsizetype> bestKey;
  for (const QString& style : QFontDatabase::styles(family)) {
    const QFont candidate = QFontDatabase::font(family, style, font.pointSize());
    if (candidate.bold() != font.bold() || candidate.italic() != font.italic()) continue;
    // The nearest weight, then normal width, then the plainest name ("Book" before "Condensed").
    const std::tuple<int, bool, qsizetype> key{
        std::abs(candidate.weight() - font.weight()),
        candidate.stretch() != QFont::AnyStretch && candidate.stretch() != QFont::Unstretched,
        style.size()};
    if (best.isEmpty() || key < bestKey) {
      best = style;
      bestKey = key;
    }
  }
  font.setFamily(family);
  if (!best.isEmpty()) font.setStyleName(best);
  return font;
}

// A file dialog that takes a full path typed into its name box. While such a path is typed, the
// dialog's own completion selects each folder along it in its list and leaves only the last part
// in the box, and then opens the first selected folder, emptying the box, instead of the file.
// So the path as typed is kept and, when the box still ends with it, is taken whole: a file that
// exists for an open dialog, a file in a folder that exists for a save dialog (with the question
// before replacing a file).
class TypedPathFileDialog final : public QFileDialog {
 public:
  TypedPathFileDialog(QWidget* owner, const QString& caption, const QString& folder,
                      const QString& filter)
      : QFileDialog(owner, caption, folder, filter) {
    name_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name_ != nullptr) {
      connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { typed_ = text; });
    }
  }

  QString ChosenFile() const {
    if (!chosen_.isEmpty()) return chosen_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
  }

  void accept() override {
    const QString path = TypedPath();
    if (!path.isEmpty() && TakePath(path)) return;
    QFileDialog::accept();
  }

 private:
  QString TypedPath() const {
    if (name_ == nullptr) return {};
    const QString shown = name_->text().trimmed();
    QString text = QFileInfo(shown).isAbsolute() || shown.startsWith(QStringLiteral("~/"))
                       ? shown
                       : typed_.trimmed();
    if (text.startsWith(QStringLiteral("~/"))) text = QDir::homePath() + text.mid(1);
    const QFileInfo typed(text);
    if (!typed.isAbsolute() || (text != shown && typed.fileName() != shown)) return {};
    return typed.absoluteFilePath();
  }

  // False when the dialog's own handling should decide (a folder, a missing file to open).
  bool TakePath(QString path) {
    QFileInfo typed(path);
    if (typed.isDir() || !typed.absoluteDir().exists()) return false;
    if (acceptMode() == AcceptOpen) {
      if (!typed.isFile()) return false;
    } else {
      if (typed.suffix().isEmpty() && !defaultSuffix().isEmpty()) {
        path += QLatin1Char('.') + defaultSuffix();
        typed = QFileInfo(path);
      }
      if (typed.exists() &&
          QMessageBox::warning(this, windowTitle(),
                               QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                   .arg(typed.fileName()),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) != QMessageBox::Yes) {
        return true;
      }
    }
    chosen_ = path;
    QDialog::accept();
    return true;
  }

  QLineEdit* name_ = nullptr;
  QString typed_;
  QString chosen_;
};

// Title bars set their text in a bold face, often larger than the application's; the buttons
// beside it (close, and often minimise and maximise) take about 120 pixels.
int InputBoxWidthFor(const QString& caption) {
  QFont title = QApplication::font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.2);
  return QFontMetrics(title).horizontalAdvance(caption) + 120;
}

// The folder is the caller's choice; the file only preselects a name there. (A full path in a
// folder that is gone would send the dialog to the working folder.)
void SetUpOpenDialog(QFileDialog& dialog, const FileDialogRequest& r) {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!r.initialFile.isEmpty() &&
      QFileInfo(r.initialFile).absolutePath() == QFileInfo(r.initialFolder).absoluteFilePath()) {
    dialog.selectFile(QFileInfo(r.initialFile).fileName());
  }
}

class QtServices final : public UiServices {
 public:
  MessageAnswer ShowMessage(QWidget* owner, const MessageBoxRequest& r) override {
    QMessageBox box(IconOf(r.style), r.caption.isEmpty() ? QStringLiteral("Message") : r.caption,
                    r.text, QMessageBox::NoButton, owner);
    switch (r.style & 0xF) {
      case kOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
      case kYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
      case kYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    if (r.style & kDefaultButton2) {
      const QList<QAbstractButton*> buttons = box.buttons();
      for (QAbstractButton* b : buttons) {
        const QMessageBox::StandardButton which = box.standardButton(b);
        if (which == QMessageBox::No ||
            (which == QMessageBox::Cancel && (r.style & 0xF) == kOkCancel))
          box.setDefaultButton(static_cast<QPushButton*>(b));
      }
    }
    if (r.position) {
      box.adjustSize();
      box.move(*r.position);
    }
    switch (box.exec()) {
      case QMessageBox::Yes:
        return MessageAnswer::Yes;
      case QMessageBox::No:
        return MessageAnswer::No;
      case QMessageBox::Ok:
        return MessageAnswer::Ok;
      default:
        return MessageAnswer::Cancel;
    }
  }

  std::optional<QString> InputBox(QWidget* owner, const QString& caption, const QString& initial,
                                  const QRect& geometry) override {
    // Only the edit field and OK / Cancel: the caption carries the question, so the box is made
    // wide enough for the title bar to show it whole beside its buttons.
    QDialog box(owner);
    box.setWindowTitle(caption);
    const QSize size(std::max(geometry.width(), InputBoxWidthFor(caption)), geometry.height());
    box.move(geometry.topLeft());
    auto* edit = new QLineEdit(initial, &box);
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &box);
    // The designed sizes, grown where a large font needs more, and the box round them.
    const int editHeight = std::max(30, edit->sizeHint().height());
    const int buttonHeight =
        std::max({28, ButtonLabelSize(*ok).height(), ButtonLabelSize(*cancel).height()});
    ok->setGeometry(20, 15 + editHeight, std::max(60, ButtonLabelSize(*ok).width()), buttonHeight);
    cancel->setGeometry(std::max(110, ok->geometry().right() + 31), ok->y(),
                        std::max(60, ButtonLabelSize(*cancel).width()), buttonHeight);
    const QSize fitted(std::max(size.width(), cancel->geometry().right() + 21),
                       std::max(size.height(), cancel->geometry().bottom() + 11));
    box.setFixedSize(fitted);
    edit->setGeometry(10, 10, fitted.width() - 25, editHeight);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return edit->text();
  }

  std::optional<QString> OpenFileDialog(QWidget* owner, const FileDialogRequest& r) override {
    TypedPathFileDialog dialog(owner, r.caption, r.initialFolder, r.filter);
    SetUpOpenDialog(dialog, r);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenFile().isEmpty()) return std::nullopt;
    return dialog.ChosenFile();
  }

  // The choice is a row of Qt's own dialog, under its file types: a dialog of the desktop's
  // has no room for one, so this dialog is always Qt's.
  std::optional<FileDialogAnswer> OpenFileDialogWithChoice(QWidget* owner,
                                                           const FileDialogRequest& r,
                                                           const QString& choiceLabel,
                                                           const QStringList& choices) override {
    TypedPathFileDialog dialog(owner, r.caption, r.initialFolder, r.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    SetUpOpenDialog(dialog, r);
    QComboBox* combo = nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* label = new QLabel(choiceLabel, &dialog);
      combo = new QComboBox(&dialog);
      combo->setObjectName(QStringLiteral("fileChoice"));
      combo->addItems(choices);
      label->setBuddy(combo);
      const int row = grid->rowCount();
      grid->addWidget(label, row, 0);
      grid->addWidget(combo, row, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenFile().isEmpty()) return std::nullopt;
    return FileDialogAnswer{dialog.ChosenFile(), combo != nullptr ? combo->currentIndex() : 0};
  }

  std::optional<QString> SaveFileDialog(QWidget* owner, const FileDialogRequest& r) override {
    TypedPathFileDialog dialog(owner, r.caption, r.initialFolder, r.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.initialFile.isEmpty()) dialog.selectFile(r.initialFile);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenFile().isEmpty()) return std::nullopt;
    return dialog.ChosenFile();
  }

  std::optional<FontChoice> FontDialog(QWidget* owner, const FontChoice& current,
                                       const QPoint& position) override {
    QFont font(current.name, current.pointSize > 0 ? current.pointSize : 8);
    font.setBold(current.attributes & 1);
    font.setItalic(current.attributes & 2);
    font.setUnderline(current.attributes & 4);
    font.setStrikeOut(current.attributes & 8);
    QFontDialog dialog(FontWithMatchingStyle(font), owner);
    dialog.move(position);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    FontChoice choice;
    choice.name = chosen.family();
    choice.pointSize = qRound(chosen.pointSizeF());
    choice.attributes = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) |
                        (chosen.underline() ? 4 : 0) | (chosen.strikeOut() ? 8 : 0);
    return choice;
  }

  std::optional<QColor> ColorDialog(QWidget* owner, const QColor& current,
                                    std::array<int32_t, 16>& customColors,
                                    const QPoint& position) override {
    // Qt keeps the custom colours for the whole process and not per dialog, so the caller's 16 are
    // loaded before the dialog is built and read back after it closes.
    for (int i = 0; i < 16; ++i)
      QColorDialog::setCustomColor(i, ColorFromSetting(customColors[static_cast<size_t>(i)]));
    QColorDialog dialog(current, owner);
    dialog.move(position);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Read back before the test for Cancel, so the caller's array is updated whatever the answer
    // was.
    for (int i = 0; i < 16; ++i)
      customColors[static_cast<size_t>(i)] = SettingFromColor(QColorDialog::customColor(i));
    if (!accepted) return std::nullopt;
    return dialog.selectedColor();
  }

  std::optional<int> ChooseItem(QWidget* owner, const QString& caption, const QString& label,
                                const QStringList& items) override {
    bool ok = false;
    const QString chosen = QInputDialog::getItem(owner, caption, label, items, 0, false, &ok);
    if (!ok) return std::nullopt;
    // getItem returns the text and not its place. Items should therefore differ: of two equal ones
    // the first index is returned for both.
    const int index = static_cast<int>(items.indexOf(chosen));
    return index >= 0 ? std::optional<int>(index) : std::nullopt;
  }

  // The dialog works on the caller's printer, so the user's choices are in it when this returns
  // true.
  bool PrintDialog(QWidget* owner, QPrinter& printer) override {
    QPrintDialog dialog(&printer, owner);
    // A PDF file stands in for a printer on the many machines that have none.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // With selection, page range and current page switched off, the dialog does not offer to print
    // just a part.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
  }

  QString ClipboardText() override { return QGuiApplication::clipboard()->text(); }
  void SetClipboardText(const QString& text) override {
    QGuiApplication::clipboard()->setText(text);
  }
  void SetClipboardTexts(const QString& text, const QString& html) override {
    // Both forms go into one object, because each call that sets the clipboard replaces all it
    // held; the receiving program picks the form it can use.
    auto* data = new QMimeData;
    data->setText(text);
    data->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
  }
  void Beep() override { QApplication::beep(); }
  // fromUserInput completes what a user would type, such as a host name without a scheme. The two
  // waits below block the calling thread for up to about 3 seconds together.
  bool OpenUrl(const QString& url) override {
    const QUrl target = QUrl::fromUserInput(url);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Without xdg-open the task goes to Qt's own opener, and its answer is returned.
    if (opener.isEmpty()) return QDesktopServices::openUrl(target);
    // Run directly (no shell), so that its answer is seen: it fails at once when the desktop
    // has no handler for the address. One still running after a moment has handed the address
    // to a program that stays open, and is left to it.
    auto* process = new QProcess(qApp);
    // What a browser it starts writes is not collected here for as long as it runs.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(opener, {target.toString()});
    if (!process->waitForStarted(2000)) {
      delete process;
      return false;
    }
    // An exit with code 0 within the second counts as opened; another code or a crash counts as
    // failed. A process still running is reported as opened.
    if (process->waitForFinished(1000)) {
      const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
      process->deleteLater();
      return opened;
    }
    // The process object has to outlive this call, so it deletes itself once its program ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
  }
  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
};

}  // namespace

// The object is made on the first call and lasts until the program ends; callers only borrow it.
UiServices& QtUiServices() {
  static QtServices services;
  return services;
}

// Red is in the lowest byte, then green, then blue; the top byte is ignored. 0xFF8040 gives red
// 64, green 128 and blue 255. The unsigned copy keeps the shifts free of sign bits for negative
// values.
QColor ColorFromSetting(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

// The reverse of ColorFromSetting: 64, 128 and 255 give 0xFF8040 again. Alpha is dropped and the
// top byte stays 0, so the result is never negative.
int32_t SettingFromColor(const QColor& color) {
  return static_cast<int32_t>(static_cast<uint32_t>(color.red()) |
                              static_cast<uint32_t>(color.green()) << 8 |
                              static_cast<uint32_t>(color.blue()) << 16);
}

}  // namespace table
