/*
 * Builds the find dialog, with a replace row for Zellom only, and runs its searches. Buttons and
 * ENTER pass their work to host_.RunAction, which leads to FindText; that picks a range of cells,
 * has RunSliced work through it piece by piece, and reports the outcome through the host or a
 * message box. The boxes write each change into texts_, and searches read from there and not from
 * the widgets. direction_ keeps the way of the last search, so that ENTER and a replace carry on
 * in it.
 */
#include "find_dialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/table.h"
#include "dialog_helpers.h"
#include "held_characters.h"
#include "held_text_input.h"
#include "sliced_work.h"
#include "window_texts.h"

namespace table {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Dialog units of the dialog's font in pixels: a quarter of the average letter width across,
// an eighth of the line height down.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string has 52 letters, so this is their average width plus half a pixel: 364 pixels give
    // (14 + 1) / 2 = 7.5.
    baseX_ = (metrics.horizontalAdvance(letters) / 26.0 + 1) / 2.0;
    baseY_ = metrics.height();
  }
  QRect Rect(int x, int y, int w, int h) const {
    // The size is the difference of two rounded edges, not a rounded size, so controls that touch
    // in dialog units also touch in pixels. With baseX_ at 7.5, one unit starting at 4 is 9 - 8 =
    // 1 pixel wide, although X(1) is 2.
    return {X(x), Y(y), X(x + w) - X(x), Y(y + h) - Y(y)};
  }
  int X(int units) const { return static_cast<int>(units * baseX_ / 4.0 + 0.5); }
  int Y(int units) const { return static_cast<int>(units * baseY_ / 8.0 + 0.5); }

 private:
  double baseX_ = 7;
  double baseY_ = 16;
};

}  // namespace

FindDialog::FindDialog(Variant variant, UiServices& ui, FindHost& host, FindTexts texts,
                       QWidget* mainWindow)
    : QDialog(mainWindow),
      variant_(variant),
      ui_(ui),
      host_(host),
      texts_(texts),
      mainWindow_(mainWindow) {
  Build();
}

void FindDialog::Build() {
  const bool zellom = variant_ == Variant::Zellom;
  setObjectName(QStringLiteral("findDialog"));
  setWindowTitle(Text(zellom ? window_texts::kFindReplaceCaption : window_texts::kFindCaption));
  setWindowIcon(QIcon(QStringLiteral(":/icons/xsearch.svg")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("Tahoma"), 10));
  const DialogUnits du(font());
  const QRect frame = du.Rect(100, 100, 340, zellom ? 100 : 70);
  // The dialog is placed relative to the main window's frame, or to the screen origin when there
  // is none.
  const QPoint origin = mainWindow_ != nullptr ? mainWindow_->frameGeometry().topLeft() : QPoint();
  setGeometry(QRect(origin + frame.topLeft(), frame.size()));

  const auto place = [&](QWidget* w, const char* name, QRect r) {
    w->setObjectName(QString::fromUtf8(name));
    w->setGeometry(r);
  };
  place(new QLabel(Text(window_texts::kFindThisLabel), this), "find5000", du.Rect(5, 10, 80, 20));
  findBox_ = new QLineEdit(this);
  // The object names depend on the variant: "find5006" is the next button in Zellom but the case
  // box otherwise, so a lookup by name must know the variant.
  place(findBox_, zellom ? "find5002" : "find5001", du.Rect(90, 10, 150, zellom ? 20 : 25));
  next_ = new QPushButton(Text(window_texts::kFindNextButton), this);
  place(next_, zellom ? "find5006" : "find5004", du.Rect(250, 10, 80, 25));
  prev_ = new QPushButton(Text(window_texts::kFindPrevButton), this);
  place(prev_, zellom ? "find5007" : "find5005", du.Rect(250, 40, 80, 25));
  caseBox_ = new QCheckBox(Text(window_texts::kCaseSensitiveBox), this);
  place(caseBox_, zellom ? "find5008" : "find5006", du.Rect(10, zellom ? 70 : 40, 100, 20));
  if (zellom) {
    place(new QLabel(Text(window_texts::kReplaceWithLabel), this), "find5000r",
          du.Rect(5, 40, 80, 20));
    replaceBox_ = new QLineEdit(this);
    place(replaceBox_, "find5003", du.Rect(90, 40, 150, 20));
    replace_ = new QPushButton(Text(window_texts::kReplaceButton), this);
    place(replace_, "find5004", du.Rect(250, 70, 80, 25));
  }

  // ENTER searches in the current direction whichever control has the focus, so no button
  // takes it as its own click.
  for (QPushButton* b : {next_, prev_, replace_}) {
    if (b != nullptr) b->setAutoDefault(false);
  }
  const auto box = [](QLineEdit* edit, std::string& text) {
    edit->setMaxLength(259);
    // The box is filled before the signal is connected, so filling it writes nothing back. A text
    // longer than 259 characters is shown cut, while the stored one stays whole until the box is
    // edited. The lambda refers to the string in texts_ itself, not to a copy.
    edit->setText(QString::fromStdString(text));
    connect(edit, &QLineEdit::textChanged, edit,
            [&text](const QString& now) { text = now.toStdString(); });
  };
  box(findBox_, texts_.findThis);
  if (replaceBox_ != nullptr) {
    box(replaceBox_, texts_.replaceWithThis);
    replaceBox_->setValidator(new HeldTextValidator(
        [this] { return host_.FindTable().CodePage; },
        [this](char32_t c) { RefuseReplacement(c, window_texts::kNotTyped); }, replaceBox_));
  }
  caseBox_->setChecked(texts_.caseSensitive != 0);
  connect(caseBox_, &QCheckBox::toggled, this,
          [this](bool on) { texts_.caseSensitive = on ? 1 : 0; });
  connect(next_, &QPushButton::clicked, this,
          [this] { host_.RunAction([this] { FindText(FindDirection::Forward); }); });
  connect(prev_, &QPushButton::clicked, this,
          [this] { host_.RunAction([this] { FindText(FindDirection::Backward); }); });
  if (replace_ != nullptr) {
    connect(replace_, &QPushButton::clicked, this,
            [this] { host_.RunAction([this] { ReplaceAndFind(); }); });
  }
  findBox_->setFocus();
}

void FindDialog::ShowFindDialog(Variant variant, UiServices& ui, FindHost& host, FindTexts texts,
                                QWidget* mainWindow) {
  // The main window is the dialog's parent and may delete it while the loop runs. The destroyed
  // signal then ends the loop, and the QPointer has become null, so the final delete does nothing.
  QPointer<FindDialog> dialog = new FindDialog(variant, ui, host, texts, mainWindow);
  QEventLoop loop;
  connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  dialog->show();
  dialog->activateWindow();
  dialog->findBox_->setFocus();
  loop.exec();
  delete dialog.data();
}

void FindDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Handled here and not passed on, so QDialog does not also treat ENTER as a click on a default
    // button.
    host_.RunAction([this] { FindText(direction_); });
    return;
  }
  QDialog::keyPressEvent(event);
}

void FindDialog::changeEvent(QEvent* event) {
  // Read again whenever the dialog becomes active, so the box shows the value as it stands by
  // then.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    caseBox_->setChecked(texts_.caseSensitive != 0);
  QDialog::changeEvent(event);
}

void FindDialog::FindText(FindDirection direction) {
  direction_ = direction;
  Table& t = host_.FindTable();
  const bool rows = variant_ == Variant::Plankwright;
  FindRange range =
      rows ? RowFindRange(t, host_.SelectedRow(), direction) : CellFindRange(t, direction);
  const FindNeedle needle(texts_.findThis, t.CodePage, texts_.caseSensitive != 0);
  // Taken before the search because the range shrinks as it goes. With 400 at the start and 100
  // left, the slice reports 1 - 0.25 = 0.75 done.
  const int64_t total = range.Size();
  std::optional<int64_t> found;
  host_.SearchRunning(true);
  const WorkOutcome outcome = RunSliced(
      [&] {
        QElapsedTimer clock;
        clock.start();
        // At least one call is made per slice, so the search advances however short the slice is.
        // The clock is looked at only between calls, so a large cellsPerCall can overrun it.
        do {
          found = ContinueFind(t, needle, range, slicing_.cellsPerCall);
        } while (!found && !range.Empty() && clock.elapsed() < slicing_.slice.count());
        const double left = total > 0 ? static_cast<double>(range.Size()) / total : 0;
        return WorkSlice{found.has_value() || range.Empty(), 1 - left};
      },
      [&](int percent) {
        // A negative percentage clears the status text.
        host_.ShowSearchStatus(percent < 0 ? QString() : SearchProgressText(percent));
      },
      slicing_.showProgressAfter);
  host_.SearchRunning(false);
  // A stopped search has not seen the whole range, so it must not reach the "not found" box below.
  if (outcome == WorkOutcome::Stopped) {
    host_.ShowSearchStatus(Text(window_texts::kSearchStopped));
    return;
  }
  if (found) {
    // A hit is one number counted row by row: with 5 columns, 13 means row 2, column 3. A row
    // search reports column 0 instead.
    const auto row = static_cast<int32_t>(*found / t.ColCount);
    const auto col = rows ? 0 : static_cast<int32_t>(*found % t.ColCount);
    host_.ShowFound(row, col);
    return;
  }
  CenteredMessageBox(ui_, mainWindow_, Text(NotFoundMessage(direction)),
                     kIconExclamation | kTaskModal, Text(window_texts::kFindTextCaption));
}

void FindDialog::RefuseReplacement(char32_t c, const char* lead) {
  ui_.Beep();
  host_.ShowSearchStatus(
      QString::fromStdString(CharacterNotHeldText(c, host_.FindTable().CodePage, lead)));
}

void FindDialog::ReplaceAndFind() {
  if (variant_ != Variant::Zellom) return;
  // A replacement kept from an earlier table may hold what this one cannot store.
  if (const auto c = FirstCharacterNotHeld(texts_.replaceWithThis, host_.FindTable().CodePage)) {
    RefuseReplacement(*c, window_texts::kNotReplaced);
    return;
  }
  switch (ReplaceInCurrentCell(host_.FindTable(), texts_.findThis, texts_.replaceWithThis)) {
    case ReplaceOutcome::Replaced:
      // The host hears of the change before the search below moves on to another cell.
      host_.CellReplaced();
      break;
    case ReplaceOutcome::OutOfMemory:
      ui_.Beep();
      host_.ShowSearchStatus(Text(window_texts::kReplaceNotStored));
      break;
    case ReplaceOutcome::Unchanged:
      break;
  }
  // Every outcome of the switch ends here, so a press that replaced nothing still goes to the next
  // hit; only a refused character stays on the cell.
  FindText(direction_);
}

}  // namespace table
