/*
 * Puts the dialogs and choices of the main windows on top of UiServices: each helper turns plain
 * values into a request, and the answer back into a value the caller can store. The two-way
 * choosers and the reopen chooser get back a list index, so the order of the items and the mapping
 * after the call must change together. The grid font travels as a family, a size and a mask of
 * style bits, which MakeGridFont reads and ChooseGridFontSetting writes. No state is kept between
 * calls.
 */
#include "grid/widgets/dialog_helpers.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>
#include <cmath>

#include "core/delimiter.h"
#include "core/file_delimiters.h"
#include "core/messages.h"
#include "grid/rules/window_texts.h"

namespace table {

QPoint CenteredBoxPosition(const QRect& mainWindow) {
  // The floating-point 370.0 keeps the half pixel for lround, which rounds halves away from zero:
  // a width of 580 gives 105, 371 gives 1 and 369 gives -1. A window smaller than the box thus
  // gets a negative offset, and the box sticks out evenly on both sides.
  const auto half = [](int size) { return static_cast<int>(std::lround((size - 370.0) / 2.0)); };
  const auto halfHeight = [](int size) {
    return static_cast<int>(std::lround((size - 170.0) / 2.0));
  };
  // A frame at (300, 100) of 580 x 800 puts the box at (300 + 105, 100 + 315) = (405, 415).
  return {mainWindow.left() + half(mainWindow.width()),
          mainWindow.top() + halfHeight(mainWindow.height())};
}

MessageAnswer CenteredMessageBox(UiServices& ui, QWidget* mainWindow, const QString& text,
                                 unsigned style, const QString& caption) {
  MessageBoxRequest request{text, caption, style, std::nullopt};
  // With no main window the position stays empty and the placing is left to ShowMessage.
  if (mainWindow != nullptr) request.position = CenteredBoxPosition(mainWindow->frameGeometry());
  return ui.ShowMessage(mainWindow, request);
}

std::optional<QString> CompactInputBox(UiServices& ui, QWidget* mainWindow, const QString& caption,
                                       const QString& initial) {
  // Without a main window the origin is (0, 0), so the box lands at (100, 100) of the screen.
  const QPoint at = mainWindow != nullptr ? mainWindow->frameGeometry().topLeft() : QPoint();
  return ui.InputBox(mainWindow, caption, initial, QRect(at + QPoint(100, 100), QSize(200, 100)));
}

std::optional<AnsiCodePage> ChooseSaveCodePage(UiServices& ui, QWidget* mainWindow,
                                               AnsiCodePage own) {
  const QStringList items = {
      QString::fromUtf8(CodePageName(own)) + QString::fromUtf8(window_texts::kOwnCodePage),
      QString::fromUtf8(CodePageName(AnsiCodePage::Utf8)) +
          QString::fromUtf8(window_texts::kUtf8CodePage)};
  const std::optional<int> chosen =
      ui.ChooseItem(mainWindow, QString::fromUtf8(document_texts::kSaveFileAsCaption),
                    QString::fromUtf8(window_texts::kSaveCodePageLabel), items);
  if (!chosen) return std::nullopt;
  // Index 1 is the UTF-8 row of the list above; every other index means the table's own code page.
  return *chosen == 1 ? AnsiCodePage::Utf8 : own;
}

std::optional<char> ChooseSaveDelimiter(UiServices& ui, QWidget* mainWindow, char own,
                                        char ending) {
  const QStringList items = {
      QString::fromStdString(DelimiterName(own)) + QString::fromUtf8(window_texts::kOwnDelimiter),
      QString::fromStdString(DelimiterName(ending)) +
          QString::fromUtf8(window_texts::kEndingsDelimiter)};
  const std::optional<int> chosen =
      ui.ChooseItem(mainWindow, QString::fromUtf8(document_texts::kSaveFileAsCaption),
                    QString::fromUtf8(window_texts::kSaveDelimiterLabel), items);
  if (!chosen) return std::nullopt;
  // Same mapping as in ChooseSaveCodePage: row 1 is the ending's delimiter, anything else keeps
  // the table's own.
  return *chosen == 1 ? ending : own;
}

QStringList DelimiterChoiceItems() {
  QStringList items;
  for (const char* name : window_texts::kDelimiterChoices) items.push_back(QString::fromUtf8(name));
  return items;
}

std::optional<char> ChooseReopenDelimiter(UiServices& ui, QWidget* mainWindow) {
  const std::optional<int> chosen =
      ui.ChooseItem(mainWindow, QString::fromUtf8(window_texts::kReopenCaption),
                    QString::fromUtf8(window_texts::kDelimiterChoiceLabel), DelimiterChoiceItems());
  // The texts and the delimiters are two separate arrays, so the index is checked against the one
  // it is about to read. The test for no answer has to come first, as the others dereference it.
  if (!chosen || *chosen < 0 || static_cast<size_t>(*chosen) >= kChoosableDelimiters.size())
    return std::nullopt;
  return kChoosableDelimiters[static_cast<size_t>(*chosen)];
}

QFont MakeGridFont(const FontChoice& choice) {
  QFont font;
  // An unknown family is not set at all, because Qt would otherwise pick a substitute of its own
  // matching.
  if (!choice.name.isEmpty() && QFontDatabase::hasFamily(choice.name)) font.setFamily(choice.name);
  font.setPointSize(GridFontPointSize(choice.pointSize));
  // The bits combine freely: attributes of 5 give a bold, underlined font.
  font.setBold(choice.attributes & 1);
  font.setItalic(choice.attributes & 2);
  font.setUnderline(choice.attributes & 4);
  font.setStrikeOut(choice.attributes & 8);
  return font;
}

// Sizes 1 to 400 pass unchanged, while 0, -3 and 401 all become 8.
int GridFontPointSize(int stored) { return stored > 0 && stored <= 400 ? stored : 8; }

std::optional<FontChoice> ChooseGridFont(UiServices& ui, QWidget* host, const FontChoice& current) {
  return ui.FontDialog(host, current, QPoint(100, 100));
}

bool ChooseGridFontSetting(UiServices& ui, QWidget* host, const QFont& shown, ProgramSettings& s) {
  // QFontInfo describes the font really drawn, where QFont would only repeat the one asked for.
  const QFontInfo info(shown);
  const FontChoice current{info.family(), info.pointSize(),
                           (info.bold() ? 1 : 0) | (info.italic() ? 2 : 0) |
                               (info.underline() ? 4 : 0) | (info.strikeOut() ? 8 : 0)};
  const std::optional<FontChoice> font = ChooseGridFont(ui, host, current);
  if (!font) return false;
  // Leaving the shown family as it is keeps FontName, so a stored family that is not installed
  // here survives a mere change of size. The cut counts UTF-16 units before the conversion to
  // UTF-8, so the stored name can be longer than 259 bytes.
  if (font->name != info.family()) s.FontName = font->name.left(259).toStdString();
  s.FontSize = font->pointSize;
  s.FontAttr = font->attributes;
  return true;
}

void ShowInvalidDates(UiServices& ui, const SortReport& report, AnsiCodePage page) {
  if (report.invalidDates == 0) return;
  ui.ShowMessage(nullptr, {QString::fromStdString(ToUtf8(InvalidDateMessage(report), page)),
                           QString(), kOk | kTaskModal, std::nullopt});
}

void ShowSortOutOfMemory(UiServices& ui, const SortReport& report) {
  if (!report.outOfMemory) return;
  ui.ShowMessage(nullptr, {QString::fromUtf8(window_texts::kSortOutOfMemory), QString(),
                           kOk | kIconExclamation | kTaskModal, std::nullopt});
}

QWidget* CreateStatusBar(QWidget* window, QLabel* (&parts)[3]) {
  auto* bar = new QWidget(window);
  bar->setObjectName(QStringLiteral("status501"));
  // Qt's parent links own everything here: the window deletes the bar and the bar its labels. The
  // labels get no geometry yet; the window has to place them.
  for (QLabel*& part : parts) {
    part = new QLabel(bar);
    part->setFrameShape(QFrame::StyledPanel);
    // A QLabel guesses the format by default, and a status text that looks like HTML would be
    // rendered as such.
    part->setTextFormat(Qt::PlainText);
  }
  return bar;
}

int32_t ChooseColorValue(UiServices& ui, QWidget* host, int32_t current,
                         std::array<int32_t, 16>& customColors) {
  const auto chosen =
      ui.ColorDialog(host, ColorFromSetting(current), customColors, QPoint(200, 200));
  // Cancel returns the stored number itself, not one converted to a colour and back.
  return chosen ? SettingFromColor(*chosen) : current;
}

}  // namespace table
