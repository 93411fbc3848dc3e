// The window's side of the cell content commands: the clock, the clipboard, the status line and
// a busy cursor over big blocks. The work itself is in cell_content.cpp.

#include <optional>

#include "busy_cursor.h"
#include "cell_content.h"
#include "commands.h"
#include "main_window.h"
#include "window_texts.h"

namespace zellom {
namespace {

// Blocks from this size on take long enough for the user to wonder whether anything happens.
constexpr uint64_t kBusyCursorCells = uint64_t{1} << 20;

}  // namespace

void MainWindow::RunCellContentCommand(int command) {
  // An edit still open would put its old text back over the command's on ESC. The sum
  // changes nothing.
  if (command != kCmdSumCells) {
    EndEditForCommand();
    // The current cell's text may now be shared by a fill: the next keystroke must not take
    // its bytes back.
    liveHandle_ = 0;
  }
  table::Table& t = state_.table;
  const Selection& s = state_.selection;
  std::optional<BusyCursor> busy;
  if (SelectedCellCount(t, s) >= kBusyCursorCells) busy.emplace();
  bool stored = true;
  switch (command) {
    case kCmdInsertDate:
      stored = FormatCells(t, s, FormatKind::Date, ui_.Now());
      break;
    case kCmdInsertTime:
      stored = FormatCells(t, s, FormatKind::Time, ui_.Now());
      break;
    case kCmdFormatNumber:
      stored = FormatCells(t, s, FormatKind::Number, ui_.Now());
      break;
    case kCmdFormatCurrency:
      stored = FormatCells(t, s, FormatKind::Currency, ui_.Now());
      break;
    case kCmdFillColumnRight:
      stored = FillColumnRight(t, s);
      break;
    case kCmdFillRowDown:
      stored = FillRowDown(t, s);
      break;
    case kCmdFillCornerAll:
      stored = FillCornerAll(t, s);
      break;
    case kCmdSumCells: {
      // The sum is digits, blanks, "-", "." and "E" only: the same in every code page.
      const QString sum = QString::fromLatin1(SumSelectedCells(t, s));
      ui_.SetClipboardText(sum);
      statusParts_[2]->setText(QString::fromUtf8(window_texts::kSumPrefix) + sum);
      LayoutStatusParts();
      return;
    }
    default:
      return;
  }
  if (!stored) {
    ui_.Beep();
    statusParts_[2]->setText(QString::fromUtf8(window_texts::kCellsNotStored));
    LayoutStatusParts();
  }
}

}  // namespace zellom
