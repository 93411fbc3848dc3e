/*
 * Runs the table's window: it owns the grid and the status line and passes commands, sorting, file
 * checks and closing on to helper objects. The constructor makes only the widgets and the file
 * check. StartUpSettings must follow before a table is used, because it sets the table, sort,
 * settings and history pointers and creates commands_ and document_, which the other methods use
 * without a null check. A table is swapped in two steps, ReleaseTable before the old one is freed
 * and TableReplaced once the new one is in place.
 */
#include "editor_window.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QIcon>
#include <QStringList>

#include "core/code_page.h"
#include "core/document_lifecycle.h"
#include "dialog_helpers.h"
#include "file_drop.h"
#include "find_window.h"
#include "grid_record_dialog.h"
#include "local_help.h"
#include "window_commands.h"
#include "window_placement.h"
#include "window_texts.h"

namespace table {
namespace {

// An inserted column's width in pixels.
constexpr int kInsertedColumnWidth = 100;

}  // namespace

// The file check's callback goes through Runner(), which dereferences commands_; that is empty
// until StartUpSettings, so no check may fire earlier. ui_ is bound to heldUi_ and not to the `ui`
// passed in, so whatever the window shows through ui_ passes the wrapper that knows the file
// check.
EditorWindow::EditorWindow(UiServices& ui, ProgramPaths paths, std::string startFile,
                           Variant variant, const QString& caption, QWidget* parent)
    : QWidget(parent),
      fileCheck_([this] { Runner().RunFileCheck(); }),
      heldUi_(ui, fileCheck_),
      ui_(heldUi_),
      paths_(std::move(paths)),
      startFile_(std::move(startFile)),
      variant_(variant) {
  setWindowTitle(caption);
  setWindowIcon(QIcon(QStringLiteral(":/icons/logo.svg")));
  move(300, 100);
  resize(580, 800);
  grid_ = new GridView(variant, this);
  grid_->setObjectName(QStringLiteral("grid20000"));
  statusBar_ = CreateStatusBar(this, statusParts_);
  connect(grid_, &GridView::ColumnClicked, this,
          [this](int column, Qt::KeyboardModifiers modifiers) {
            HeaderClickSort(column, modifiers & Qt::ShiftModifier);
          });
  setAcceptDrops(true);
}

EditorWindow::~EditorWindow() = default;

WindowCommandHost& EditorWindow::Runner() { return *commands_; }

CommandResult EditorWindow::EditRecordOnGrid(bool* opened) {
  const RecordEditOutcome outcome = EditRecordFromGrid(
      this, *grid_, *table_, *settings_, ui_, variant_, paths_.programFolder,
      [this](const std::string& text) { statusParts_[2]->setText(QString::fromStdString(text)); });
  // `opened` may be null. The status text is set only when the dialog did open and some text could
  // not be stored; otherwise the result stays at its defaults.
  if (opened != nullptr) *opened = outcome.opened;
  CommandResult result;
  if (outcome.opened && !outcome.allStored) result.status = window_texts::kCellTextNotStored;
  return result;
}

void EditorWindow::RunFindDialog(FindHost& host) {
  // One find dialog at a time: a second request brings the open one forward and starts nothing
  // new.
  if (RaiseOpenFindDialog(*this)) return;
  table::RunFindDialog(variant_, ui_, host,
                       {settings_->FindThis, settings_->ReplaceWithThis, sort_->CaseSensitive},
                       *this, *grid_);
}

void EditorWindow::StartUpSettings(Table& t, SortState& sort, ProgramSettings& settings,
                                   UndoHistory& history, const std::string& caption) {
  // Only the addresses are kept, so the caller's four objects must outlive this window's use of
  // them.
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
  // `rules` is moved away here, so everything after this reads document_->rules.
  document_ = std::make_unique<WindowDocumentHost>(ui_, *this, fileCheck_, views, std::move(rules),
                                                   statusParts_[2]);
  document_->KeepJournal(paths_.programFolder + "recovery/", t);
  document_->FollowSessionEnd(t, document_->rules);
  document_->FollowEndSignals(t, document_->rules);
  // The sort state belongs to the caller but now holds a callback into this window, so it must not
  // run a sort once the window is gone.
  sort.Runner = [this](const SortWork& work, int32_t rows) { document_->RunSort(work, rows); };
  EnsureFolder(paths_.programFolder + "data");
  // Read only now because a failure is reported through document_. The failure does not stop the
  // start, which goes on with what `settings` holds.
  if (const FileResult read = Settings(SettingsMode::Get, variant_, paths_.settingsFile, settings);
      !read.ok) {
    document_->ShowError(read.error, document_texts::kFileErrorCaption);
  }
  // Replaces the position and size the constructor gave the window.
  const QRect placed = StoredWindowPlacement(settings);
  move(placed.topLeft());
  resize(placed.size());
}

std::string EditorWindow::StartFile(const std::string& stored) {
  return StartFileFor(*document_, startFile_, stored);
}

void EditorWindow::StartUpDocument(const std::string& file) {
  // The table:: prefix is needed: without it the name would find this member and not the free
  // function.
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

// `part` counts from 1, so part 3 is statusParts_[2], the one that also shows sort progress.
QString EditorWindow::StatusText(int part) const { return statusParts_[part - 1]->text(); }

QString EditorWindow::Shown(const std::string& bytes) const {
  return QString::fromStdString(ToUtf8(bytes, table_->CodePage));
}

void EditorWindow::ShowLocalHelp(std::span<const char* const> lines, int height) {
  QStringList texts;
  for (const char* line : lines) texts << QString::fromUtf8(line);
  // The previous help window goes first, so at most one exists; on the first call the pointer is
  // null and the delete does nothing.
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
  statusBar_->setGeometry(0, this->height() - height, width(), height);
  LayoutStatusParts();
}

void EditorWindow::LayoutStatusParts() {
  const int h = statusBar_->height();
  // The first two parts grow with their text from a minimum width, and the third takes what is
  // left. In a bar of 580 pixels with hints of 170 and 90, they get 170, 100 and 310. In a very
  // narrow bar the third shrinks to 0 and never goes negative.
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

// The steps' handles point into the arenas the load frees, and their rows are the old table's.
void EditorWindow::ReleaseTable() {
  history_->Clear();
  grid_->ReleaseTable();
}

void EditorWindow::TableReplaced() {
  history_->Clear();
  // The grid is bound to the new table before the cell status is refreshed, so the status
  // describes the new cells.
  BindGridToTable();
  // A new table starts unsorted: the old sort's columns mean nothing here.
  sort_->Spec.clear();
  grid_->ClearHeaderSortImages();
  RefreshCellStatus();
  grid_->setFocus();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  // The window closes only once the edits are safely written or dropped.
  if (!document_->ConfirmClose(*table_, document_->rules)) {
    event->ignore();
    return;
  }
  // Stopped only after the close is confirmed, so a window that stays open keeps its file check.
  fileCheck_.Stop();
  // An open find dialog would keep the program running without its window.
  CloseFindDialog(*this);
  StoreSettings();
  event->accept();
}

bool EditorWindow::TakeFileDrag(QDropEvent* event) {
  // A dropped file opens as a chosen one does, after the save question.
  return table::TakeFileDrag(event, this,
                             [this](const std::string& file) { OpenDroppedFile(file); });
}

void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag without a local file is not taken and gets Qt's default handling; the move and drop
  // handlers follow the same rule.
  if (!TakeFileDrag(event)) QWidget::dragEnterEvent(event);
}

void EditorWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeFileDrag(event)) QWidget::dragMoveEvent(event);
}

void EditorWindow::dropEvent(QDropEvent* event) {
  if (!TakeFileDrag(event)) QWidget::dropEvent(event);
}

}  // namespace table
