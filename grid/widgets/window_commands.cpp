#include "grid/widgets/window_commands.h"

#include <QApplication>

#include "grid/rules/header_click.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"

namespace table {

void WindowCommandHost::RunFileCheck() {
  // A check that reloads replaces the table; the edit's own end is the host's ReleaseTable.
  Run({.endsEdit = false}, [this] {
    hooks_.checkFile();
    CommandResult checked;
    checked.changed = kChangedTable;  // when it reloaded
    return checked;
  });
}

void WindowCommandHost::EndRunningEdit() {
  if (hooks_.endRunningEdit) hooks_.endRunningEdit();
}

void WindowCommandHost::RunHeaderClick(SortState& sort, int column, bool shift, Variant variant,
                                       uint32_t refresh) {
  Run({.refresh = refresh}, [this, &sort, column, shift, variant] {
    return HeaderClickCommand(table_, sort, column + 1, shift, variant, grid_);
  });
}

bool WindowCommandHost::RunLongWork(const WatchedWork& work, const char* doing) {
  std::optional<QString> before;
  const auto show = [&](int percent) {
    if (percent < 0) {
      if (before) status_.setText(*before);
      return;
    }
    if (!before) before = status_.text();
    status_.setText(QString::fromUtf8(doing) + QString::fromUtf8(window_texts::kWorking) +
                    QString::number(percent) + QString::fromUtf8(window_texts::kEscStops));
  };
  const bool ended = RunCommandWork(
      work, show, [this] { ui_.Beep(); }, heldKeys_);
  // A menu that chose the command and closed while it worked can be left the active window:
  // the window takes its keys again.
  const QWidget* active = QApplication::activeWindow();
  // (Another program the user went to keeps the activation.)
  if (active != nullptr && !active->isVisible()) window_.activateWindow();
  return ended;
}

void WindowCommandHost::ApplyResult(const CommandResult& result) {
  for (const ShapeChange& change : result.shapeChanges)
    grid_.ApplyShapeChange(change, insertedColumnWidth_);
  hooks_.refresh(result.refresh);
  if (result.beep) ui_.Beep();
  if (result.status) {
    status_.setText(QString::fromStdString(*result.status));
    if (hooks_.statusShown) hooks_.statusShown();
  }
  ShowSortOutOfMemory(ui_, result.sort);
  ShowInvalidDates(ui_, result.sort, table_.CodePage);
  if (result.box) {
    const CommandBox& box = *result.box;
    const QString text = QString::fromStdString(box.text);
    const QString caption = QString::fromStdString(box.caption);
    if (box.centred) {
      CenteredMessageBox(ui_, &window_, text, box.style, caption);
    } else {
      ui_.ShowMessage(nullptr, {text, caption, box.style, std::nullopt});
    }
  }
  PostHeldKeys(heldKeys_, &window_);
}

}  // namespace table
