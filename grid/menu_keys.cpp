/*
 * Works toolbar menu buttons from the keyboard through two event filters. One, installed on the
 * buttons, opens a button's menu, moves the focus between the buttons with the arrow keys and
 * hands it to the home widget on Esc. The other, installed on the application, calls a function
 * when Alt is pressed and released alone in one window. Each filter is a child of the widget it is
 * given and is deleted with it.
 */
#include "menu_keys.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>

namespace table {
namespace {

// The event filter of the menu buttons.
class MenuButtonKeys : public QObject {
 public:
  MenuButtonKeys(const std::vector<QToolButton*>& buttons, QWidget* home)
      : QObject(home), home_(home) {
    for (QToolButton* b : buttons) buttons_.emplace_back(b);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto at = std::find(buttons_.begin(), buttons_.end(), watched);
    if (at == buttons_.end()) return false;
    // Esc is the window's Cancel too; on a menu button it leaves the toolbar first.
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepting the override makes Qt send Esc on as a KeyPress, which reaches the switch below,
      // instead of firing a shortcut.
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) event->accept();
      return false;
    }
    if (OpensMenu(*key)) {
      (*at)->showMenu();
      return true;
    }
    if (key->modifiers() != Qt::NoModifier) return false;
    const auto n = static_cast<ptrdiff_t>(buttons_.size());
    const ptrdiff_t i = at - buttons_.begin();
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right: {
        // In a right-to-left layout the arrows swap, so Right steps back in the list.
        const bool forward =
            (key->key() == Qt::Key_Right) != ((*at)->layoutDirection() == Qt::RightToLeft);
        // Adding n - 1 steps back without a negative remainder: from button 0 of 3 it gives (0 +
        // 2) % 3 = 2. The entry of a deleted button is null, and the key is then consumed without
        // moving the focus.
        if (QToolButton* next = buttons_[static_cast<size_t>((i + (forward ? 1 : n - 1)) % n)])
          next->setFocus(Qt::TabFocusReason);
        return true;
      }
      case Qt::Key_Escape:
        if (home_ != nullptr) home_->setFocus(Qt::OtherFocusReason);
        return true;
      default:
        return false;
    }
  }

 private:
  std::vector<QPointer<QToolButton>> buttons_;
  QPointer<QWidget> home_;
};

// The application's event filter that sees Alt pressed and released alone in one window.
class LoneAltWatch : public QObject {
 public:
  LoneAltWatch(QWidget* window, std::function<void()> reach)
      : QObject(window), window_(window), reach_(std::move(reach)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key pressed with Alt held (a mnemonic, Alt+Tab) is no lone Alt.
        armed_ = key->key() == Qt::Key_Alt &&
                 (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier && InWindow(watched);
        break;
      }
      case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && armed_ && InWindow(watched)) {
          // Disarmed before the call, because Qt passes an ignored release on to the parent
          // widgets and this filter sees each delivery; reach_ would otherwise run again.
          armed_ = false;
          reach_();
        }
        break;
      case QEvent::MouseButtonPress:
      case QEvent::WindowDeactivate:
      case QEvent::FocusOut:
      case QEvent::Wheel:
        armed_ = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // A dialog over the window is its own window(), so Alt pressed there does not count, nor does an
  // event sent to an object that is no widget.
  bool InWindow(QObject* watched) const {
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && window_ != nullptr && widget->window() == window_;
  }

  QPointer<QWidget> window_;
  std::function<void()> reach_;
  bool armed_ = false;
};

}  // namespace

bool OpensMenu(const QKeyEvent& event) {
  // Down on the number pad counts as Down. Alt is accepted with Down alone, so Alt+F4 is left to
  // close the window.
  const Qt::KeyboardModifiers m = event.modifiers() & ~Qt::KeypadModifier;
  switch (event.key()) {
    case Qt::Key_Down:
      return m == Qt::NoModifier || m == Qt::AltModifier;
    case Qt::Key_F4:
    case Qt::Key_Menu:
      return m == Qt::NoModifier;
    default:
      return false;
  }
}

void OpenMenusFromKeyboard(const std::vector<QToolButton*>& buttons, QWidget* home) {
  auto* keys = new MenuButtonKeys(buttons, home);
  for (QToolButton* b : buttons) {
    b->setFocusPolicy(Qt::TabFocus);
    b->installEventFilter(keys);
  }
}

void FollowLoneAlt(QWidget* window, std::function<void()> reach) {
  new LoneAltWatch(window, std::move(reach));
}

}  // namespace table
