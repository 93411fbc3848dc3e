#pragma once

// The keyboard's ways to the menus a mouse reaches by clicking: the menu buttons of a toolbar
// open with the keys that open a drop-down list, and Alt pressed alone reaches them, as it
// reaches a menu bar.

#include <QKeyEvent>
#include <QToolButton>
#include <functional>
#include <vector>

namespace table {

// Down, Alt+Down, F4 and the menu key: the keys that open a focused menu button's menu.
bool OpensMenu(const QKeyEvent& event);

// Opens `button`'s menu below it; below the right end of its toolbar when the toolbar, too
// narrow for it, has folded it away.
void ShowMenuOf(QToolButton& button);

// Lets each of `buttons` (tool buttons with menus, in their order on the toolbar) open its menu
// with OpensMenu's keys while it has the focus; Left and Right move to the previous and next of
// them (and, in an open menu, to their menus), and Esc gives the focus back to `home`.
void OpenMenusFromKeyboard(const std::vector<QToolButton*>& buttons, QWidget* home);

// Calls `reach` whenever Alt is pressed and released in `window` with no other key or click in
// between.
void FollowLoneAlt(QWidget* window, std::function<void()> reach);

}  // namespace table
