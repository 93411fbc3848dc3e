/*
 * Connects the document rules to a real window: it puts their questions and file dialogs on
 * screen, keeps the table's journal, and answers the end of the session or a signal to end. Long
 * work goes through RunWatched, which runs it on a worker under a progress bar while the file
 * check is held; work below a size threshold runs directly on the calling thread. The ways of
 * ending share state: endRequested_ silences later questions, and sessionAnsweredAt_ lets
 * ConfirmClose reuse an answer given at session end.
 */
#include "grid/widgets/window_document_host.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QProgressBar>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <memory>

#include "core/file_delimiters.h"
#include "core/process_signals.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/file_names.h"
#include "grid/widgets/sliced_work.h"

namespace table {

// The table points at a journal this object owns, so the pointer is cleared before the journal
// goes. The table given to KeepJournal must therefore still exist here.
WindowDocumentHost::~WindowDocumentHost() {
  if (journaled_ != nullptr) journaled_->Changes = nullptr;
}

void WindowDocumentHost::KeepJournal(const std::string& folder, Table& t) {
  journal_ = std::make_unique<JournalKeeper>(folder);
  journal_->SetTroubleHandler([this](const std::string& why) {
    // Called on the journal's own thread: the box comes up on the window's.
    QMetaObject::invokeMethod(
        &window_,
        [this, why] {
          ShowError(document_texts::kJournalTrouble + why + document_texts::kJournalTroubleEnd,
                    document_texts::kRestoreCaption);
        },
        Qt::QueuedConnection);
  });
  // Attached last, so that the trouble handler is in place before the table reports its first
  // change.
  t.Changes = journal_.get();
  journaled_ = &t;
}

bool WindowDocumentHost::AskRestore(const std::string& text, const std::string& caption) {
  return CenteredMessageBox(ui_, &window_, QString::fromStdString(text),
                            kYesNo | kIconQuestion | kTaskModal,
                            QString::fromStdString(caption)) == MessageAnswer::Yes;
}

bool WindowDocumentHost::ConfirmClose(Table& t, const DocumentRules& rules) {
  if (endRequested_) return true;
  // The answer given at session end holds while the change count stands still: answered at 12 and
  // closed at 12, nothing is asked; one more change makes it 13 and the question comes again.
  if (sessionAnsweredAt_ && journal_ && *sessionAnsweredAt_ == journal_->ChangeCount()) return true;
  return ConfirmDiscard(*this, t, rules, kSaveBeforeClose);
}

bool WindowDocumentHost::EndSession(Table& t, const DocumentRules& rules, bool mayAsk) {
  if (!ConfirmSessionEnd(*this, t, rules, mayAsk)) return false;
  // Kept only when a question was allowed; without one there is no answer for ConfirmClose to
  // reuse.
  if (mayAsk && journal_) sessionAnsweredAt_ = journal_->ChangeCount();
  return true;
}

// `t` and `rules` are captured by reference here and in FollowEndSignals, so both must live as
// long as the window can receive these events.
void WindowDocumentHost::FollowSessionEnd(Table& t, const DocumentRules& rules) {
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window_,
                   [this, &t, &rules](QSessionManager& manager) {
                     // Asking for leave to ask waits for the session manager: only a table with
                     // changes has a question.
                     const bool mayAsk = t.Dirty != 0 && manager.allowsInteraction();
                     if (!EndSession(t, rules, mayAsk)) manager.cancel();
                     // Gives back the leave to interact that allowsInteraction() granted, so that
                     // the session manager can go on to other programs.
                     if (mayAsk) manager.release();
                   });
}

void WindowDocumentHost::FollowEndSignals(Table& t, const DocumentRules& rules) {
  const int fd = EndRequestSignalsFd();
  if (fd < 0) return;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &window_);
  QObject::connect(notifier, &QSocketNotifier::activated, &window_, [this, fd, &t, &rules] {
    char drained[64];
    // Reads until nothing is left, as unread bytes would activate the notifier again. The
    // descriptor has to be non-blocking, or the read after the last byte would wait.
    while (::read(fd, drained, sizeof drained) > 0) {
    }
    if (endRequested_) return;
    // Set before the window closes, so that ConfirmClose lets it go without a question and a save
    // question still open comes back as Cancel.
    endRequested_ = true;
    (void)EndSession(t, rules, false);
    window_.close();
    // Closing the window ends the event loop only if it was the last one open; this ends it in any
    // case.
    QCoreApplication::quit();
  });
}

SaveAnswer WindowDocumentHost::AskSaveChanges(const std::string& text, const std::string& caption) {
  const MessageAnswer answer = CenteredMessageBox(ui_, &window_, QString::fromStdString(text),
                                                  kYesNoCancel | kIconQuestion | kTaskModal,
                                                  QString::fromStdString(caption));
  // The program is ending: whatever ended the box, the edits stay in the journal.
  if (endRequested_) return SaveAnswer::Cancel;
  switch (answer) {
    case MessageAnswer::Yes:
      return SaveAnswer::Yes;
    case MessageAnswer::No:
      return SaveAnswer::No;
    // A box closed without a choice counts as Cancel, so neither a save nor a discard follows from
    // it.
    default:
      return SaveAnswer::Cancel;
  }
}

bool WindowDocumentHost::AskReload(const std::string& text, const std::string& caption,
                                   bool noIsDefault) {
  // With Yes and No the second button is No, so `noIsDefault` makes Enter keep the table as it is.
  const MessageBoxRequest box{
      QString::fromStdString(text), QString::fromStdString(caption),
      kYesNo | kIconExclamation | kTaskModal | (noIsDefault ? unsigned{kDefaultButton2} : 0u),
      std::nullopt};
  return ui_.ShowMessage(nullptr, box) == MessageAnswer::Yes;
}

bool WindowDocumentHost::AskOverwriteChanged(const std::string& text, const std::string& caption) {
  return CenteredMessageBox(ui_, &window_, QString::fromStdString(text),
                            kYesNo | kIconExclamation | kTaskModal,
                            QString::fromStdString(caption)) == MessageAnswer::Yes;
}

namespace {

// File names go through ShownFileName, not fromStdString like the other texts; the choosers turn
// the answer back with FileNameBytes.
FileDialogRequest DialogRequestFor(const FileChoice& choice) {
  FileDialogRequest request;
  request.caption = QString::fromStdString(choice.caption);
  request.filter = QString::fromStdString(choice.filter);
  request.initialFile = ShownFileName(choice.initialFile);
  request.initialFolder = ShownFileName(choice.initialFolder);
  request.defaultSuffix = QString::fromStdString(choice.defaultSuffix);
  return request;
}

}  // namespace

std::optional<ChosenFile> WindowDocumentHost::ChooseFileToOpen(const FileChoice& choice) {
  const QStringList items =
      QStringList{QString::fromUtf8(window_texts::kAutomaticDelimiter)} + DelimiterChoiceItems();
  const std::optional<FileDialogAnswer> chosen =
      ui_.OpenFileDialogWithChoice(&window_, DialogRequestFor(choice),
                                   QString::fromUtf8(window_texts::kDelimiterChoiceLabel), items);
  if (!chosen) return std::nullopt;
  ChosenFile file{FileNameBytes(chosen->file), std::nullopt};
  // Item 0 is the automatic choice and leaves the delimiter unset; item 2 stands for
  // kChoosableDelimiters[1]. The items must therefore keep the order of that array.
  if (chosen->choice > 0 && static_cast<size_t>(chosen->choice) <= kChoosableDelimiters.size())
    file.delimiter = kChoosableDelimiters[static_cast<size_t>(chosen->choice - 1)];
  return file;
}

std::optional<std::string> WindowDocumentHost::ChooseFile(const FileChoice& choice) {
  const FileDialogRequest request = DialogRequestFor(choice);
  const std::optional<QString> chosen = choice.kind == FileChoice::Kind::Save
                                            ? ui_.SaveFileDialog(&window_, request)
                                            : ui_.OpenFileDialog(&window_, request);
  if (!chosen) return std::nullopt;
  return FileNameBytes(*chosen);
}

void WindowDocumentHost::ShowError(const std::string& text, const std::string& caption) {
  ui_.ShowMessage(&window_, {QString::fromStdString(text), QString::fromStdString(caption),
                             kOk | kIconExclamation, std::nullopt});
}

void WindowDocumentHost::SetTitle(const std::string& title) {
  window_.setWindowTitle(QString::fromStdString(title));
}

// Returns only when `work` has ended, which is why the lambdas may use `watch` and `bar` by
// reference. The bar is made at the first percentage reported, so work that ends before then shows
// none, and the closing -1 removes it.
void WindowDocumentHost::RunWatched(const std::function<void(WorkWatch&)>& work, const char* format,
                                    bool escStops) {
  WorkWatch watch;
  std::unique_ptr<QProgressBar> bar;
  const auto show = [&](int percent) {
    if (percent < 0) {
      bar.reset();
      return;
    }
    if (!bar) {
      QWidget* place = progressPlace_;
      const bool inPlace = place != nullptr && place->parentWidget() != nullptr;
      bar = std::make_unique<QProgressBar>(inPlace ? place->parentWidget() : &window_);
      bar->setObjectName(kProgressBarName);
      bar->setRange(0, 100);
      bar->setFormat(QString::fromUtf8(format));
      bar->setTextVisible(true);
      const int height = window_.fontMetrics().height() + 6;
      bar->setGeometry(inPlace ? place->geometry()
                               : QRect(0, window_.height() - height, window_.width(), height));
      bar->show();
      bar->raise();
    }
    bar->setValue(percent);
  };
  // The window goes on handling events while the worker runs, so the file check is held until this
  // method returns.
  const FileCheck::Hold held = fileCheck_.Held();
  RunInBackground([&] { work(watch); },
                  [&] {
                    // Without `escStops` ESC still arrives here but leaves the watch alone, and
                    // the work runs to its end.
                    if (escStops) watch.Stop();
                  },
                  [&] { return watch.Fraction(); }, show);
}

namespace {

// Shared by all hosts in the process. The byte limit decides for loading, saving and freeing, the
// row limit for sorting and reading; a size equal to the limit already goes to the worker.
std::atomic<uint64_t> backgroundBytes{WindowDocumentHost::kBackgroundBytes};
std::atomic<int32_t> backgroundRows{WindowDocumentHost::kBackgroundRows};

}  // namespace

void WindowDocumentHost::SetBackgroundBytesForTesting(uint64_t bytes) { backgroundBytes = bytes; }

void WindowDocumentHost::SetBackgroundRowsForTesting(int32_t rows) { backgroundRows = rows; }

void WindowDocumentHost::RunSort(const SortWork& work, int32_t rows) {
  if (rows < backgroundRows) {
    // The work expects a watch even when run directly; nobody reads or stops this one.
    WorkWatch watch;
    work(watch);
    return;
  }
  RunWatched(work, window_texts::kSortingFormat, false);
}

void WindowDocumentHost::FreeReplacedTable(Table&& replaced) {
  Table freed = std::move(replaced);
  if (freed.D.HandleBytes() < backgroundBytes) return;
  // Assigning an empty table frees the old contents on the worker, leaving little for the
  // destructor here. A small table is simply freed on return.
  RunWatched([&](WorkWatch&) { freed = Table(); }, window_texts::kFreeingFormat, false);
}

void WindowDocumentHost::RunReading(const std::function<void()>& work, int64_t items,
                                    const char* format) {
  if (items < backgroundRows) {
    work();
    return;
  }
  RunWatched([&](WorkWatch&) { work(); }, format, false);
}

LoadResult WindowDocumentHost::RunLoad(const std::function<LoadResult(WorkWatch&)>& load,
                                       uint64_t bytes) {
  if (bytes < backgroundBytes) return DocumentHost::RunLoad(load, bytes);
  LoadResult result;
  // `result` is written on the worker and read only after RunWatched has returned, so it needs no
  // lock. ESC may stop a load, unlike a save, which passes false.
  RunWatched([&](WorkWatch& watch) { result = load(watch); }, window_texts::kLoadingFormat, true);
  return result;
}

FileResult WindowDocumentHost::RunSave(const std::function<FileResult(WorkWatch&)>& save,
                                       uint64_t bytes) {
  // Taken ahead of the size test so that small saves are covered too; a large one gets a second
  // hold from RunWatched, so holds have to add up.
  const FileCheck::Hold held = fileCheck_.Held();
  if (bytes < backgroundBytes) return DocumentHost::RunSave(save, bytes);
  FileResult result;
  RunWatched([&](WorkWatch& watch) { result = save(watch); }, window_texts::kSavingFormat, false);
  return result;
}

std::optional<AnsiCodePage> WindowDocumentHost::ChooseSaveCodePage(AnsiCodePage own) {
  // The qualifier is needed: the bare name would find this member function.
  return table::ChooseSaveCodePage(ui_, &window_, own);
}

std::optional<char> WindowDocumentHost::ChooseSaveDelimiter(char own, char ending) {
  if (!keepsDelimiter_) {
    const std::optional<char> chosen = table::ChooseSaveDelimiter(ui_, &window_, own, ending);
    if (!chosen) return std::nullopt;
    // Remembers whether the own delimiter was kept, not the character. After choosing ',' over an
    // own ';', a later call with own '|' and ending ',' returns ',' unasked. A cancelled box
    // stores nothing, so the next save asks again.
    keepsDelimiter_ = *chosen == own;
  }
  return *keepsDelimiter_ ? own : ending;
}

}  // namespace table
