#pragma once

// The document host (core/document_lifecycle.h) of every program's window: its questions, file
// dialogs, error boxes and title through the UI services, the file check, the journal and the work
// that runs with a progress bar. What the programs' views do when the table changes hands is asked
// of the window through DocumentViews.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/document_lifecycle.h"
#include "core/journal_keeper.h"
#include "grid/rules/sort.h"
#include "grid/widgets/file_check.h"
#include "platform/ui_services.h"

namespace table {

// What a window's views do when the document changes, where the programs differ.
class DocumentViews {
 public:
  // Whether the file check runs after a load (a setting in one program, always in another).
  virtual bool MonitorsFile() = 0;
  // As DocumentHost::ReleaseTable: a running edit ends, nothing looks at the old cells.
  virtual void ReleaseTable() = 0;
  // As DocumentHost::TableReplaced.
  virtual void TableReplaced() = 0;
  virtual void NamedForSave(const std::string& fileName) { (void)fileName; }
  virtual void TableReencoded(AnsiCodePage from) { (void)from; }
  // As DocumentHost::RestoreSort.
  virtual void RestoreSort(const std::string& sortOrder) { (void)sortOrder; }
  // As DocumentHost::RememberedDelimiter and RememberDelimiter: where the program keeps them.
  virtual std::optional<char> RememberedDelimiter(const std::string& fileName) = 0;
  virtual void RememberDelimiter(const std::string& fileName, char delimiter) = 0;

 protected:
  ~DocumentViews() = default;
};

class WindowDocumentHost final : public DocumentHost {
 public:
  // `progressPlace`: where the progress bar of long work goes (a part of the status line), or
  // along the window's bottom when null.
  WindowDocumentHost(UiServices& ui, QWidget& window, FileCheck& fileCheck, DocumentViews& views,
                     DocumentRules rules, QWidget* progressPlace)
      : rules(std::move(rules)),
        ui_(ui),
        window_(window),
        fileCheck_(fileCheck),
        views_(views),
        progressPlace_(progressPlace) {}
  ~WindowDocumentHost() override;

  const DocumentRules rules;

  bool MonitorsFile() override { return views_.MonitorsFile(); }
  void StartFileWatch() override { fileCheck_.Start(); }
  void StopFileWatch() override { fileCheck_.Stop(); }
  void ReleaseTable() override { views_.ReleaseTable(); }
  void TableReplaced() override { views_.TableReplaced(); }
  // On the worker while the window paints the new table, from BackgroundBytes of handles on:
  // giving gigabytes back to the system takes longer than a frame.
  void FreeReplacedTable(Table&& replaced) override;
  void NamedForSave(const std::string& fileName) override { views_.NamedForSave(fileName); }
  void TableReencoded(AnsiCodePage from) override { views_.TableReencoded(from); }
  void RestoreSort(const std::string& sortOrder) override { views_.RestoreSort(sortOrder); }
  std::optional<char> RememberedDelimiter(const std::string& fileName) override {
    return views_.RememberedDelimiter(fileName);
  }
  void RememberDelimiter(const std::string& fileName, char delimiter) override {
    views_.RememberDelimiter(fileName, delimiter);
  }

  // Keeps the recovery journal of `t` in `folder`: t tells it every change from now on, and a
  // journal that cannot keep up is reported in a box, once.
  void KeepJournal(const std::string& folder, Table& t);
  JournalKeeper* Journal() override { return journal_.get(); }
  // The centred box, like the save question.
  bool AskRestore(const std::string& text, const std::string& caption) override;

  // Whether the window may close: the save question while the table has changes, unless the
  // end of the desktop session asked it already and nothing changed since.
  bool ConfirmClose(Table& t, const DocumentRules& rules);
  // The end of the desktop session (ConfirmSessionEnd): false when the user stopped it.
  bool EndSession(Table& t, const DocumentRules& rules, bool mayAsk);
  // Answers the session manager's question before the desktop session ends (Qt's
  // commitDataRequest) with EndSession.
  void FollowSessionEnd(Table& t, const DocumentRules& rules);
  // SIGTERM and SIGHUP (EndRequestSignalsFd) end the program as the end of a session that may
  // not ask does: the journal is written and kept, the window closes without a question (its
  // settings are written as on every close) and the program's event loops end, a box that is
  // up included. That box's answer then gives up nothing: the save question is cancelled.
  void FollowEndSignals(Table& t, const DocumentRules& rules);

  // The centred box of the save question.
  SaveAnswer AskSaveChanges(const std::string& text, const std::string& caption) override;
  // A plain box owned by no window, not the centred one of the save question.
  bool AskReload(const std::string& text, const std::string& caption, bool noIsDefault) override;
  // The centred box too: it comes in the middle of a save the user started.
  bool AskOverwriteChanged(const std::string& text, const std::string& caption) override;
  std::optional<std::string> ChooseFile(const FileChoice& choice) override;
  // The open dialog with the delimiter to read the file with: "Automatic" first, then the
  // choosable ones.
  std::optional<ChosenFile> ChooseFileToOpen(const FileChoice& choice) override;
  void ShowError(const std::string& text, const std::string& caption) override;
  void SetTitle(const std::string& title) override;
  // Save As offers a table that is not UTF-8 the choice of writing UTF-8.
  std::optional<AnsiCodePage> ChooseSaveCodePage(AnsiCodePage own) override;
  // Save As to another ending asks whether to keep the table's delimiter or take the
  // ending's, the first time only: the answer holds for the rest of the window's run.
  std::optional<char> ChooseSaveDelimiter(char own, char ending) override;
  // On a thread of its own while the window keeps painting; a load that runs longer than
  // half a second shows a progress bar over ProgressPlace, and ESC stops it. Work of fewer
  // than BackgroundBytes runs here: it ends long before any progress would show.
  LoadResult RunLoad(const std::function<LoadResult(WorkWatch&)>& load, uint64_t bytes) override;
  // The same for a save, which ESC does not stop; the file check waits meanwhile, so that it
  // never sees the new file before the table knows its stamp.
  FileResult RunSave(const std::function<FileResult(WorkWatch&)>& save, uint64_t bytes) override;

  // A sort's reading half, as RunSave runs a save: the window paints the old order meanwhile.
  // Sorts of fewer than BackgroundRows rows run here.
  void RunSort(const SortWork& work, int32_t rows);
  // Other work that only reads the table (the measuring half of fitting the columns, the undo
  // record's copy of its texts before a load) in the same way, for `items` rows or cells;
  // `format` is the progress bar's text.
  void RunReading(const std::function<void()>& work, int64_t items, const char* format);

  // The progress bar's name, for finding it among the window's children.
  static constexpr const char* kProgressBarName = "workProgress";
  static constexpr uint64_t kBackgroundBytes = uint64_t{4} << 20;
  // Tests run small work in the background too, with 0. Set it while no work runs.
  static void SetBackgroundBytesForTesting(uint64_t bytes);
  static constexpr int32_t kBackgroundRows = 200000;
  static void SetBackgroundRowsForTesting(int32_t rows);

 private:
  // Runs `work` in the background with a progress bar showing `format` after half a second.
  void RunWatched(const std::function<void(WorkWatch&)>& work, const char* format, bool escStops);

  UiServices& ui_;
  QWidget& window_;
  FileCheck& fileCheck_;
  DocumentViews& views_;
  QWidget* progressPlace_;
  std::unique_ptr<JournalKeeper> journal_;
  Table* journaled_ = nullptr;
  // The journal's change count when the session's end asked the save question.
  std::optional<uint64_t> sessionAnsweredAt_;
  // A signal asked the program to end: the window closes without asking.
  bool endRequested_ = false;
  // Save As's delimiter answer: true when the user kept the table's own.
  std::optional<bool> keepsDelimiter_;
};

}  // namespace table
