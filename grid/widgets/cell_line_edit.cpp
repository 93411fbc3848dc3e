#include "grid/widgets/cell_line_edit.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <limits>

namespace table {
namespace {

// The editor as a whole is the editable text it shows, by its name and with its text; the
// cursor, the selection and the edits are the shown editor's own, which takes the focus.
class CellLineEditAccessible : public QAccessibleWidget {
 public:
  explicit CellLineEditAccessible(CellLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Value) return QAccessibleWidget::text(t);
    return static_cast<CellLineEdit*>(widget())->text();
  }
};

bool IsInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return true;
    default:
      return false;
  }
}

// One of the two editors, which tells its owner of the input it leaves: Qt passes that on to the
// owner next, on its way to the window.
template <typename Editor>
class Part : public Editor {
 public:
  Part(QWidget* owner, const QEvent** passedOn) : Editor(owner), passedOn_(passedOn) {}

 protected:
  bool event(QEvent* event) override {
    const bool handled = Editor::event(event);
    if (IsInput(event) && !event->isAccepted()) *passedOn_ = event;
    return handled;
  }

 private:
  const QEvent** passedOn_;
};

QAccessibleInterface* CellLineEditFactory(const QString&, QObject* object) {
  if (auto* edit = qobject_cast<CellLineEdit*>(object)) return new CellLineEditAccessible(edit);
  return nullptr;
}

}  // namespace

CellLineEdit::CellLineEdit(QWidget* parent)
    : QWidget(parent),
      line_(new Part<QLineEdit>(this, &passedOn_)),
      long_(new Part<LongLineEdit>(this, &passedOn_)) {
  static const bool accessible = [] {
    QAccessible::installFactory(CellLineEditFactory);
    return true;
  }();
  (void)accessible;
  // A cell may hold far more than a line edit's usual 32,767 characters; a cut text would be
  // stored back cut at the first keystroke.
  line_->setMaxLength(std::numeric_limits<int>::max());
  long_->hide();
  // A click on the editor itself focuses the one that shows; the tab chain passes over an
  // editor with a proxy.
  setFocusPolicy(line_->focusPolicy());
  setFocusProxy(line_);
  for (QWidget* part : {static_cast<QWidget*>(line_), static_cast<QWidget*>(long_)}) {
    // The editor's own menu is its owner's, asked for on the editor itself.
    part->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(part, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit customContextMenuRequested(at); });
  }
  connect(line_, &QLineEdit::textEdited, this, [this] { emit textEdited(); });
  connect(long_, &LongLineEdit::textEdited, this, [this] { emit textEdited(); });
}

QWidget* CellLineEdit::Shown() const {
  return showsLong_ ? static_cast<QWidget*>(long_) : static_cast<QWidget*>(line_);
}

void CellLineEdit::ShowLong(bool showLong) {
  if (showLong == showsLong_) return;
  QWidget* before = Shown();
  showsLong_ = showLong;
  // The other one lets go of its text, and of the layout a line edit keeps of it.
  if (showLong) {
    line_->setText(QString());
  } else {
    long_->setText(QString());
  }
  Shown()->setGeometry(rect());
  Shown()->setVisible(true);
  before->setVisible(false);
  setFocusProxy(Shown());
}

QString CellLineEdit::text() const {
  return OnShown([](auto* e) -> QString { return e->text(); });
}

void CellLineEdit::setText(const QString& text) {
  if (!Shown()->hasFocus()) ShowLong(text.size() > kLongText);
  OnShown([&](auto* e) { e->setText(text); });
}

void CellLineEdit::selectAll() {
  OnShown([](auto* e) { e->selectAll(); });
}

void CellLineEdit::home(bool mark) {
  OnShown([&](auto* e) { e->home(mark); });
}

void CellLineEdit::end(bool mark) {
  OnShown([&](auto* e) { e->end(mark); });
}

int CellLineEdit::cursorPosition() const {
  return OnShown([](auto* e) { return e->cursorPosition(); });
}

void CellLineEdit::setCursorPosition(int position) {
  OnShown([&](auto* e) { e->setCursorPosition(position); });
}

void CellLineEdit::setSelection(int start, int length) {
  OnShown([&](auto* e) { e->setSelection(start, length); });
}

bool CellLineEdit::hasSelectedText() const {
  return OnShown([](auto* e) { return e->hasSelectedText(); });
}

QString CellLineEdit::selectedText() const {
  return OnShown([](auto* e) { return e->selectedText(); });
}

void CellLineEdit::cut() {
  OnShown([](auto* e) { e->cut(); });
}

void CellLineEdit::copy() const {
  OnShown([](auto* e) { e->copy(); });
}

void CellLineEdit::paste() {
  OnShown([](auto* e) { e->paste(); });
}

void CellLineEdit::del() {
  OnShown([](auto* e) { e->del(); });
}

void CellLineEdit::SetHeldCharacters(const HeldCharacters& held) {
  line_->setValidator(
      held.page ? new HeldTextValidator(held.page, held.refused, line_, held.lineBreakSymbols)
                : nullptr);
  long_->SetHeldCharacters(held);
}

void CellLineEdit::ShowColors(std::optional<std::pair<QColor, QColor>> textOnBackground) {
  if (!textOnBackground) {
    line_->setStyleSheet(QString());
    long_->setPalette(QPalette());
    return;
  }
  const auto& [text, background] = *textOnBackground;
  line_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; }")
                           .arg(text.name(), background.name()));
  QPalette colors = long_->palette();
  colors.setColor(QPalette::Text, text);
  colors.setColor(QPalette::Base, background);
  long_->setPalette(colors);
}

void CellLineEdit::SetAccessibleName(const QString& name) {
  setAccessibleName(name);
  line_->setAccessibleName(name);
  long_->setAccessibleName(name);
}

void CellLineEdit::SetFocusPolicy(Qt::FocusPolicy policy) {
  setFocusPolicy(policy);
  line_->setFocusPolicy(policy);
  long_->setFocusPolicy(policy);
}

void CellLineEdit::WatchParts(QObject* filter) {
  line_->installEventFilter(filter);
  long_->installEventFilter(filter);
}

bool CellLineEdit::Owns(const QObject* object) const {
  return object != nullptr && (object == this || object == line_ || object == long_);
}

// The shown editor covers this one, at the same coordinates: input sent to this one is given to
// it, and whatever it leaves goes on to the window once, from there.
bool CellLineEdit::event(QEvent* event) {
  if (!IsInput(event)) return QWidget::event(event);
  if (event == passedOn_) {
    passedOn_ = nullptr;
    return QWidget::event(event);
  }
  QApplication::sendEvent(Shown(), event);
  event->accept();
  return true;
}

void CellLineEdit::resizeEvent(QResizeEvent* event) {
  Shown()->setGeometry(rect());
  QWidget::resizeEvent(event);
}

}  // namespace table
