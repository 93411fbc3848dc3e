#include "grid/widgets/record_dialog.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "core/directory_entry.h"
#include "core/table.h"
#include "grid/rules/held_characters.h"
#include "grid/rules/record_picture.h"
#include "grid/rules/window_texts.h"
#include "grid/widgets/dialog_helpers.h"
#include "grid/widgets/held_text_input.h"
#include "grid/widgets/picture_area.h"
#include "grid/widgets/program_icon.h"
#include "grid/widgets/value_box.h"
#include "platform/button_size.h"

namespace table {
namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The least sizes that keep every control in reach. Zellom's buttons stand in a row ending at
// x = 575 above the Value box; Plankwright's along the bottom edge, the leftmost (Clear) 290
// pixels left of the right edge, and its Value box starts at the split and needs room for a
// few lines above them.
constexpr QSize kZellomMinimumSize(585, 120);
constexpr int kPlankwrightMinimumWidth = 300;
int MinimumPlankwrightHeight(int split) { return std::clamp(split, 0, 2000) + 90; }

// Whether a line of the Value box's text is longer than the box lays out in good time.
bool HasLongLine(std::string_view text) {
  constexpr size_t kLongLine = 10'000;
  size_t lineStart = 0;
  while (lineStart + kLongLine < text.size()) {
    const size_t lf = text.find('\n', lineStart);
    if (lf == std::string_view::npos || lf - lineStart > kLongLine) return true;
    lineStart = lf + 1;
  }
  return false;
}

// The room between two buttons of a row.
constexpr int kButtonGap = 10;

// Each button at least as large as designed and as its label needs, at its designed place
// unless the one before it has grown over that place; with `right` (> 0) the row is fitted
// from the right instead, its last button ending before that edge.
void FitButtonRow(const std::vector<QPushButton*>& row, int right = 0) {
  int height = 0;
  for (QPushButton* b : row) height = std::max({height, b->height(), ButtonLabelSize(*b).height()});
  const auto fit = [height](QPushButton* b) {
    b->resize(std::max(b->width(), ButtonLabelSize(*b).width()), height);
  };
  if (right > 0) {
    int limit = right + kButtonGap;
    for (auto b = row.rbegin(); b != row.rend(); ++b) {
      const int designedX = (*b)->x();
      fit(*b);
      (*b)->move(std::min(designedX, limit - kButtonGap - (*b)->width()), (*b)->y());
      limit = (*b)->x();
    }
    return;
  }
  int limit = row.front()->x() - kButtonGap;
  for (QPushButton* b : row) {
    fit(b);
    b->move(std::max(b->x(), limit + kButtonGap), b->y());
    limit = b->geometry().right() + 1;
  }
}

QPushButton* MakeButton(QWidget* parent, const char* text, int id, const QRect& geometry) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::number(id));
  // ENTER belongs to the Value box, never to a default button.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(geometry);
  return button;
}

}  // namespace

RecordEditOutcome EditRecord(QWidget* owner, Table& t, ProgramSettings& settings, UiServices& ui,
                             const RecordDialogOptions& options) {
  std::optional<RecordValues> values = OpenRecordValues(t, t.CurrentRow);
  if (!values) {
    ui.Beep();
    return {};
  }
  RecordDialog dialog(owner, t, settings, ui, options, std::move(*values));
  dialog.exec();
  return dialog.Outcome();
}

RecordDialog::RecordDialog(QWidget* owner, Table& t, ProgramSettings& settings, UiServices& ui,
                           RecordDialogOptions options, RecordValues values)
    : QDialog(owner),
      table_(t),
      settings_(settings),
      ui_(ui),
      options_(std::move(options)),
      values_(std::move(values)) {
  outcome_.opened = true;
  setWindowTitle(QString::fromUtf8(window_texts::kEditRecordCaption));
  setWindowIcon(ProgramIcon(options_.variant));
  setModal(true);
  // Never so small that a control is out of reach: a size stored that small opens larger.
  if (IsPlankwright()) {
    setMinimumSize(kPlankwrightMinimumWidth, MinimumPlankwrightHeight(settings_.ETopTB));
    move(settings_.ELeft, settings_.ETop);
    resize(settings_.EWidth, settings_.EHeight);
  } else {
    setMinimumSize(kZellomMinimumSize);
    move(100, 100);
    resize(620, 275);
  }
  BuildControls();
  // The field the dialog opens on: the current column's in Zellom, the first in Plankwright.
  const int32_t first =
      IsPlankwright() ? 1 : std::clamp(table_.CurrentCol + 1, 1, values_.FieldCount());
  SelectField(first);
}

RecordDialog::~RecordDialog() = default;

void RecordDialog::BuildControls() {
  const bool plank = IsPlankwright();
  fieldList_ = new QTreeWidget(this);
  fieldList_->setObjectName(
      QString::number(plank ? record_ids::kFieldList : record_ids::kZellomFieldList));
  fieldList_->setAccessibleName(QString::fromUtf8(window_texts::kFieldListName));
  fieldList_->setRootIsDecorated(false);
  fieldList_->setUniformRowHeights(true);
  fieldList_->setSelectionMode(QAbstractItemView::SingleSelection);
  fieldList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  fieldList_->setAllColumnsShowFocus(true);
  fieldList_->setFont(options_.gridFont);
  fieldList_->setColumnCount(2);
  fieldList_->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
  fieldList_->header()->setStretchLastSection(false);

  int widestTitle = 0;
  const QFontMetrics metrics(options_.gridFont);
  QList<QTreeWidgetItem*> items;
  items.reserve(values_.FieldCount());
  for (int32_t field = 1; field <= values_.FieldCount(); ++field) {
    const std::string& title = static_cast<size_t>(field) < table_.HeaderTitles.size()
                                   ? table_.HeaderTitles[static_cast<size_t>(field)]
                                   : std::string();
    const QString titleText = FromUtf8(ToUtf8(title, values_.codePage));
    const std::string boxText = ValueBoxText(values_.Value(field), values_.codePage);
    auto* item = new QTreeWidgetItem({titleText, FromUtf8(FieldListText(boxText, !plank))});
    items.push_back(item);
    if (plank) widestTitle = std::max(widestTitle, metrics.horizontalAdvance(titleText));
  }
  fieldList_->addTopLevelItems(items);
  fieldList_->setColumnWidth(0, plank ? widestTitle + 10 : 150);
  fieldList_->setColumnWidth(1, 9999);
  connect(fieldList_, &QTreeWidget::itemSelectionChanged, this, &RecordDialog::OnFieldSelected);

  valueBox_ = new table::ValueBox([this] { return values_.codePage; },
                                  [this](char32_t c) { RefuseCharacter(c); }, this);
  valueBox_->setPlainText(QStringLiteral("Value"));
  valueBox_->setObjectName(
      QString::number(plank ? record_ids::kValueBox : record_ids::kZellomValueBox));
  valueBox_->setFont(options_.gridFont);
  valueBox_->setTabChangesFocus(true);
  valueBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (plank) {
    // Long lines wrap on screen only: the text read back holds just the user's own breaks.
    valueBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    valueBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    valueBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    valueBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }
  connect(valueBox_, &QPlainTextEdit::textChanged, this, &RecordDialog::OnValueTyped);

  if (plank) {
    fieldList_->setGeometry(5, 5, 300, std::max(0, settings_.ETopTB - 15));
    clear_ = MakeButton(this, "Clear", record_ids::kClear, QRect(340, 3, 50, 20));
    updateNext_ =
        MakeButton(this, "Update/Next Field", record_ids::kUpdateNextField, QRect(400, 3, 120, 20));
    exitSave_ = MakeButton(this, "Exit && Save", record_ids::kExitSave, QRect(500, 3, 85, 20));
    pictureArea_ = new PictureArea(this);
    pictureArea_->setObjectName(QString::number(record_ids::kPictureArea));
    pictureArea_->setGeometry(-5000, -5000, 100, 100);
    pictureArea_->hide();
    valueBox_->setGeometry(5, settings_.ETopTB, 100, 100);

    editorMenu_ = new QMenu(this);
    const struct {
      const char* text;
      int command;
    } entries[] = {{"Copy", record_ids::kEditorCopy},
                   {"Cut", record_ids::kEditorCut},
                   {"Paste", record_ids::kEditorPaste},
                   {"Delete", record_ids::kEditorDelete},
                   {nullptr, 0},
                   {"Select Image", record_ids::kSelectImage}};
    for (const auto& e : entries) {
      if (e.text == nullptr) {
        editorMenu_->addSeparator();
        continue;
      }
      QAction* action = editorMenu_->addAction(QString::fromUtf8(e.text));
      action->setData(e.command);
      connect(action, &QAction::triggered, this, [this, c = e.command] { RunEditorCommand(c); });
    }
    valueBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(valueBox_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
      valueBox_->setFocus();
      editorMenu_->popup(valueBox_->viewport()->mapToGlobal(at));
    });
    connect(updateNext_, &QPushButton::clicked, this, &RecordDialog::UpdateNextField);
    // The row of buttons along the foot is placed at every resize; the dialog never gets
    // narrower than it.
    FitButtonRow({clear_, updateNext_, exitSave_}, width() - 15);
    const int row = clear_->width() + updateNext_->width() + exitSave_->width() + 2 * kButtonGap;
    setMinimumWidth(std::max(minimumWidth(), 5 + row + 15));
  } else {
    fieldList_->setGeometry(5, 5, 300, 100);
    clear_ = MakeButton(this, "Clear", record_ids::kZellomClear, QRect(340, 3, 50, 20));
    exitNoSave_ =
        MakeButton(this, "Exit w/o Save", record_ids::kZellomExitNoSave, QRect(400, 3, 90, 20));
    exitSave_ =
        MakeButton(this, "Exit && Save", record_ids::kZellomExitSave, QRect(500, 3, 75, 20));
    FitButtonRow({clear_, exitNoSave_, exitSave_});
    setMinimumWidth(std::max(minimumWidth(), exitSave_->geometry().right() + 1 + kButtonGap));
    // Below the buttons, however tall their font makes them.
    valueBox_->setGeometry(310, std::max(30, clear_->geometry().bottom() + 8), 100, 180);
    connect(exitNoSave_, &QPushButton::clicked, this, &RecordDialog::ExitNoSave);
  }
  connect(clear_, &QPushButton::clicked, this, &RecordDialog::Clear);
  connect(exitSave_, &QPushButton::clicked, this, &RecordDialog::ExitSave);
}

QPushButton* RecordDialog::Button(RecordButton which) const {
  switch (which) {
    case RecordButton::ExitSave:
      return exitSave_;
    case RecordButton::ExitNoSave:
      return exitNoSave_;
    case RecordButton::UpdateNextField:
      return updateNext_;
    case RecordButton::Clear:
      return clear_;
  }
  return nullptr;
}

void RecordDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once the dialog is on screen, as the focus of a dialog that is still being shown would be
  // taken from it again.
  QTimer::singleShot(0, this, [this] {
    if (IsPlankwright()) {
      fieldList_->setFocus();
    } else {
      valueBox_->setFocus();
    }
    valueBox_->selectAll();
  });
}

void RecordDialog::SetBoxText(const std::string& boxText) {
  const QSignalBlocker block(valueBox_);
  // A line of many thousand characters is laid out whole: unwrapped, or wrapped at words when
  // it has none, that takes seconds. Such a line wraps anywhere, in both variants.
  if (HasLongLine(boxText)) {
    valueBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    valueBox_->setWordWrapMode(QTextOption::WrapAnywhere);
  } else {
    valueBox_->setLineWrapMode(IsPlankwright() ? QPlainTextEdit::WidgetWidth
                                               : QPlainTextEdit::NoWrap);
    valueBox_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  }
  valueBox_->SetValueText(FromUtf8(boxText));
}

std::string RecordDialog::BoxText() const { return valueBox_->ValueText().toStdString(); }

void RecordDialog::SelectField(int32_t field) {
  QTreeWidgetItem* item = fieldList_->topLevelItem(field - 1);
  if (item == nullptr) return;
  {
    // Loaded once below, also when the field was selected already and nothing changes.
    const QSignalBlocker block(fieldList_);
    fieldList_->setCurrentItem(item);
    item->setSelected(true);
  }
  fieldList_->viewport()->update();
  fieldList_->scrollToItem(item);
  OnFieldSelected();
}

void RecordDialog::OnFieldSelected() {
  const QList<QTreeWidgetItem*> chosen = fieldList_->selectedItems();
  if (chosen.isEmpty()) return;
  selected_ = fieldList_->indexOfTopLevelItem(chosen.front()) + 1;
  valueBox_->setAccessibleName(QString::fromUtf8(window_texts::kValueBoxName) +
                               chosen.front()->text(0));
  SetBoxText(ValueBoxText(values_.Value(selected_), values_.codePage));
  if (IsPlankwright()) CheckPicture();
}

void RecordDialog::ShowFieldValue(int32_t field) {
  QTreeWidgetItem* item = fieldList_->topLevelItem(field - 1);
  if (item == nullptr) return;
  const std::string boxText = ValueBoxText(values_.Value(field), values_.codePage);
  item->setText(1, FromUtf8(FieldListText(boxText, !IsPlankwright())));
}

void RecordDialog::OnValueTyped() {
  if (IsPlankwright() || selected_ == 0) return;
  CommitFieldText(values_, selected_, BoxText());
  ShowFieldValue(selected_);
}

void RecordDialog::UpdateNextField() {
  if (selected_ == 0) return;
  CommitFieldText(values_, selected_, BoxText());
  ShowFieldValue(selected_);
  SelectField(NextField(selected_, values_.FieldCount()));
}

void RecordDialog::Clear() {
  SetBoxText({});
  values_.RecordChanged = true;
  // Zellom's box is the working copy itself: what it shows is what is saved.
  if (!IsPlankwright() && selected_ != 0) {
    CommitFieldText(values_, selected_, {});
    ShowFieldValue(selected_);
  }
}

void RecordDialog::ExitSave() {
  // What the Value box shows is saved, committed or not: Plankwright's box is committed only by
  // "Update/Next Field", and its "Clear" empties nothing else.
  if (selected_ != 0 && BoxText() != ValueBoxText(values_.Value(selected_), values_.codePage)) {
    CommitFieldText(values_, selected_, BoxText());
  }
  if (IsPlankwright()) {
    table_.Dirty = 1;
    outcome_.markedChanged = true;
  }
  done(QDialog::Accepted);
}

void RecordDialog::ExitNoSave() {
  values_.RecordChanged = false;
  done(QDialog::Rejected);
}

bool RecordDialog::AskToKeepChanges() {
  const MessageAnswer answer =
      CenteredMessageBox(ui_, parentWidget() != nullptr ? parentWidget() : this,
                         QString::fromUtf8(window_texts::kRecordChangedQuestion),
                         kYesNoCancel | kIconQuestion | kTaskModal,
                         QString::fromUtf8(window_texts::kRecordChangedCaption));
  if (answer == MessageAnswer::Cancel) return false;
  if (answer == MessageAnswer::Yes) WriteBack();
  values_.RecordChanged = false;
  return true;
}

void RecordDialog::reject() {
  if (IsPlankwright() && values_.RecordChanged && !AskToKeepChanges()) return;
  done(QDialog::Rejected);
}

// The close box and Alt+F4.
void RecordDialog::closeEvent(QCloseEvent* event) {
  if (values_.RecordChanged && !AskToKeepChanges()) {
    event->ignore();
    return;
  }
  event->accept();
  done(QDialog::Rejected);
}

void RecordDialog::WriteBack() {
  if (!WriteBackRecord(table_, values_)) outcome_.allStored = false;
  outcome_.written = true;
  outcome_.markedChanged = true;
}

void RecordDialog::done(int result) {
  Finish();
  QDialog::done(result);
}

void RecordDialog::Finish() {
  if (finished_) return;
  finished_ = true;
  if (IsPlankwright()) {
    settings_.ELeft = pos().x();
    settings_.ETop = pos().y();
    settings_.EWidth = width();
    settings_.EHeight = height();
    settings_.ETopTB = valueBox_->y();
  }
  if (values_.RecordChanged) WriteBack();
  values_.RecordChanged = false;
}

void RecordDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (fieldList_ == nullptr) return;
  const int w = width();
  const int h = height();
  if (!IsPlankwright()) {
    fieldList_->resize(300, std::max(0, h - 10));
    valueBox_->resize(std::max(0, w - 315), std::max(0, h - valueBox_->y() - 5));
    return;
  }
  settings_.EWidth = w;
  settings_.EHeight = h;
  fieldList_->resize(std::max(0, w - 15), fieldList_->height());
  clear_->move(w - 290, h - 25);
  updateNext_->move(w - 230, h - 25);
  exitSave_->move(w - 100, h - 25);
  FitButtonRow({clear_, updateNext_, exitSave_}, w - 15);
  // A taller row grows upwards from the foot.
  for (QPushButton* b : {clear_, updateNext_, exitSave_}) b->move(b->x(), h - 5 - b->height());
  LayoutPicture();
}

// A right-click right of the field list moves the split between the list and the Value box.
void RecordDialog::contextMenuEvent(QContextMenuEvent* event) {
  if (!IsPlankwright()) return;
  const QPoint at = event->pos();
  if (at.x() <= 5 + fieldList_->width()) return;
  fieldList_->resize(fieldList_->width(), std::max(0, at.y() - 15));
  valueBox_->move(5, at.y());
  settings_.ETopTB = at.y();
  setMinimumHeight(MinimumPlankwrightHeight(at.y()));
  LayoutPicture();
}

std::string RecordDialog::PicturePath(const std::string& value) const {
  const size_t slash = table_.FileName.rfind('/');
  const std::string tableFolder =
      slash == std::string::npos ? std::string() : table_.FileName.substr(0, slash + 1);
  return FindImagePath(value, tableFolder, options_.programFolder);
}

void RecordDialog::RefuseCharacter(char32_t c) {
  ui_.Beep();
  if (options_.showStatus) options_.showStatus(CharacterNotHeldText(c, values_.codePage));
}

void RecordDialog::CheckPicture() {
  const std::string value = ToUtf8(values_.Value(selected_), values_.codePage);
  const std::string path = PicturePath(value);
  // The previous picture is let go as the next one loads.
  if (IsImageValue(value) && IsExistingFile(path)) picture_ = LoadPictureFile(path);
  LayoutPicture();
}

void RecordDialog::LayoutPicture() {
  if (!IsPlankwright() || selected_ == 0) return;
  const std::string value = ToUtf8(values_.Value(selected_), values_.codePage);
  const bool show = IsImageValue(value) && IsExistingFile(PicturePath(value));
  RecordPictureSpace space;
  space.clientWidth = settings_.EWidth;
  space.clientHeight = settings_.EHeight;
  space.listWidth = fieldList_->width();
  space.listHeight = fieldList_->height();
  space.valueBoxX = valueBox_->x();
  space.valueBoxY = valueBox_->y();
  space.gridRowHeight = options_.gridRowHeight;
  const RecordPictureLayout layout = LayoutRecordPicture(space, show);
  const PixelRect& box = layout.valueBox;
  valueBox_->setGeometry(box.x, box.y, std::max(0, box.width), std::max(0, box.height));
  if (!layout.pictureArea) {
    pictureArea_->hide();
    pictureArea_->setGeometry(-5000, -5000, 100, 100);
    return;
  }
  if (!layout.placeArea) return;
  const PixelRect& area = *layout.pictureArea;
  pictureArea_->PlaceSpace(QRect(area.x, area.y, area.width, area.height));
  if (picture_.status == PictureFile::Status::TooLarge) {
    pictureArea_->ShowText(QString::fromUtf8(window_texts::kPictureTooLarge));
  } else if (picture_.status != PictureFile::Status::Decoded || picture_.image.isNull()) {
    pictureArea_->ShowText(QString::fromUtf8(window_texts::kPictureUnreadable));
  } else if (settings_.TrueImageSize != 0) {
    pictureArea_->ShowPicture(picture_.image, QRect(QPoint(0, 0), picture_.image.size()));
  } else if (const auto fit = FitPicture(picture_.image.width(), picture_.image.height(),
                                         area.width, area.height)) {
    pictureArea_->ShowPicture(picture_.image, QRect(fit->x, fit->y, fit->width, fit->height));
  } else {
    pictureArea_->ShowNothing();
  }
  pictureArea_->show();
}

void RecordDialog::RunEditorCommand(int command) {
  switch (command) {
    case record_ids::kEditorCopy:
      valueBox_->copy();
      break;
    case record_ids::kEditorCut:
      valueBox_->cut();
      break;
    case record_ids::kEditorPaste:
      valueBox_->paste();
      break;
    case record_ids::kEditorDelete:
      valueBox_->textCursor().removeSelectedText();
      break;
    case record_ids::kSelectImage:
      SelectImage();
      break;
    default:
      break;
  }
}

void RecordDialog::SelectImage() {
  const QString current = valueBox_->toPlainText();
  const QString resolved = FromUtf8(PicturePath(current.toStdString()));
  FileDialogRequest request;
  request.caption = QString::fromUtf8(window_texts::kSelectImageCaption);
  request.filter = QString::fromUtf8(window_texts::kSelectImageFilter);
  request.initialFile = resolved;
  request.initialFolder = QFileInfo(resolved).path();
  const std::optional<QString> chosen = ui_.OpenFileDialog(this, request);
  if (!chosen || chosen->isEmpty()) return;
  // The path is kept as chosen: on this system its letter case is part of the name.
  {
    const QSignalBlocker block(valueBox_);
    valueBox_->setPlainText(*chosen);
  }
  picture_ = LoadPictureFile(chosen->toStdString());
  LayoutPicture();
}

}  // namespace table
