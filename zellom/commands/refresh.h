#pragma once

// What Zellom's window brings up to date after a command: the refresh bits of its command
// table and of a command's result.

#include <cstdint>

namespace zellom {

// What the window refreshes after a command, in this order. Whatever the command, the editors
// then show the current cell.
enum Refresh : uint32_t {
  kRefreshNothing = 0,
  kRefreshFixedEditor = 1u << 0,  // shown or hidden by the settings
  kRefreshColors = 1u << 1,       // the grid's and the fixed editor's colours
  kRefreshMenus = 1u << 2,        // the check marks and the Undo button
  kRefreshLayout = 1u << 3,       // the places of toolbar, editor, grid and status line
  kRefreshWindow = 1u << 4,       // a repaint of the whole window
  kRefreshGrid = 1u << 5,         // a repaint of the grid
  kRefreshStatus = 1u << 6,       // the status line's cell, title and sort parts
  kRefreshCurrentCell = 1u << 7,  // the current cell scrolled into view
  kRefreshGridFocus = 1u << 8,    // the keyboard back to the grid
  // A keystroke's commit: the editors show the cell already, so its text is not read again.
  kEditorsShowTheCell = 1u << 9,
  // The table shows every row on its own (a delete took every row a filter showed): the filter
  // box is emptied.
  kRefreshFilterCleared = 1u << 10,
  // The number of rows shown changed (a filter): the grid's scroll bars follow.
  kRefreshRowsShown = 1u << 11,
};

}  // namespace zellom
