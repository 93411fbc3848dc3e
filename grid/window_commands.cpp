#include "window_commands.h"

#include "dialog_helpers.h"

namespace table {

void WindowCommandHost::RunFileCheck() {
  // A check that reloads replaces the table; the edit's own end is the host's ReleaseTable.
  Run({.endsEdit = false}, [this] {
    check_();
    CommandResult checked;
    checked.changed = kChangedTable;  // when it reloaded
    return checked;
  });
}

void WindowCommandHost::ApplyResult(const CommandResult& result) {
  FollowResult(result);
  if (result.beep) ui_.Beep();
  if (result.status) {
    status_.setText(QString::fromStdString(*result.status));
    StatusShown();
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
}

}  // namespace table
