#pragma once

// The part of a document host (core/document.h) that is the same in every program's window:
// its questions, file dialogs, error boxes and title, through the UI services. A program's
// host adds the file watch and what its views do when the table is replaced.

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/document.h"
#include "core/journal_keeper.h"
#include "platform/ui_services.h"
#include "sort.h"

namespace table {

class WindowDocumentHost : public DocumentHost {
 public:
  WindowDocumentHost(UiServices& ui, QWidget& window) : ui_(ui), window_(window) {}
  ~WindowDocumentHost() override;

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
  bool AskReload(const std::string& text, const std::string& caption) override;
  // The centred box too: it comes in the middle of a save the user started.
  bool AskOverwriteChanged(const std::string& text, const std::string& caption) override;
  std::optional<std::string> ChooseFile(const FileChoice& choice) override;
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
  // The same for a save, which ESC does not stop; the file watch waits meanwhile, so that it
  // never sees the new file before the table knows its stamp.
  FileResult RunSave(const std::function<FileResult(WorkWatch&)>& save, uint64_t bytes) override;

  // A sort's reading half, as RunSave runs a save: the window paints the old order meanwhile.
  // Sorts of fewer than BackgroundRows rows run here.
  void RunSort(const SortWork& work, int32_t rows);

  // The progress bar's name, for finding it among the window's children.
  static constexpr const char* kProgressBarName = "workProgress";
  static constexpr uint64_t kBackgroundBytes = uint64_t{4} << 20;
  // Tests run small work in the background too, with 0. Set it while no work runs.
  static void SetBackgroundBytesForTesting(uint64_t bytes);
  static constexpr int32_t kBackgroundRows = 200000;
  static void SetBackgroundRowsForTesting(int32_t rows);

 protected:
  // Where the progress bar goes: over this widget (a part of the status line), or along the
  // window's bottom when null.
  virtual QWidget* ProgressPlace() { return nullptr; }
  // The timer of the file watch, when the window has one.
  virtual QTimer* FileWatchTimer() { return nullptr; }

 private:
  // Runs `work` in the background with a progress bar showing `format` after half a second.
  void RunWatched(const std::function<void(WorkWatch&)>& work, const char* format, bool escStops);

 protected:
  UiServices& ui_;
  QWidget& window_;

 private:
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
