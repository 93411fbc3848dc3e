/*
 * Runs the file-opening commands so that a load that fails leaves the name, widths text and recent
 * lists untouched. Each command copies these first, changes them, then calls its load step.
 * Leaving before Commit, even by an exception, makes the destructor put the copies back.
 */
#include "plankwright/rules/file_transactions.h"

namespace plankwright {

FileTransaction::FileTransaction(PlankwrightState& s)
    : s_(s),
      fileName_(s.table.FileName),
      colWidths_(s.ColWidths),
      rf_(s.settings.RF),
      rw_(s.settings.RW),
      rs_(s.settings.RS),
      rd_(s.settings.RD) {}

FileTransaction::~FileTransaction() {
  // Table rows and sort are not among the copies, so a failing load step has to leave those intact
  // itself.
  if (committed_) return;
  s_.table.FileName = std::move(fileName_);
  s_.ColWidths = std::move(colWidths_);
  s_.settings.RF = std::move(rf_);
  s_.settings.RW = std::move(rw_);
  s_.settings.RS = std::move(rs_);
  s_.settings.RD = std::move(rd_);
}

namespace {

bool LoadAndList(PlankwrightState& s, FileTransaction& transaction, const LoadStep& load,
                 const WidthsStep& widths) {
  if (!load()) return false;
  // Widths must be settled before listing, because the new entry stores ColWidths.
  widths();
  AddFileName(s.settings.RF, s.settings.RW, s.settings.RS, s.settings.RD, s.table.FileName,
              s.ColWidths, "");
  transaction.Commit();
  return true;
}

}  // namespace

bool OpenReplacing(PlankwrightState& s, const LoadStep& load, const WidthsStep& widths) {
  FileTransaction transaction(s);
  s.ColWidths.clear();
  return LoadAndList(s, transaction, load, widths);
}

bool OpenNewFile(PlankwrightState& s, const std::string& name, const LoadStep& load,
                 const WidthsStep& widths) {
  FileTransaction transaction(s);
  s.table.FileName = name;
  return LoadAndList(s, transaction, load, widths);
}

bool OpenRecentFile(PlankwrightState& s, size_t index, const RecentLoadStep& load) {
  FileTransaction transaction(s);
  // Copied because listing reorders RF: opening entry 3 moves it to 0, and RF[3] then holds the
  // former entry 2.
  const std::string name = s.settings.RF[index];
  const FileView view =
      StoredFileView(s.settings.RF, s.settings.RW, s.settings.RS, s.settings.SortOrder, name);
  s.table.FileName = name;
  AddFileName(s.settings.RF, s.settings.RW, s.settings.RS, s.settings.RD, name, view.colWidths,
              view.sortOrder);
  if (!load(view)) return false;
  transaction.Commit();
  return true;
}

}  // namespace plankwright
