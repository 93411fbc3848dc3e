#pragma once

// Journals an earlier version kept elsewhere (in the settings folder, before journals moved to
// the state folder) are moved to where the keeper looks, so that an upgrade loses no unsaved
// changes: the next load of their file offers them as ever.

#include <string>

namespace table {

// Moves every journal ("*.journal") of `from` into `to` (both ending in '/'), made private
// when missing: a file's journal under its own name, an untitled one under the first free
// untitled name. A journal another window holds (a running earlier version) stays, and so does
// one whose name `to` has already: neither is ever overwritten. Returns how many were moved.
int MoveOldJournals(const std::string& from, const std::string& to);

}  // namespace table
