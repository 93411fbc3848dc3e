#include "grid/widgets/menu_keys.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace table {
namespace {

// The event filter of the menu buttons and their menus.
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
    if (auto* menu = qobject_cast<QMenu*>(watched)) return MenuKey(*menu, *key);
    const auto at = std::find(buttons_.begin(), buttons_.end(), watched);
    if (at == buttons_.end()) return false;
    // Esc is the window's Cancel too; on a menu button it leaves the toolbar first.
    if (event->type() == QEvent::ShortcutOverride) {
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) event->accept();
      return false;
    }
    if (OpensMenu(*key)) {
      ShowMenuOf(**at);
      return true;
    }
    if (key->modifiers() != Qt::NoModifier) return false;
    const ptrdiff_t i = at - buttons_.begin();
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
        if (QToolButton* next = Neighbour(i, *key, **at)) next->setFocus(Qt::TabFocusReason);
        return true;
      case Qt::Key_Escape:
        if (home_ != nullptr) home_->setFocus(Qt::OtherFocusReason);
        return true;
      default:
        return false;
    }
  }

 private:
  // The button Left or Right goes to from button `i`, round the row, the way the keys point.
  QToolButton* Neighbour(ptrdiff_t i, const QKeyEvent& key, const QWidget& from) const {
    const auto n = static_cast<ptrdiff_t>(buttons_.size());
    const bool forward = (key.key() == Qt::Key_Right) != from.isRightToLeft();
    return buttons_[static_cast<size_t>((i + (forward ? 1 : n - 1)) % n)];
  }

  // In an open menu, Left and Right go on to the neighbour's menu, as in a menu bar; on an
  // item with a submenu Right opens that instead.
  bool MenuKey(QMenu& menu, const QKeyEvent& key) {
    if (key.type() != QEvent::KeyPress || key.modifiers() != Qt::NoModifier ||
        (key.key() != Qt::Key_Left && key.key() != Qt::Key_Right))
      return false;
    const QAction* active = menu.activeAction();
    if (active != nullptr && active->menu() != nullptr) return false;
    const auto at = std::find_if(
        buttons_.begin(), buttons_.end(),
        [&menu](const QPointer<QToolButton>& b) { return b != nullptr && b->menu() == &menu; });
    if (at == buttons_.end()) return false;
    QPointer<QToolButton> next = Neighbour(at - buttons_.begin(), key, menu);
    menu.close();
    // Once this menu's own loop has ended.
    QTimer::singleShot(0, next, [next] {
      if (next != nullptr) {
        next->setFocus(Qt::TabFocusReason);
        ShowMenuOf(*next);
      }
    });
    return true;
  }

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
  bool InWindow(QObject* watched) const {
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && window_ != nullptr && widget->window() == window_;
  }

  QPointer<QWidget> window_;
  std::function<void()> reach_;
  bool armed_ = false;
};

}  // namespace

void ShowMenuOf(QToolButton& button) {
  QMenu* menu = button.menu();
  QWidget* bar = button.parentWidget();
  if (button.isVisible() || menu == nullptr || bar == nullptr) {
    button.showMenu();
    return;
  }
  const int x = bar->isRightToLeft() ? 0 : std::max(0, bar->width() - menu->sizeHint().width());
  menu->exec(bar->mapToGlobal(QPoint(x, bar->height())));
}

bool OpensMenu(const QKeyEvent& event) {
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
    if (b->menu() != nullptr) b->menu()->installEventFilter(keys);
  }
}

void FollowLoneAlt(QWidget* window, std::function<void()> reach) {
  new LoneAltWatch(window, std::move(reach));
}

}  // namespace table
