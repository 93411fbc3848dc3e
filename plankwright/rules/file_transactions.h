#pragma once

// Plankwright's file commands change the file name, the widths text and the recent list before
// they know whether a table will be loaded. Each runs as a transaction over the state: its load
// step (the window's, through the document host) says whether a new table replaced the old, and
// when none did, all of it is as it was before the command.

#include <functional>
#include <string>

#include "plankwright/rules/plankwright_state.h"
#include "plankwright/rules/recent_files.h"

namespace plankwright {

// What a file command may change before its load, put back when the transaction ends without
// Commit.
class FileTransaction {
 public:
  explicit FileTransaction(PlankwrightState& s);
  ~FileTransaction();
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  // A new table replaced the old one: what the command changed stays.
  void Commit() { committed_ = true; }

 private:
  PlankwrightState& s_;
  std::string fileName_;
  std::string colWidths_;
  RecentTexts rf_;
  RecentTexts rw_;
  RecentTexts rs_;
  RecentTexts rd_;
  bool committed_ = false;
};

// Loads state.table.FileName in place of the table: true when a new table replaced the old one.
using LoadStep = std::function<bool()>;
// After a load: fits the widths where none are known and applies them.
using WidthsStep = std::function<void()>;

// Open and a dropped file: `load` chooses and loads a file while no widths are known, so that
// its columns are fitted. A loaded file goes first in the recent list with its widths and no
// sort. True when a table was loaded.
bool OpenReplacing(PlankwrightState& s, const LoadStep& load, const WidthsStep& widths);

// New: `name`, made empty already, becomes FileName and is loaded; then as OpenReplacing, with
// the widths kept where they are known.
bool OpenNewFile(PlankwrightState& s, const std::string& name, const LoadStep& load,
                 const WidthsStep& widths);

// Loads the file of a recent entry with the widths and the sort it was last shown with.
using RecentLoadStep = std::function<bool(const FileView& view)>;

// Recent entry `index` (which names a file): it goes first in the list, keeping what it was
// last shown with, and becomes FileName before `load` runs with that view.
bool OpenRecentFile(PlankwrightState& s, size_t index, const RecentLoadStep& load);

}  // namespace plankwright
