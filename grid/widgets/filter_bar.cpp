/*
 * Turns what is typed and switched in the bar into RowFilter requests, sending one only when its
 * rows would differ from those last asked for or when ENTER insists. Typing restarts a timer whose
 * end leads to Ask; an emptied box, the column and the switches lead there directly, and Ask alone
 * emits FilterAsked. The event filter on the box handles ENTER and ESC. asked_ holds the last
 * request, and Clear resets it before the box so that the program hears nothing.
 */
#include "grid/widgets/filter_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "core/code_page.h"
#include "core/table.h"
#include "grid/rules/window_texts.h"

namespace table {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Two filters show the same rows; every empty text shows every row.
bool SameRows(const RowFilter& a, const RowFilter& b) {
  // Without a text the column and the switches do not count: an empty text in column 2 equals an
  // empty text in all columns, but never equals "ab".
  if (a.text.empty() || b.text.empty()) return a.text.empty() && b.text.empty();
  return a.text == b.text && a.column == b.column &&
         a.options.caseSensitive == b.options.caseSensitive && a.options.regex == b.options.regex &&
         a.options.wholeWords == b.options.wholeWords;
}

}  // namespace

FilterBar::FilterBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("filterBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(6);

  box_ = new QLineEdit(this);
  box_->setObjectName(QStringLiteral("filterBox"));
  box_->setPlaceholderText(Text(window_texts::kFilterPlaceholder));
  box_->setToolTip(Text(window_texts::kFilterRowsTip));
  box_->setAccessibleName(Text(window_texts::kFilterPlaceholder));
  box_->setClearButtonEnabled(true);
  box_->setMaxLength(259);
  box_->installEventFilter(this);
  layout->addWidget(box_, 3);

  column_ = new QComboBox(this);
  column_->setObjectName(QStringLiteral("filterColumn"));
  column_->addItem(Text(window_texts::kFilterAnyColumn), 0);
  column_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  column_->setMinimumContentsLength(12);
  layout->addWidget(column_, 1);

  const auto check = [this, layout](QCheckBox*& box, const char* text, const char* name) {
    box = new QCheckBox(Text(text), this);
    box->setObjectName(QString::fromUtf8(name));
    layout->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &FilterBar::AskIfFiltering);
  };
  check(caseBox_, window_texts::kCaseSensitiveBox, "filterCase");
  check(wordsBox_, window_texts::kWholeWordsBox, "filterWholeWords");
  check(regexBox_, window_texts::kRegexBox, "filterRegex");

  pause_ = new QTimer(this);
  pause_->setSingleShot(true);
  pause_->setInterval(400);
  connect(pause_, &QTimer::timeout, this, [this] { Ask(false); });
  // Typing waits for its pause; the clear button asks at once. (The clear button changes the
  // text without an edit signal.)
  connect(box_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.isEmpty()) {
      Ask(false);
    } else {
      pause_->start();
    }
  });
  // `activated` comes from the user's choice only, so ShowColumns can refill the list without
  // asking for a filter.
  connect(column_, &QComboBox::activated, this, [this](int) { AskIfFiltering(); });
}

void FilterBar::ShowColumns(const Table& t) {
  // titlesPage_ is empty until the first call, so that call fills the list even for a table
  // without titles.
  if (titlesPage_ == t.CodePage && titles_ == t.HeaderTitles) return;
  titles_ = t.HeaderTitles;
  titlesPage_ = t.CodePage;
  const int chosen = column_->currentData().toInt();
  column_->clear();
  column_->addItem(Text(window_texts::kFilterAnyColumn), 0);
  for (int32_t col = 1; col <= t.ColCount; ++col) {
    const auto title = static_cast<size_t>(col);
    QString shown = title < t.HeaderTitles.size()
                        ? QString::fromStdString(ToUtf8(t.HeaderTitles[title], t.CodePage))
                        : QString();
    if (shown.isEmpty()) shown = QString::number(col);
    column_->addItem(shown, col);
  }
  // Items stand in column order behind "All columns", so an item's index is its column number. A
  // choice of column 3 falls back to 0 when the new table has 2 columns.
  column_->setCurrentIndex(chosen <= t.ColCount ? chosen : 0);
}

RowFilter FilterBar::Filter() const {
  return {.text = box_->text().toStdString(),
          .column = column_->currentData().toInt(),
          .options = {.caseSensitive = caseBox_->isChecked(),
                      .regex = regexBox_->isChecked(),
                      .wholeWords = wordsBox_->isChecked()}};
}

void FilterBar::Clear() {
  // The order matters: clearing the box runs Ask through textChanged, which then finds two empty
  // texts and emits nothing.
  asked_.text.clear();
  box_->clear();
  pause_->stop();
}

void FilterBar::FocusBox() {
  box_->setFocus(Qt::ShortcutFocusReason);
  box_->selectAll();
}

bool FilterBar::Open(const Table& t) {
  ShowColumns(t);
  const bool wasHidden = isHidden();
  if (wasHidden) show();
  FocusBox();
  return wasHidden;
}

void FilterBar::SetPause(std::chrono::milliseconds pause) {
  pause_->setInterval(static_cast<int>(pause.count()));
}

void FilterBar::Ask(bool again) {
  // ENTER during the typing pause asks now, and the pending timeout must not follow it.
  pause_->stop();
  const RowFilter filter = Filter();
  if (SameRows(filter, asked_) && !again) return;
  // Set before the signal, so that a slot calling Clear() during it leaves asked_ empty.
  asked_ = filter;
  emit FilterAsked(filter);
}

void FilterBar::AskIfFiltering() {
  if (!box_->text().isEmpty()) Ask(false);
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != box_) return QWidget::eventFilter(watched, event);
  const bool override = event->type() == QEvent::ShortcutOverride;
  if (!override && event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // The ENTER of the number pad carries the keypad modifier and counts as ENTER; with Shift, Ctrl
  // or Alt the key goes on as usual.
  if (key->modifiers() & ~Qt::KeypadModifier) return QWidget::eventFilter(watched, event);
  if (!IsEnter(key->key()) && key->key() != Qt::Key_Escape)
    return QWidget::eventFilter(watched, event);
  // The box takes ENTER and ESC before the window's keys for them.
  if (override) {
    event->accept();
    return true;
  }
  if (IsEnter(key->key())) {
    Ask(true);
  } else if (box_->text().isEmpty() && asked_.text.empty()) {
    pause_->stop();
    emit LeaveAsked();
  } else {
    // Clearing already asks through textChanged, so the Ask after it normally finds nothing new. A
    // second ESC then takes the branch above and leaves the box.
    box_->clear();
    Ask(false);
  }
  return true;
}

}  // namespace table
