#pragma once

// What Plankwright's window brings up to date after a command: the refresh bits of its
// command table and of a command's result.

#include <cstdint>

namespace plankwright {

// What the window refreshes after a command, in this order.
enum Refresh : uint32_t {
  kRefreshNothing = 0,
  kRefreshMenus = 1u << 0,       // the check marks of the Actions menu
  kRefreshStatus = 1u << 1,      // the status line
  kRefreshGrid = 1u << 2,        // a repaint of the grid
  kRefreshGridFocus = 1u << 3,   // the keyboard back to the grid
  kRefreshCurrentRow = 1u << 4,  // the current row scrolled into view
  kRefreshHeader = 1u << 5,      // a repaint of the header's titles
  // The filter box emptied: the filter it held is off (a delete took every row it showed).
  kRefreshFilterCleared = 1u << 6,
  // The rows shown changed in number: the grid's scroll range follows.
  kRefreshRowsShown = 1u << 7,
};

}  // namespace plankwright
