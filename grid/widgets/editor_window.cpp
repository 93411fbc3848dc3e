/*
 * Carries what the main windows of both variants share: the grid, the status line, and two host
 * objects, one running commands and one handling the document's loading, saving, sorting and
 * closing. The constructor builds only the widgets. StartUpSettings must follow before nearly
 * anything else is called, since it sets the table, sort, settings and history pointers and
 * creates both hosts. When a document is replaced, ReleaseTable drops what refers to the old table
 * and TableReplaced binds the new one. Many methods just forward to a free function of the same
 * name with this window's state.
 */
#include "grid/widgets/editor_window.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>
#include <QUrl>

#include "core/code_page.h"
#include "core/document_lifecycle.h"
#include "core/old_journals.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/file_drop.h"
#include "grid/widgets/find_window.h"
#include "grid/widgets/grid_record_dialog.h"
#include "grid/widgets/help_browser.h"
#include "grid/widgets/local_help.h"
#include "grid/widgets/program_icon.h"
#include "grid/widgets/window_commands.h"
#include "grid/widgets/window_placement.h"

namespace table {
namespace {

// An inserted column's width in pixels.
constexpr int kInsertedColumnWidth = 100;

// A top-level QWidget is a "client" area to assistive technology, which then finds no window
// to name: both programs' windows are windows.
QAccessibleInterface* WindowFactory(const QString& className, QObject* object) {
  // Qt asks its factories for an object's class and then for each base class in turn, so a window
  // derived from EditorWindow is matched when the walk reaches this name. Returning null lets the
  // search go on for all other objects.
  if (className == QLatin1String(EditorWindow::staticMetaObject.className()) &&
      object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

}  // namespace

// The file check's callback reaches the command host through Runner(), which is empty until
// StartUpSettings, so the check must not fire before that. ui_ is set from heldUi_ and not from
// the caller's `ui`: dialogs opened through it pass the wrapper that also holds the file check.
EditorWindow::EditorWindow(UiServices& ui, ProgramPaths paths, std::string startFile,
                           Variant variant, const QString& caption, QWidget* parent)
    : QWidget(parent),
      fileCheck_([this] { Runner().RunFileCheck(); }),
      heldUi_(ui, fileCheck_),
      ui_(heldUi_),
      paths_(std::move(paths)),
      startFile_(std::move(startFile)),
      variant_(variant) {
  // A static's initialiser runs once per process, so further windows do not install the factory
  // again.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(WindowFactory);
    return true;
  }();
  (void)factoryInstalled;
  setWindowTitle(caption);
  setWindowIcon(ProgramIcon(variant));
  // Only a starting place; StartUpSettings replaces it with the stored placement.
  move(300, 100);
  resize(580, 800);
  grid_ = new GridView(variant, this);
  grid_->setObjectName(QStringLiteral("grid20000"));
  const bool zellom = variant == Variant::Zellom;
  // The window's own name is its title, which names the file.
  setAccessibleDescription(QString::fromUtf8(zellom ? window_texts::kZellomDescription
                                                    : window_texts::kPlankwrightDescription));
  grid_->setAccessibleName(QString::fromUtf8(zellom ? window_texts::kZellomGridName
                                                    : window_texts::kPlankwrightGridName));
  statusBar_ = CreateStatusBar(this, statusParts_);
  // Of the modifiers only Shift is passed on to the sort.
  connect(grid_, &GridView::ColumnClicked, this,
          [this](int column, Qt::KeyboardModifiers modifiers) {
            HeaderClickSort(column, modifiers & Qt::ShiftModifier);
          });
  setAcceptDrops(true);
}

EditorWindow::~EditorWindow() = default;

// Valid only after StartUpSettings has created the host.
WindowCommandHost& EditorWindow::Runner() { return *commands_; }

// Returns a status text only when the dialog opened and some cell text could not be stored;
// `opened` may be null for callers that don't need to know.
CommandResult EditorWindow::EditRecordOnGrid(bool* opened) {
  const RecordEditOutcome outcome = EditRecordFromGrid(
      this, *grid_, *table_, *settings_, ui_, variant_, paths_.programFolder,
      [this](const std::string& text) { statusParts_[2]->setText(QString::fromStdString(text)); });
  if (opened != nullptr) *opened = outcome.opened;
  CommandResult result;
  if (outcome.opened && !outcome.allStored) result.status = window_texts::kCellTextNotStored;
  return result;
}

void EditorWindow::RunFindDialog(FindHost& host) {
  if (RaiseOpenFindDialog(*this)) return;
  // The member function hides the free one of the same name, so the qualification is needed;
  // without it the call would look up this method.
  table::RunFindDialog(
      variant_, ui_, host,
      {settings_->FindThis, settings_->ReplaceWithThis, sort_->CaseSensitive, settings_->FindRegex,
       settings_->FindWholeWords, settings_->FindInSelection},
      *this, *grid_);
}

// The four objects are kept by address, so they must outlive the window's use of them. The order
// of the steps matters: the document host must exist before the journals, the sort runner and the
// error box of the settings use it, and the settings must be read before the placement is taken
// from them.
void EditorWindow::StartUpSettings(Table& t, SortState& sort, ProgramSettings& settings,
                                   UndoHistory& history, const std::string& caption) {
  table_ = &t;
  sort_ = &sort;
  settings_ = &settings;
  history_ = &history;
  WindowCommandHooks hooks;
  hooks.endRunningEdit = [this] { EndRunningEdit(); };
  hooks.refresh = [this](uint32_t what) { RefreshAfterCommand(what); };
  hooks.statusShown = [this] { StatusShown(); };
  hooks.checkFile = [this] { CheckFileChangeNow(); };
  commands_ =
      std::make_unique<WindowCommandHost>(ui_, *this, t, *statusParts_[2], *grid_, fileCheck_,
                                          kInsertedColumnWidth, std::move(hooks), &history);
  DocumentRules rules;
  rules.caption = caption;
  rules.programFolder = paths_.programFolder;
  rules.wordListFolder = paths_.dataFolder.empty() ? ExecutableFolder() : paths_.dataFolder;
  rules.saveAsFilter = document_texts::kSaveAsFilter;
  // The sort part, the widest of the status line, shows how far long work got.
  DocumentViews& views = *this;
  // The rules are moved into the host, so from here on they are read and changed through
  // document_->rules.
  document_ = std::make_unique<WindowDocumentHost>(ui_, *this, fileCheck_, views, std::move(rules),
                                                   statusParts_[2]);
  // Before any journal is looked for: an upgrade finds the journals an earlier version left.
  MoveOldJournals(paths_.oldJournalFolder, paths_.JournalFolder());
  document_->KeepJournal(paths_.JournalFolder(), t);
  document_->FollowSessionEnd(t, document_->rules);
  document_->FollowEndSignals(t, document_->rules);
  // Sorts started through this state now run by way of the document host, which ties the state to
  // this window's lifetime.
  sort.Runner = [this](const SortWork& work, int32_t rows) { document_->RunSort(work, rows); };
  EnsureFolder(paths_.programFolder + "data");
  // A failed read is reported but does not stop the start: the window goes on with the values
  // `settings` then holds.
  if (const FileResult read = Settings(SettingsMode::Get, variant_, paths_.settingsFile, settings);
      !read.ok) {
    document_->ShowError(read.error, document_texts::kFileErrorCaption);
  }
  const QRect placed = StoredWindowPlacement(settings);
  move(placed.topLeft());
  resize(placed.size());
}

std::string EditorWindow::StartFile(const std::string& stored) {
  return StartFileFor(*document_, startFile_, stored);
}

void EditorWindow::StartUpDocument(const std::string& file) {
  table::StartUpDocument(*document_, *table_, document_->rules, file);
}

bool EditorWindow::CheckFileNow() {
  return table::CheckFileChange(*document_, *table_, document_->rules);
}

bool EditorWindow::EndSession(bool mayAsk) {
  return document_->EndSession(*table_, document_->rules, mayAsk);
}

JournalKeeper* EditorWindow::Journal() { return document_->Journal(); }

FindDialog* EditorWindow::FindDialogWidget() const { return OpenFindDialog(*this); }

// Parts count from 1 to 3, so StatusText(3) reads statusParts_[2], the part that shows progress.
QString EditorWindow::StatusText(int part) const { return statusParts_[part - 1]->text(); }

QString EditorWindow::Shown(const std::string& bytes) const {
  return QString::fromStdString(ToUtf8(bytes, table_->CodePage));
}

// Folders set in helpFolders_ replace the usual places altogether. Otherwise the program's own
// help folder is tried before the data folder's, and the first one holding the page wins. Empty
// when none has it.
QString EditorWindow::HelpPagePath(const QString& page) const {
  const std::string program = variant_ == Variant::Zellom ? "zellom" : "plankwright";
  std::vector<std::string> folders = helpFolders_;
  if (folders.empty()) {
    folders.push_back(ExecutableFolder() + "help/" + program);
    // Data folders with and without a final slash give the same path: both "data" and "data/" lead
    // to "data/help".
    if (!paths_.dataFolder.empty())
      folders.push_back(paths_.dataFolder + (paths_.dataFolder.ends_with('/') ? "help" : "/help"));
  }
  for (const std::string& folder : folders) {
    const QString path = QString::fromStdString(folder) + QStringLiteral("/") + page;
    if (QFileInfo::exists(path)) return QFileInfo(path).absoluteFilePath();
  }
  return {};
}

void EditorWindow::OpenHelpPage(const QString& page) {
  const QString path = HelpPagePath(page);
  if (path.isEmpty()) {
    CenteredMessageBox(ui_, this, QString::fromUtf8(window_texts::kHelpPageMissing) + page,
                       kOk | kIconExclamation, QString::fromStdString(document_->rules.caption));
    return;
  }
  // A desktop with no browser (or none for local files) still shows the pages.
  if (!ui_.OpenUrl(QUrl::fromLocalFile(path).toString())) ShowHelpPageInOwnWindow(this, path);
}

void EditorWindow::ShowLocalHelp(std::span<const char* const> lines, int height) {
  QStringList texts;
  for (const char* line : lines) texts << QString::fromUtf8(line);
  // The old help window goes before the new one is made, so repeated calls don't pile up windows.
  delete helpWindow_;
  helpWindow_ = table::ShowLocalHelp(this, texts, *settings_, height);
}

QFont EditorWindow::ApplyGridFontSetting() {
  const QFont font = MakeGridFont(
      {QString::fromStdString(settings_->FontName), settings_->FontSize, settings_->FontAttr});
  grid_->setFont(font);
  return font;
}

void EditorWindow::LayoutStatusLine(int height) {
  // `this->` is needed because the parameter hides the widget's height(). With a window 800 high
  // and a bar of 24, the bar starts at 776.
  statusBar_->setGeometry(0, this->height() - height, width(), height);
  LayoutStatusParts();
}

// The first two parts grow with their texts from minimums of 150 and 100, and the third takes the
// rest. In a bar 580 wide with hints of 120 and 130 they get 150, 130 and 300 pixels; in one only
// 200 wide the rest would be -80 and is held at 0.
void EditorWindow::LayoutStatusParts() {
  const int h = statusBar_->height();
  const int first = std::max(150, statusParts_[0]->sizeHint().width());
  const int second = std::max(100, statusParts_[1]->sizeHint().width());
  statusParts_[0]->setGeometry(0, 0, first, h);
  statusParts_[1]->setGeometry(first, 0, second, h);
  statusParts_[2]->setGeometry(first + second, 0, std::max(0, statusBar_->width() - first - second),
                               h);
  statusBar_->update();
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeWindow();
}

void EditorWindow::FitGridColumns() {
  // The grid hands its measuring over as a function with the number of rows, and the document host
  // runs it with the fitting text as its progress format.
  grid_->FitColumnWidths([this](const std::function<void()>& measure, int32_t rows) {
    document_->RunReading(measure, rows, window_texts::kFittingFormat);
  });
}

// The steps' handles point into the arenas the load frees, and their rows are the old table's.
void EditorWindow::ReleaseTable() {
  history_->Clear();
  grid_->ReleaseTable();
}

void EditorWindow::TableReplaced() {
  history_->Clear();
  // The grid must be bound before the steps below, as a restored sort works on both the table and
  // the grid.
  BindGridToTable();
  // A new table starts unsorted: the old sort's columns mean nothing here.
  sort_->Spec.clear();
  grid_->ClearHeaderSortImages();
  // Comes after the old sort is cleared, which would otherwise wipe the restored one, and before
  // the cell status, since sorting can change which row stands where.
  restoredSortShown_ = ShowRestoredSort();
  RefreshCellStatus();
  grid_->setFocus();
}

bool EditorWindow::ShowRestoredSort() {
  if (!restoredSort_) return false;
  // The exchange empties restoredSort_, so the order applies to one table only and a later one
  // starts unsorted. The text is parsed against the new table's column count.
  const std::string sortOrder = *std::exchange(restoredSort_, std::nullopt);
  ParseSortOrderSetting(*sort_, sortOrder, table_->ColCount);
  // An empty saved order is also a restored state: the table is shown unsorted and the method
  // still returns true.
  if (sort_->SavedSortSpec.empty()) {
    UnSort(*table_, *sort_, *grid_);
  } else {
    // Its invalid dates were told when the user sorted.
    (void)ReSort(*table_, *sort_, variant_, *grid_);
  }
  grid_->viewport()->update();
  return true;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  // The window closes only once the edits are safely written or dropped.
  if (!document_->ConfirmClose(*table_, document_->rules)) {
    event->ignore();
    return;
  }
  // Stopped only once closing is certain; after a refused close the window lives on and still
  // needs its check.
  fileCheck_.Stop();
  // An open find dialog would keep the program running without its window.
  CloseFindDialog(*this);
  StoreSettings();
  event->accept();
}

// Shared by the three drag handlers below: true means the event was dealt with here, false sends
// it on to QWidget's own handler.
bool EditorWindow::TakeFileDrag(QDropEvent* event) {
  // A dropped file opens as a chosen one does, after the save question.
  return table::TakeFileDrag(event, this,
                             [this](const std::string& file) { OpenDroppedFile(file); });
}

void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakeFileDrag(event)) QWidget::dragEnterEvent(event);
}

void EditorWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeFileDrag(event)) QWidget::dragMoveEvent(event);
}

void EditorWindow::dropEvent(QDropEvent* event) {
  if (!TakeFileDrag(event)) QWidget::dropEvent(event);
}

}  // namespace table
