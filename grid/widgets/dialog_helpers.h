#pragma once

// The standard boxes and dialogs, placed and shaped the same way in both programs.

#include <QFont>
#include <QLabel>
#include <QRect>
#include <array>
#include <optional>

#include "core/code_page.h"
#include "core/settings.h"
#include "grid/rules/sort.h"
#include "platform/ui_services.h"

namespace table {

// Where a message box goes over a main window whose frame is `mainWindow`: centred as if the
// box were 370 x 170 pixels, whatever its real size.
QPoint CenteredBoxPosition(const QRect& mainWindow);

// A message box centred over `mainWindow` (see CenteredBoxPosition).
MessageAnswer CenteredMessageBox(UiServices& ui, QWidget* mainWindow, const QString& text,
                                 unsigned style, const QString& caption);

// A one-line input box of 200 x 100 pixels at the main window's position plus (100, 100);
// the caption carries the question. Nothing after Cancel.
std::optional<QString> CompactInputBox(UiServices& ui, QWidget* mainWindow, const QString& caption,
                                       const QString& initial);

// Save As's choice of the code page to write a table in whose own code page is `own`: `own`
// (the default) or UTF-8. Nothing when cancelled.
std::optional<AnsiCodePage> ChooseSaveCodePage(UiServices& ui, QWidget* mainWindow,
                                               AnsiCodePage own);

// The grid font from the settings: style bits 1 bold, 2 italic, 4 underline, 8 strike-out;
// size 0 means 8 points. A family the system lacks falls back to the default family.
// Save As's choice of the delimiter to write a table with: `own` (the default) or `ending`, the
// one the new name's ending asks for. Nothing when cancelled.
std::optional<char> ChooseSaveDelimiter(UiServices& ui, QWidget* mainWindow, char own, char ending);

// The choosable delimiters (kChoosableDelimiters) as the user reads them, in their order.
QStringList DelimiterChoiceItems();
// "Reopen with delimiter…"'s choice: one of kChoosableDelimiters, or nothing when cancelled.
std::optional<char> ChooseReopenDelimiter(UiServices& ui, QWidget* mainWindow);

QFont MakeGridFont(const FontChoice& choice);
// The point size the grid font takes for a stored size: 8 for 0 and for sizes no font has.
int GridFontPointSize(int stored);

// The font dialog at (100, 100); nothing when cancelled.
std::optional<FontChoice> ChooseGridFont(UiServices& ui, QWidget* host, const FontChoice& current);

// The font dialog on the font the grid shows (`shown`: another family than FontName when
// that one is not installed). On OK stores the choice in FontName (only when another family
// was chosen), FontSize and FontAttr and returns true; false when cancelled.
bool ChooseGridFontSetting(UiServices& ui, QWidget* host, const QFont& shown, ProgramSettings& s);

// The box that tells of a sort's invalid dates (a plain, uncentred one); nothing when there
// were none.
void ShowInvalidDates(UiServices& ui, const SortReport& report, AnsiCodePage page);

// The box that tells that a sort ran out of memory and shows the rows unsorted (a plain,
// uncentred one); nothing for a sort that fitted.
void ShowSortOutOfMemory(UiServices& ui, const SortReport& report);

// The status bar 501 of a main window with its three framed, plain-text parts.
QWidget* CreateStatusBar(QWidget* window, QLabel* (&parts)[3]);

// The colour dialog at (200, 200) with the 16 custom colours; the current colour when cancelled.
int32_t ChooseColorValue(UiServices& ui, QWidget* host, int32_t current,
                         std::array<int32_t, 16>& customColors);

}  // namespace table
